// The commands that pay from the wallet: sendtoaddress (from the wallet as
// a whole), sendfrom (charged to an account) and sendmany (several
// recipients in one transaction, charged to an account).
#ifndef QUORVELLA_RPC_WALLETSEND_H
#define QUORVELLA_RPC_WALLETSEND_H

#include "rpc/commandtable.h"

#include <vector>

std::vector<CRpcNamedHandler> WalletSendRpcHandlers();

#endif  // QUORVELLA_RPC_WALLETSEND_H
