/*
 * Pins the layout, wording and translation of the text that BuildOptionsHelpText returns. The
 * first test splits the text into lines and walks them with one running index, group by group, so
 * a missing, extra or misplaced row shows up as a mismatch. The second connects a marking
 * translator and uses the marks to tell translated parts from untranslated ones.
 */
#include "node/helptext.h"

#include "common/uisignals.h"
#include "node/rpcseam.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using boost::signals2::scoped_connection;

namespace {

// std::getline keeps empty lines in the middle but yields no extra one for a final newline, so
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& strText)
{
    std::vector<std::string> vLines;
    std::istringstream stream(strText);
    std::string strLine;
    while (std::getline(stream, strLine))
        vLines.push_back(strLine);
    return vLines;
}

}  // namespace

TEST(HelpText, GroupsHeadingsAndColumns)
{
    const std::string strText = BuildOptionsHelpText();
    ASSERT_FALSE(strText.empty());
    EXPECT_EQ(strText.back(), '\n');
    EXPECT_NE(strText.substr(strText.size() - 2), "\n\n");

    // Each group: its heading, its rows; the later two after one empty line.
    struct Group {
        const char* pszHeading;
        size_t nRows;
        size_t nColumn;  // where descriptions start, counted from 0
    };
    const Group groups[] = {
        {"Options:", 60, 25},
        {"Block creation options:", 3, 25},
        {"SSL options: (see the Norvane Wiki for SSL setup instructions)", 4, 43},
    };
    const std::vector<std::string> vLines = Lines(strText);
    size_t nLine = 0;
    // Across the groups nLine runs over 61 lines, then 5, then 6, counting the separating empty
    // lines, and so ends at 72. A new option needs its group's nRows raised here and the count of
    // 67 descriptions in the next test.
    for (const Group& group : groups) {
        if (nLine > 0) {
            ASSERT_LT(nLine, vLines.size());
            EXPECT_EQ(vLines[nLine++], "");
        }
        ASSERT_LT(nLine, vLines.size());
        EXPECT_EQ(vLines[nLine++], group.pszHeading);
        for (size_t i = 0; i < group.nRows; i++, nLine++) {
            ASSERT_LT(nLine, vLines.size()) << group.pszHeading;
            const std::string& strRow = vLines[nLine];
            SCOPED_TRACE(strRow);
            ASSERT_GT(strRow.size(), group.nColumn);
            EXPECT_EQ(strRow.substr(0, 3), "  -");
            // The form, then blanks up to the column, then the description.
            size_t nFormEnd = strRow.find(' ', 2);
            ASSERT_NE(nFormEnd, std::string::npos);
            ASSERT_LT(nFormEnd, group.nColumn);
            EXPECT_EQ(strRow.find_first_not_of(' ', nFormEnd), group.nColumn);
        }
    }
    EXPECT_EQ(nLine, vLines.size());

    EXPECT_EQ(vLines[1], "  -?                     This help message");
    // The longest form leaves one blank; the longest SSL form two.
    EXPECT_NE(strText.find("\n  -blockprioritysize=<n> Set maximum size of high-priority/low-fee "
                           "transactions in bytes (default: 27000)\n"),
              std::string::npos);
    EXPECT_NE(strText.find("\n  -rpcsslcertificatechainfile=<file.cert>  Server certificate file "
                           "(default: server.cert)\n"),
              std::string::npos);
    // The help lines keep the defaults users know, whatever the code uses.
    EXPECT_NE(strText.find("(default: 52994 or testnet: 65323)"), std::string::npos);
    EXPECT_NE(strText.find("(default: 52895 or testnet: 65223)"), std::string::npos);
    EXPECT_NE(strText.find("value less than this (default: 0.01)\n"), std::string::npos);
}

TEST(HelpText, HeadingsAndDescriptionsAreTranslatedFormsAreNot)
{
    std::vector<std::string> vAsked;
    // The angle brackets mark whatever passed through the translator, and vAsked records each
    // request in order, so a text asked for twice would raise the count.
    scoped_connection translator = uiSignals.TranslateText.connect([&](const char* psz) {
        vAsked.push_back(psz);
        return "<" + std::string(psz) + ">";
    });
    const std::vector<std::string> vLines = Lines(BuildOptionsHelpText());
    translator.disconnect();

    // Three headings and 67 descriptions, each asked for once; no form.
    EXPECT_EQ(vAsked.size(), 3u + 67u);
    for (const std::string& strAsked : vAsked)
        EXPECT_NE(strAsked.substr(0, 1), "-") << strAsked;
    ASSERT_GT(vLines.size(), 2u);
    EXPECT_EQ(vLines[0], "<Options:>");
    // The brackets sit around the description alone and it still starts at column 25, so the
    // padding follows the untranslated form.
    EXPECT_EQ(vLines[1], "  -?                     <This help message>");
    EXPECT_EQ(vLines.back(),
              "  -rpcsslciphers=<ciphers>                 <Acceptable ciphers (default: "
              "ECDHE+AESGCM:ECDHE+CHACHA20:TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)>");
    // The literal above pins the text that users see, while this ties it to the constant, so
    // changing either one alone fails the test.
    EXPECT_NE(vLines.back().find(std::string("(default: ") + DEFAULT_RPC_SSL_CIPHERS + ")"), std::string::npos);
}
