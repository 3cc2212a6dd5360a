// The lock-state signal of a CCryptoKeyStore, apart from keystore.h so that
// only its subscribers and the store itself pull in Boost.Signals2.
#ifndef QUORVELLA_WALLET_KEYSTORESIGNAL_H
#define QUORVELLA_WALLET_KEYSTORESIGNAL_H

#include <boost/signals2/signal.hpp>

class CCryptoKeyStore;

// Called with the store after it was unlocked or locked.
class CKeyStoreStatusSignal : public boost::signals2::signal<void(CCryptoKeyStore*)>
{
};

#endif  // QUORVELLA_WALLET_KEYSTORESIGNAL_H
