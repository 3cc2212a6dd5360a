#include "crypto/random.h"

#include "support/clock.h"
#include "support/log.h"
#include "support/sync.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include <sys/random.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// When RandAddSeed last added system entropy; 0 at load.
std::atomic<int64_t> nLastSystemSeed{0};

// One mutex for each lock OpenSSL asks for, from load to exit.
CReentrantMutex** ppmutexOpenSsl = nullptr;
int nOpenSslLocks = 0;

// Adds entropy that the system gathers itself; the byte count, 0 when it had
// none to give at once.
size_t AddSystemEntropy()
{
    unsigned char buf[32];
    ssize_t n = getrandom(buf, sizeof(buf), GRND_NONBLOCK);
    if (n <= 0)
        return 0;
    RAND_add(buf, static_cast<int>(n), static_cast<double>(n));
    OPENSSL_cleanse(buf, sizeof(buf));
    return static_cast<size_t>(n);
}

// Load-time set-up, before the program's entry runs: the lock array and its
// callback, the pool's first entropy, and the release of the locks at exit.
struct COpenSslSetUp {
    COpenSslSetUp()
    {
        nOpenSslLocks = CRYPTO_num_locks();
        ppmutexOpenSsl = static_cast<CReentrantMutex**>(
            OPENSSL_malloc(nOpenSslLocks * sizeof(CReentrantMutex*)));
        for (int i = 0; i < nOpenSslLocks; i++)
            ppmutexOpenSsl[i] = new CReentrantMutex();
        CRYPTO_set_locking_callback(OpenSslLockCallback);

        RAND_poll();
        AddSystemEntropy();
        SeedRandomFromCounter();

        atexit(ReleaseOpenSslLocks);
    }
} openSslSetUp;

}  // namespace

void SeedRandomFromCounter()
{
    int64_t nCounter = std::chrono::steady_clock::now().time_since_epoch().count();
    RAND_add(&nCounter, sizeof(nCounter), 1.5);
}

void RandAddSeed()
{
    SeedRandomFromCounter();
    int64_t nNow = CurrentTime();
    if (nNow < nLastSystemSeed.load() + 600)
        return;
    nLastSystemSeed.store(nNow);
    size_t nBytes = AddSystemEntropy();
    if (nBytes == 0)
        return;
    WriteLog("RandAddSeed() %lu bytes\n", static_cast<unsigned long>(nBytes));
}

void GetRandomBytes(unsigned char* pch, size_t n)
{
    while (n > 0) {
        int nChunk = n > INT_MAX ? INT_MAX : static_cast<int>(n);
        if (RAND_bytes(pch, nChunk) != 1) {
            char szError[256];
            ERR_error_string_n(ERR_get_error(), szError, sizeof(szError));
            std::string strWhy = FormatText(
                "RAND_bytes failed (%s): no random bytes for keys and nonces, stopping", szError);
            LogError("%s", strWhy.c_str());
            fprintf(stderr, "ERROR: %s\n", strWhy.c_str());
            abort();
        }
        pch += nChunk;
        n -= nChunk;
    }
}

uint64_t RandomBelow(uint64_t n)
{
    if (n == 0)
        return 0;
    // The largest multiple of n that fits: draws at or above it would favour
    // the small results.
    uint64_t nRange = (std::numeric_limits<uint64_t>::max() / n) * n;
    uint64_t nRand;
    do {
        GetRandomBytes(reinterpret_cast<unsigned char*>(&nRand), sizeof(nRand));
    } while (nRand >= nRange);
    return nRand % n;
}

int RandomIntBelow(int n) { return static_cast<int>(RandomBelow(static_cast<uint64_t>(n))); }

uint256 RandomUint256()
{
    uint256 hash;
    GetRandomBytes(hash.begin(), hash.size());
    return hash;
}

// Locks in one call and unlocks in another, which the analysis cannot follow.
void OpenSslLockCallback(int nMode, int n, const char* pszFile, int nLine) NO_THREAD_SAFETY_ANALYSIS
{
    if (nMode & CRYPTO_LOCK)
        ppmutexOpenSsl[n]->lock({"OpenSSL lock", pszFile, nLine});
    else
        ppmutexOpenSsl[n]->unlock();
}

void ReleaseOpenSslLocks()
{
    CRYPTO_set_locking_callback(nullptr);
    for (int i = 0; i < nOpenSslLocks; i++)
        delete ppmutexOpenSsl[i];
    OPENSSL_free(ppmutexOpenSsl);
    ppmutexOpenSsl = nullptr;
    nOpenSslLocks = 0;
}
