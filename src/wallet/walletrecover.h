// Rebuilding a damaged wallet file from what Berkeley DB's salvage can still
// read.
#ifndef QUORVELLA_WALLET_WALLETRECOVER_H
#define QUORVELLA_WALLET_WALLETRECOVER_H

#include "wallet/db.h"

#include <functional>
#include <string>

// Decides whether a salvaged record goes into the rebuilt file.
typedef std::function<bool(const CDbRecord& record)> SalvagedRecordFilter;

// Renames strFile of env to "wallet.<now>.bak", salvages that copy
// aggressively and writes the records that fnKeep accepts (every record when
// it is empty) into a new strFile, in salvage order, the first of records
// with equal keys winning. False when the rename fails, salvage finds no
// records or reports errors, or the new file cannot be written; the backup
// copy stays in every case. Runs before any other thread uses env.
bool RecoverWalletFile(CDBEnv& env, const std::string& strFile, const SalvagedRecordFilter& fnKeep);

#endif  // QUORVELLA_WALLET_WALLETRECOVER_H
