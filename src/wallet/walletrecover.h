// Rebuilding a damaged wallet file from what Berkeley DB's salvage can still
// read.
#ifndef QUORVELLA_WALLET_WALLETRECOVER_H
#define QUORVELLA_WALLET_WALLETRECOVER_H

#include "wallet/db.h"

#include <functional>
#include <string>

// Decides whether a salvaged record goes into the rebuilt file.
typedef std::function<bool(const CDbRecord& record)> SalvagedRecordFilter;

// Where RecoverWalletFile writes the salvaged records of strFile: strFile
// followed by ".salvaged", beside it.
std::string SalvagedFileName(const std::string& strFile);

// Salvages strFile of env aggressively and writes the records that fnKeep
// accepts (every record when it is empty) into SalvagedFileName(strFile),
// in salvage order, the first of records with equal keys winning. Only when
// salvage reported no error and that file was written whole are both put in
// place, in one step: strFile becomes "wallet.<now>.bak" and the salvaged
// file strFile. Otherwise false, with strFile untouched: salvage found no
// records or the salvaged file could not be written (nothing of it stays),
// or salvage met errors or the renames failed (the salvaged file stays
// beside strFile). Runs before any other thread uses env.
bool RecoverWalletFile(CDBEnv& env, const std::string& strFile, const SalvagedRecordFilter& fnKeep);

#endif  // QUORVELLA_WALLET_WALLETRECOVER_H
