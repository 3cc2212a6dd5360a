/*
 * Unpacks the version number into dotted text and wraps that text in the user-agent form.
 */
#include "common/version.h"

#include "support/util.h"

const std::string strClientName = "Quorvella";
const std::string strClientBuild = "v1.0.0.0";
const std::string strClientDate = "";

std::string VersionToText(int nVersion)
{
    std::string str = NumberText(nVersion / 1000000) + "." + NumberText((nVersion / 10000) % 100) +
                      "." + NumberText((nVersion / 100) % 100);
    if (nVersion % 100 != 0)
        str += "." + NumberText(nVersion % 100);
    return str;
}

std::string FullVersionText()
{
    return strClientBuild;
}

std::string SubVersionText(const std::string& strName, int nClientVersion,
                           const std::vector<std::string>& vComments)
{
    // Name "A", version 1000000 and comments x and y give "/A:1.0.0(x; y)/".
    std::string str = "/" + strName + ":" + VersionToText(nClientVersion);
    if (!vComments.empty()) {
        str += "(";
        for (size_t i = 0; i < vComments.size(); i++) {
            if (i > 0)
                str += "; ";
            str += vComments[i];
        }
        str += ")";
    }
    return str + "/";
}
