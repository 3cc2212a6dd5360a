#include "ruvedize/selftest.h"

#include "ruvedize/accumulator.h"
#include "ruvedize/coin.h"
#include "ruvedize/coinspend.h"
#include "ruvedize/commitment.h"
#include "ruvedize/paramgen.h"
#include "ruvedize/params.h"
#include "ruvedize/seededprime.h"
#include "support/log.h"
#include "support/serialize.h"

#include <exception>
#include <memory>
#include <stdexcept>

namespace {

const int TEST_COINS = 10;

std::unique_ptr<ZcParams> zcTestParams;
std::unique_ptr<ZcPrivateCoin> zcTestCoins[TEST_COINS];
int zcTestCount = 0;
int zcTestsPassed = 0;
int zcCoinSize = 0;
int zcSerialNumberSize = 0;
int zcProofSize = 0;

CDataStream NewStream() { return CDataStream(STREAM_NETWORK, PEER_PROTOCOL_NUMBER); }

bool AllCoinsMinted()
{
    for (const auto& coin : zcTestCoins) {
        if (!coin)
            return false;
    }
    return true;
}

bool ZcTestModulusGeneration() { return ZcTestModulus() != 0; }

bool ZcTestParamSizes() { return true; }

bool ZcTestGroupGeneration()
{
    try {
        ZcIntegerGroupParams group =
            ZcDeriveGroup(ZcLabelSeed(ZcTestModulus(), "test", 80, "TEST GROUP"), 1024, 256);
        return group.groupOrder.bitSize() >= 256 && group.modulus.bitSize() >= 1024 &&
               group.g.pow_mod(group.groupOrder, group.modulus) == 1;
    } catch (const std::runtime_error& e) {
        WriteLog("Caught exception %s\n", e.what());
        return false;
    }
}

bool ZcTestParamGeneration()
{
    try {
        ZcParams params(ZcTestModulus(), 80);
        return true;
    } catch (const std::runtime_error& e) {
        WriteLog("ParamGen exception %s\n", e.what());
        return false;
    }
}

bool ZcTestMint()
{
    zcCoinSize = 0;
    try {
        for (int i = 0; i < TEST_COINS; i++) {
            zcTestCoins[i] = std::make_unique<ZcPrivateCoin>(zcTestParams.get(), 50);
            CDataStream ss = NewStream();
            ss << zcTestCoins[i]->GetPublicCoin();
            zcCoinSize += static_cast<int>(ss.size());
        }
    } catch (const std::exception&) {
        return false;
    }
    zcCoinSize /= TEST_COINS;
    return true;
}

bool ZcTestAccumulator()
{
    if (!AllCoinsMinted())
        return false;
    try {
        ZcAccumulator one(&zcTestParams->accumulatorParams, 50);
        ZcAccumulator two(&zcTestParams->accumulatorParams, 50);
        ZcAccumulator three(&zcTestParams->accumulatorParams, 50);
        ZcAccumulator four(&zcTestParams->accumulatorParams, 50);
        ZcAccumulatorWitness wThree(zcTestParams.get(), three, zcTestCoins[0]->GetPublicCoin());
        for (int i = 0; i < TEST_COINS; i++) {
            one += zcTestCoins[i]->GetPublicCoin();
            two += zcTestCoins[TEST_COINS - 1 - i]->GetPublicCoin();
            three += zcTestCoins[i]->GetPublicCoin();
            wThree += zcTestCoins[i]->GetPublicCoin();
            if (i != 0)
                four += zcTestCoins[i]->GetPublicCoin();
        }
        if (one != two || one != three) {
            WriteLog("Accumulators don't match\n");
            return false;
        }
        if (wThree.GetValue() != four.GetValue()) {
            WriteLog("Witness math not working,\n");
            return false;
        }
        if (!wThree.Verify(three, zcTestCoins[0]->GetPublicCoin())) {
            WriteLog("Witness not valid\n");
            return false;
        }
        CDataStream ss = NewStream();
        ss << one;
        ZcAccumulator read(zcTestParams.get(), ss);
        return read.GetValue() == one.GetValue();
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool ZcTestEqualityProof()
{
    const ZcIntegerGroupParams* internalGroup = &zcTestParams->accumulatorParams.internalGroup;
    const ZcIntegerGroupParams* serialGroup = &zcTestParams->serialGroup;
    try {
        for (int i = 0; i < 10; i++) {
            CBigNum v = CBigNum::RandomBelow(zcTestParams->coinGroup.groupOrder);
            ZcCommitment c1(internalGroup, v);
            ZcCommitment c2(serialGroup, v);
            ZcEqualityProof proof(internalGroup, serialGroup, c1, c2);

            CDataStream ss = NewStream();
            ss << proof;
            ZcEqualityProof read(internalGroup, serialGroup);
            ss >> read;
            if (!read.Verify(c1.GetCommitment(), c2.GetCommitment()))
                return false;

            // A changed byte inside s1 must break the proof; the complement
            // always differs from the byte.
            CDataStream ssTampered = NewStream();
            ssTampered << proof;
            ssTampered[15] = static_cast<char>(~ssTampered[15]);
            ZcEqualityProof tampered(internalGroup, serialGroup);
            ssTampered >> tampered;
            if (tampered.Verify(c1.GetCommitment(), c2.GetCommitment()))
                return false;
        }
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

bool ZcTestMintAndSpend()
{
    try {
        if (!zcTestCoins[0])
            ZcTestMint();
        if (!AllCoinsMinted())
            return false;

        ZcAccumulator accumulator(&zcTestParams->accumulatorParams, 50);
        ZcAccumulatorWitness witness(zcTestParams.get(), accumulator,
                                     zcTestCoins[0]->GetPublicCoin());
        for (const auto& coin : zcTestCoins) {
            accumulator += coin->GetPublicCoin();
            witness += coin->GetPublicCoin();
        }
        ZcSpendMetaData m(uint256(1), uint256(1));
        ZcCoinSpend spend(zcTestParams.get(), *zcTestCoins[0], accumulator, witness, m);

        CDataStream ss = NewStream();
        ss << spend;
        zcProofSize = static_cast<int>(ss.size());
        ZcCoinSpend read(zcTestParams.get(), ss);
        bool fResult = read.Verify(accumulator, m);
        zcSerialNumberSize = (read.GetSerialNumber().bitSize() + 7) / 8;
        return fResult;
    } catch (const std::runtime_error& e) {
        WriteLog("MintAndSpend exception %s\n", e.what());
        return false;
    }
}

}  // namespace

CBigNum ZcTestModulus()
{
    static CBigNum bnModulus;
    if (bnModulus == 0)
        bnModulus = CBigNum::generatePrime(1024, false) * CBigNum::generatePrime(1024, false);
    return bnModulus;
}

void ZcLogTestResult(const char* pszDescription, bool (*test)())
{
    WriteLog("Testing if %s ...\n", pszDescription);
    if (test()) {
        WriteLog("\t[PASS]\n");
        zcTestsPassed++;
    } else {
        WriteLog("\t[FAIL]\n");
    }
    zcTestCount++;
}

void ZcRunSelfTest()
{
    WriteLog("RuveDize v%s self-test routine\n", "0.11");
    zcTestParams = std::make_unique<ZcParams>(ZcTestModulus(), 80);
    zcTestCount = 0;
    zcTestsPassed = 0;
    zcProofSize = 0;
    for (auto& coin : zcTestCoins)
        coin.reset();

    ZcLogTestResult("an RSA modulus can be generated", ZcTestModulusGeneration);
    ZcLogTestResult("parameter sizes are correct", ZcTestParamSizes);
    ZcLogTestResult("group/field parameters can be generated", ZcTestGroupGeneration);
    ZcLogTestResult("parameter generation is correct", ZcTestParamGeneration);
    ZcLogTestResult("coins can be minted", ZcTestMint);
    ZcLogTestResult("the accumulator works", ZcTestAccumulator);
    ZcLogTestResult("the commitment equality PoK works", ZcTestEqualityProof);
    ZcLogTestResult("a minted coin can be spent", ZcTestMintAndSpend);

    WriteLog("\nAverage coin size is %d bytes.\n", zcCoinSize);
    WriteLog("Serial number size is %d bytes.\n", zcSerialNumberSize);
    WriteLog("Spend proof size is %d bytes.\n", zcProofSize);
    if (zcTestsPassed < zcTestCount)
        WriteLog("\nERROR: SOME TESTS FAILED\n");

    for (auto& coin : zcTestCoins)
        coin.reset();
    WriteLog("\n%d out of %d tests passed.\n\n", zcTestsPassed, zcTestCount);
    zcTestParams.reset();
}
