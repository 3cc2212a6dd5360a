// TransactionDesc: the long description of one wallet transaction as a
// small HTML document (status, date, source and recipient, every debit,
// credit and fee, the net amount, message and comment, the id, a note for
// minted coins and, with "-debug", the raw transaction and its inputs).
// Amounts are always in VORTA, whatever unit the user chose.
//
// A QObject only for the translation context of its texts. It reads the
// wallet and the chain: callers hold cs_main; the wallet's cs_wallet is
// taken inside.
#ifndef QUORVELLA_QT_TRANSACTIONDESC_H
#define QUORVELLA_QT_TRANSACTIONDESC_H

#include "common/chainlock.h"

#include <QObject>
#include <QString>

class CWallet;
class CWalletTx;

class TransactionDesc : public QObject
{
    Q_OBJECT

public:
    static QString renderHtml(const CWallet& wallet, const CWalletTx& wtx) REQUIRES(cs_main);
    // The status phrase of the document ("3/unconfirmed", "conflicted", ...).
    static QString statusHtml(const CWalletTx& wtx) REQUIRES(cs_main);

private:
    TransactionDesc() = default;
};

#endif  // QUORVELLA_QT_TRANSACTIONDESC_H
