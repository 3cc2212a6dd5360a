// The version texts: the product name, the build and its date, the version
// number as text and the peer user-agent text.
#ifndef QUORVELLA_COMMON_VERSION_H
#define QUORVELLA_COMMON_VERSION_H

#include <string>
#include <vector>

// The product name in the peer user-agent text, the build text and the date
// beside it in the start-up banner.
extern const std::string strClientName;
extern const std::string strClientBuild;
extern const std::string strClientDate;

// A version number as "major.minor.revision" with ".build" when not 0
// (1000000 gives "1.0.0").
std::string VersionToText(int nVersion);

// A copy of strClientBuild.
std::string FullVersionText();

// The peer user-agent text: "/name:version/", with "(c1; c2)" before the
// closing slash when there are comments.
std::string SubVersionText(const std::string& strName, int nClientVersion,
                           const std::vector<std::string>& vComments);

#endif  // QUORVELLA_COMMON_VERSION_H
