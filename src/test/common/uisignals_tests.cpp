/*
 * Connects lambdas to the signals of the shared uiSignals object, emits them, and checks who was
 * called, in what order and with what result. Subscribers log their calls in local vectors, which
 * the tests compare with the expected sequence. Where a signal returns a value, the answer of the
 * subscriber connected last wins. Because uiSignals outlives a single test, connections are held
 * in scoped_connection objects, which disconnect on leaving their scope, so no lambda stays behind
 * with references to dead locals.
 */
#include "common/uisignals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using boost::signals2::scoped_connection;

TEST(UiSignals, LocalizeTextTakesTheLastAnswer)
{
    EXPECT_EQ(LocalizeText("Sending..."), "Sending...");
    std::vector<std::string> vAsked;
    scoped_connection first = uiSignals.TranslateText.connect([&](const char* psz) {
        vAsked.push_back(std::string("first:") + psz);
        return std::string("Senden...");
    });
    EXPECT_EQ(LocalizeText("Sending..."), "Senden...");
    {
        scoped_connection second = uiSignals.TranslateText.connect([&](const char* psz) {
            vAsked.push_back(std::string("second:") + psz);
            return std::string("Envoi...");
        });
        EXPECT_EQ(LocalizeText("Sending..."), "Envoi...");
    }
    EXPECT_EQ(LocalizeText("Sending..."), "Senden...");
    first.disconnect();
    EXPECT_EQ(LocalizeText("Sending..."), "Sending...");
    // The calls before the first connection and after disconnect() log nothing. The second call
    // logs one entry, the third two, since the overridden subscriber is still asked, and the
    // fourth one: four in all.
    EXPECT_EQ(vAsked, (std::vector<std::string>{"first:Sending...", "first:Sending...",
                                                "second:Sending...", "first:Sending..."}));
}

TEST(UiSignals, ConfirmFeeNeedsASubscriberAndTakesTheLastAnswer)
{
    EXPECT_THROW(uiSignals.ConfirmFee(1000, "Sending..."), boost::signals2::no_slots_error);

    struct Case {
        std::vector<bool> vAnswers;
        bool fResult;
    };
    // The mixed rows tell "last answer" from an AND or OR of the answers: {false, true} must give
    // true and {true, false} must give false.
    const Case cases[] = {
        {{true}, true},
        {{false}, false},
        {{true, false}, false},
        {{false, true}, true},
        {{true, true, false}, false},
    };
    for (const Case& c : cases) {
        std::vector<scoped_connection> vConnections;
        std::vector<int> vCalled;
        for (size_t i = 0; i < c.vAnswers.size(); i++) {
            bool fAnswer = c.vAnswers[i];
            vConnections.emplace_back(uiSignals.ConfirmFee.connect(
                [&vCalled, i, fAnswer](int64_t nFee, const std::string& strCaption) {
                    // The fee needs more than 32 bits, so a cut to int on the way would show.
                    EXPECT_EQ(nFee, 1234567890123LL);
                    EXPECT_EQ(strCaption, "Sending...");
                    vCalled.push_back(int(i));
                    return fAnswer;
                }));
        }
        EXPECT_EQ(uiSignals.ConfirmFee(1234567890123LL, "Sending..."), c.fResult);
        std::vector<int> vOrder;
        for (size_t i = 0; i < c.vAnswers.size(); i++)
            vOrder.push_back(int(i));
        EXPECT_EQ(vCalled, vOrder);  // every subscriber, in connection order
    }
    // Each round's connections ended with their vector, so the signal has no subscriber again.
    EXPECT_THROW(uiSignals.ConfirmFee(1000, "Sending..."), boost::signals2::no_slots_error);
}

TEST(UiSignals, NotificationsReachEverySubscriberInOrder)
{
    // Without subscribers emissions do nothing.
    uiSignals.ShowMessage("text", "Quorvella", MSG_ERROR);
    uiSignals.QuitRequested();
    uiSignals.AlertChanged(uint256(7), CT_NEW);

    std::vector<std::string> vSeen;
    scoped_connection a = uiSignals.ShowMessage.connect(
        [&](const std::string& strMessage, const std::string& strCaption, int nStyle) {
            vSeen.push_back("a " + strCaption + ": " + strMessage + " " + std::to_string(nStyle));
        });
    scoped_connection b = uiSignals.ShowMessage.connect(
        [&](const std::string& strMessage, const std::string&, int nStyle) {
            vSeen.push_back("b " + strMessage + (nStyle & MSG_MODAL ? " modal" : " queued"));
        });
    scoped_connection c = uiSignals.AlertChanged.connect([&](const uint256& hash, ChangeType status) {
        vSeen.push_back("alert " + hash.ToHex().substr(62) + " " + std::to_string(int(status)));
    });
    uiSignals.ShowMessage("Disk space is low!", "Quorvella", MSG_WARNING);
    uiSignals.ShowMessage("check your clock", "Quorvella", MSG_WARNING_NOTICE);
    uiSignals.AlertChanged(uint256(0x2a), CT_DELETED);
    // 262404 and 260 differ by 262144, the bit that MSG_MODAL tests here, so the same handler
    // reports modal for the first message and queued for the second.
    EXPECT_EQ(vSeen, (std::vector<std::string>{
                         "a Quorvella: Disk space is low! 262404",
                         "b Disk space is low! modal",
                         "a Quorvella: check your clock 260",
                         "b check your clock queued",
                         "alert 2a 2",
                     }));
    EXPECT_EQ(MSG_ERROR, 262148);
}
