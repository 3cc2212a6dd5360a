/*
 * Checks the HTML that TransactionDesc builds for a wallet transaction, from the status phrase
 * through the amounts to the closing notes and the debug part. Most tests run a table of cases,
 * each with a function that adds its transaction to the fixture's wallet when its turn comes, and
 * with the text expected. The rendering helpers take cs_main around the call, and the rest cut out
 * or compose pieces of the document, so that a case states only what is special to it. The debug
 * test also writes a block and an index entry to disk, because the inputs are looked up there.
 */
#include "qt/transactiondesc.h"

#include "chain/blockfile.h"
#include "chain/txdb-leveldb.h"
#include "primitives/block.h"
#include "qt/guiutil.h"
#include "support/log.h"
#include "test/qt/historyfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class TransactionDescTest : public HistoryWalletTest
{
protected:
    // Read when the fixture is constructed, before a test body can change the global flag.
    // TearDown puts it back, so the debug test does not change what later tests render.
    const bool fDebugSaved = fDebugOutput;
    void TearDown() override
    {
        fDebugOutput = fDebugSaved;
        HistoryWalletTest::TearDown();
    }
    std::string Render(const CWalletTx& wtx)
    {
        LOCK(cs_main);
        return TransactionDesc::renderHtml(*pwallet, wtx).toStdString();
    }
    std::string Status(const CWalletTx& wtx)
    {
        LOCK(cs_main);
        return TransactionDesc::statusHtml(wtx).toStdString();
    }
    // Puts the value in as it is. A case that expects escaped text has to pass it escaped, such as
    // "&lt;Alice&gt;".
    static std::string Line(const std::string& strLabel, const std::string& strValue)
    {
        return "<b>" + strLabel + ":</b> " + strValue + "<br>";
    }
    // What the document holds between the date line and the transaction id.
    static std::string Middle(const std::string& strHtml)
    {
        // Finds the first "<br>" after the date label and steps over its 4 characters, so the
        // result starts with the line that follows the date.
        const size_t nStart = strHtml.find("<br>", strHtml.find("<b>Date:</b>")) + 4;
        return strHtml.substr(nStart, strHtml.find("<b>Transaction ID:</b>") - nStart);
    }
};

TEST_F(TransactionDescTest, StatusPhrase)
{
    struct Case {
        const char* name;
        // The lambdas spell out their reference return type. Without it they would return a copy,
        // and the reference handed on by std::function would refer to an object already gone.
        std::function<const CWalletTx&()> make;
        std::string status;
    };
    // The expected counts put the tip at height 39: height 37 is 39 - 37 + 1 = 3 deep. Heights 31
    // and 30 lie on either side of the change in wording, with 9 still unconfirmed and 10
    // confirmed.
    const std::vector<Case> cases = {
        {"locked to a height",
         [&]() -> const CWalletTx& {
             CTransaction tx = MakeTx({}, {Pay(nCoin, keyMine)});
             // A transaction locked to height H can enter block H + 1 at the earliest. With H five
             // above the tip, that block is the sixth from now, hence 6 and not 5.
             tx.nLockTime = nTipHeight + 5;
             // A lock time counts only if some input has a sequence below the maximum. With final
             // inputs the transaction would not be open at all.
             tx.vin[0].nSequence = 0;
             return Add(tx, InPool);
         },
         "Open for 6 block(s)"},
        {"locked to a time",
         [&]() -> const CWalletTx& {
             CTransaction tx = MakeTx({}, {Pay(nCoin, keyMine)});
             // A number this large is read as a Unix time and not as a block height, so the phrase
             // shows a date.
             tx.nLockTime = nNow + 600;
             tx.vin[0].nSequence = 0;
             return Add(tx, InPool);
         },
         "Open until " + GUIUtil::formatTimestamp(nNow + 600).toStdString()},
        {"conflicted", [&]() -> const CWalletTx& { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), Nowhere); },
         "conflicted"},
        {"offline", [&]() -> const CWalletTx& { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), 37, 121, 0); },
         "3/offline"},
        {"unconfirmed", [&]() -> const CWalletTx& { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), 31); },
         "9/unconfirmed"},
        {"pooled", [&]() -> const CWalletTx& { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), InPool); },
         "0/unconfirmed"},
        {"confirmed", [&]() -> const CWalletTx& { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), 30); },
         "10 confirmations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Status(c.make()), c.status);
    }

    // The broadcast remark by the peer request count.
    const std::vector<std::pair<int, std::string>> remarks = {
        {0, "3/offline, has not been successfully broadcast yet<br>"},
        {2, "3/unconfirmed, broadcast through 2 node(s)<br>"},
        {-1, "3/unconfirmed<br>"},
    };
    // Height and age are the same in all three, so only the request count decides: 0 turns the
    // phrase to offline and adds the warning, 2 names the nodes, and -1 adds no remark.
    for (const auto& [nRequests, strStatus] : remarks) {
        SCOPED_TRACE(nRequests);
        const std::string strHtml = Render(Add(MakeTx({}, {Pay(nCoin, keyMine)}), 37, 121, nRequests));
        // Compares everything up to the date label, and with it the opening tags of the document.
        EXPECT_EQ(strHtml.substr(0, strHtml.find("<b>Date:</b>")),
                  "<html><font face='verdana, arial, helvetica, sans-serif'><b>Status:</b> " + strStatus);
    }
}

// The lines between the date and the id: source, recipient and amounts.
TEST_F(TransactionDescTest, SourcesRecipientsAndAmounts)
{
    const int64_t nCent = nCoin / 100;
    const std::string strMine = AddressOf(keyMine), strOther = AddressOf(keyOther);
    struct Case {
        const char* name;
        std::function<const CWalletTx&()> make;
        std::string middle;
    };
    // Each function sets its labels before the transaction is rendered, because the recipient
    // lines are taken from the address book at that moment.
    const std::vector<Case> cases = {
        {"receipt on an own address with a label",
         [&]() -> const CWalletTx& {
             // The ampersand has to come out escaped. The coin paid to keyOther appears nowhere,
             // since a receipt shows only what the wallet gets.
             Label(keyMine, "me & you");
             return Add(MakeTx({}, {Pay(5 * nCoin, keyMine), Pay(nCoin, keyOther)}), 30);
         },
         Line("From", "unknown") + "<b>To:</b> " + strMine + " (own address, label: me &amp; you)<br>" +
             Line("Credit", "5.00 VORTA") + Line("Net amount", "+5.00 VORTA")},
        {"receipt on an own address in the book without a label",
         [&]() -> const CWalletTx& {
             // An entry with an empty label still counts as being in the book, so the From and To
             // lines appear. The next case has no entry at all and loses both.
             Label(keyMine, "");
             return Add(MakeTx({}, {Pay(5 * nCoin, keyMine)}), 30);
         },
         Line("From", "unknown") + "<b>To:</b> " + strMine + " (own address)<br>" + Line("Credit", "5.00 VORTA") +
             Line("Net amount", "+5.00 VORTA")},
        {"receipt on an own address not in the book",
         [&]() -> const CWalletTx& { return Add(MakeTx({}, {Pay(5 * nCoin, keySavings)}), 30); },
         Line("Credit", "5.00 VORTA") + Line("Net amount", "+5.00 VORTA")},
        {"receipt with a from value",
         [&]() -> const CWalletTx& {
             CWalletTx& wtx = Add(MakeTx({}, {Pay(5 * nCoin, keySavings)}), 30);
             wtx.mapAttributes["from"] = "<Alice>";
             return wtx;
         },
         Line("From", "&lt;Alice&gt;") + Line("Credit", "5.00 VORTA") + Line("Net amount", "+5.00 VORTA")},
        {"payment of two foreign outputs around change",
         [&]() -> const CWalletTx& {
             Label(keyOther, "Bob");
             // Of the 10 coins, 3 + 5 + 1.99 = 9.99 go out again, which leaves a fee of 0.01. The
             // 5 that return are not listed, and the net amount is 5 - 10 = -5. The bare script
             // has no address to show, so it gets a debit line alone.
             return Add(MakeTx({Fund(10 * nCoin, keyMine)},
                               {Pay(3 * nCoin, keyOther), Pay(5 * nCoin, keyMine), PayScript(199 * nCent)}),
                        30);
         },
         "<b>To:</b> Bob " + strOther + "<br>" + Line("Debit", "-3.00 VORTA") + Line("Debit", "-1.99 VORTA") +
             Line("Transaction fee", "-0.01 VORTA") + Line("Net amount", "-5.00 VORTA")},
        {"payment with a to value: shown once, before the amounts",
         [&]() -> const CWalletTx& {
             Label(keyOther, "Bob");
             CWalletTx& wtx = Add(MakeTx({Fund(10 * nCoin, keyMine)},
                                         {Pay(3 * nCoin, keyOther), Pay(699 * nCent, keyMine)}),
                                  30);
             // The same address is known from this value and from the output, yet it must be shown
             // only once. The amounts: 10 - 3 - 6.99 leaves a fee of 0.01, and 6.99 - 10 makes
             // -3.01.
             wtx.mapAttributes["to"] = strOther;
             return wtx;
         },
         "<b>To:</b> Bob " + strOther + "<br>" + Line("Debit", "-3.00 VORTA") +
             Line("Transaction fee", "-0.01 VORTA") + Line("Net amount", "-3.01 VORTA")},
        {"payment to self without fee",
         [&]() -> const CWalletTx& {
             Label(keySavings, "savings");
             // The 4 coins that go back to keyMine are left out as change, so 6 appears both as
             // debit and as credit. Inputs and outputs are both 10, which leaves no fee line and a
             // net amount of zero.
             return Add(MakeTx({Fund(10 * nCoin, keyMine)}, {Pay(6 * nCoin, keySavings), Pay(4 * nCoin, keyMine)}),
                        30);
         },
         Line("Debit", "-6.00 VORTA") + Line("Credit", "6.00 VORTA") + Line("Net amount", "0.00 VORTA")},
        {"own and foreign inputs",
         [&]() -> const CWalletTx& {
             // Only the wallet's own side is shown: 10 spent, 1 received, -9 net. There is no fee
             // line, as the value of the foreign input is not known here.
             return Add(MakeTx({Fund(10 * nCoin, keyMine), COutPoint(FilledHash(0xab), 0)},
                               {Pay(12 * nCoin, keyOther), Pay(nCoin, keySavings)}),
                        30);
         },
         Line("Debit", "-10.00 VORTA") + Line("Credit", "1.00 VORTA") + Line("Net amount", "-9.00 VORTA")},
        {"immature coin generation in the best chain",
         [&]() -> const CWalletTx& {
             // The credit adds up the wallet's own outputs, 20 + 1 = 21, without the one to
             // keyOther. The net amount stays at zero as long as the coins are immature.
             return Add(MakeCoinBase({Pay(20 * nCoin, keyMine), Pay(nCoin, keyOther), Pay(nCoin, keySavings)}), 35);
         },
         Line("Source", "Generated") + "<b>Credit:</b> 21.00 VORTA (matures in 25 more block(s))<br>" +
             Line("Net amount", "0.00 VORTA")},
        {"coin generation off the best chain",
         [&]() -> const CWalletTx& { return Add(MakeCoinBase({Pay(20 * nCoin, keyMine)}), Nowhere); },
         Line("Source", "Generated") + "<b>Credit:</b> (not accepted)<br>" + Line("Net amount", "0.00 VORTA")},
        {"matured coinstake",
         [&]() -> const CWalletTx& {
             // With the tip at 39 this is 31 deep, past the 5 + 25 = 30 that the immature case
             // above comes to. The credit shown is the gain, 11 - 10 = 1, and not the whole
             // output.
             return Add(MakeCoinStake({Fund(10 * nCoin, keyMine)}, {Pay(11 * nCoin, keyMine)}), 9);
         },
         Line("Source", "Generated") + Line("Credit", "1.00 VORTA") + Line("Net amount", "+1.00 VORTA")},
        // Its credit counts 0 and its marker output pays no one: neither
        // shows, the figures are those it shows once matured.
        {"maturing coinstake",
         [&]() -> const CWalletTx& {
             return Add(MakeCoinStake({Fund(10 * nCoin, keyMine)}, {Pay(11 * nCoin, keyMine)}), 35);
         },
         Line("Source", "Generated") + Line("Credit", "1.00 VORTA") + Line("Net amount", "+1.00 VORTA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CWalletTx& wtx = c.make();
        const std::string strHtml = Render(wtx);
        EXPECT_EQ(Middle(strHtml), c.middle) << strHtml;
        // The cases set at most one attribute. A lookup with operator[] while rendering would
        // insert empty keys, and a second one would show up here.
        EXPECT_TRUE(wtx.mapAttributes.size() <= 1) << "rendering adds no keys";
        // Locked only after Render has returned, because Render takes cs_main itself. The book is
        // emptied since every case sets the labels it needs, while the transactions stay in the
        // wallet.
        LOCK(pwallet->cs_wallet);
        pwallet->mapAddressBook.clear();
    }
}

// After the id: nothing but the end, the minted-coins note for generated
// coins; message and comment escaped line by line before the id.
TEST_F(TransactionDescTest, EndOfTheDocument)
{
    CWalletTx& wtx = Add(MakeTx({}, {Pay(nCoin, keyMine)}), 30);
    wtx.mapAttributes["message"] = "<b>pay</b>\nsoon";
    wtx.mapAttributes["comment"] = "rent";
    const std::string strId = wtx.GetHash().ToHex();
    const std::string strHtml = Render(wtx);
    const std::string strTail = "<br><b>Message:</b><br>&lt;b&gt;pay&lt;/b&gt;<br>\nsoon<br>"
                                "<br><b>Comment:</b><br>rent<br>"
                                "<b>Transaction ID:</b> " +
                                strId + "<br></font></html>";
    // Guards the subtraction below: sizes are unsigned, so a document shorter than the tail would
    // give a huge start position, and substr would throw.
    ASSERT_GE(strHtml.size(), strTail.size());
    EXPECT_EQ(strHtml.substr(strHtml.size() - strTail.size()), strTail);
    // The complete date line has to begin exactly where the first date label stands, so the label
    // is followed directly by the formatted time.
    EXPECT_EQ(strHtml.find(Line("Date", GUIUtil::formatTimestamp(nNow).toStdString())),
              strHtml.find("<b>Date:</b>"));

    const CWalletTx& wtxStake = Add(MakeCoinStake({Fund(10 * nCoin, keyMine)}, {Pay(11 * nCoin, keyMine)}), 35);
    const std::string strStake = Render(wtxStake);
    const std::string strNote =
        "<b>Transaction ID:</b> " + wtxStake.GetHash().ToHex() +
        "<br><br>Generated coins must mature 60 blocks before they can be spent. When you generated this block, it "
        "was broadcast to the network to be added to the block chain. If it fails to get into the chain, its state "
        "will change to \"not accepted\" and it won't be spendable. This may occasionally happen if another node "
        "generates a block within a few seconds of yours.<br></font></html>";
    ASSERT_GE(strStake.size(), strNote.size());
    EXPECT_EQ(strStake.substr(strStake.size() - strNote.size()), strNote);
}

// With "-debug": the own debits and credits, the raw transaction, and one
// list item per input whose previous transaction the index holds.
TEST_F(TransactionDescTest, DebugSection)
{
    fDebugOutput = true;
    // Output 0 belongs to someone else and output 1 to the wallet, so that the inputs spending
    // them cover both values of IsMine.
    CTransaction txPrev = MakeTx({}, {Pay(7 * nCoin, keyOther), Pay(3 * nCoin, keyMine)});
    {
        CBlock block;
        block.vtx.push_back(txPrev);
        uint32_t nFile, nBlockPos;
        ASSERT_TRUE(WriteToDisk(block, nFile, nBlockPos));
        CTxDB txdb("cr+");
        // The transaction starts behind the 80 bytes of the block header and the one byte that
        // holds the transaction count. The 2 matches the two outputs of txPrev.
        ASSERT_TRUE(txdb.UpdateTxIndex(txPrev.GetHash(),
                                       CTxIndexEntry(CDiskTxPos(nFile, nBlockPos, nBlockPos + 80 + 1), 2)));
    }
    // Added to the wallet as well as to the index: the wallet needs the previous transaction to
    // know that the second input spends 3 coins of its own.
    Add(txPrev, 20);
    Label(keyOther, "<Bob>");
    // Four inputs, of which two are listed. The third names a transaction that the index does not
    // hold, and the fourth an output number 2 that txPrev, with outputs 0 and 1, does not have.
    const CWalletTx& wtx = Add(
        MakeTx({COutPoint(txPrev.GetHash(), 0), COutPoint(txPrev.GetHash(), 1), COutPoint(FilledHash(0xcd), 0),
                COutPoint(txPrev.GetHash(), 2)},
               {Pay(nCoin, keyMine)}),
        30);
    const std::string strHtml = Render(wtx);
    const size_t nStart = strHtml.find("<hr>");
    ASSERT_NE(nStart, std::string::npos);
    const std::string strDebug = strHtml.substr(nStart);
    // The debit counts only the wallet's own input of 3 coins. The foreign 7 appear in the input
    // list alone, where the label is escaped too.
    const std::string strExpected =
        "<hr><br>Debug information<br><br>" + Line("Debit", "-3.00 VORTA") + Line("Credit", "1.00 VORTA") +
        "<br><b>Transaction:</b><br>" + GUIUtil::htmlSafeUtf8(wtx.ToString(), true).toStdString() +
        "<br><b>Inputs:</b><ul>"
        "<li>&lt;Bob&gt; " + AddressOf(keyOther) + " Amount=7.00 VORTA IsMine=false</li>"
        "<li>" + AddressOf(keyMine) + " Amount=3.00 VORTA IsMine=true</li>"
        "</ul></font></html>";
    EXPECT_EQ(strDebug, strExpected);
}

}  // namespace
