#include "wallet/walletrecover.h"

#include "common/datadir.h"
#include "support/clock.h"
#include "support/serialize.h"
#include "test/testlog.h"
#include "test/wallet/filetestutil.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace fs = boost::filesystem;

namespace {

// A detached file in the data directory with "version" and nRecords "name"
// records, copied into dir; its records.
RawRecords MakeFileIn(const fs::path& dir, const std::string& strFile, int nRecords)
{
    RawRecords mapRecords;
    {
        CDB db(strFile.c_str(), "cr+");
        mapRecords[Serialized(std::string("version"))] = Serialized(int32_t(CLIENT_NUMBER));
        for (int i = 0; i < nRecords; i++) {
            auto key = std::make_pair(std::string("name"), "address-" + std::to_string(i));
            std::string strLabel = "label " + std::to_string(i);
            EXPECT_TRUE(db.Write(key, strLabel));
            mapRecords[Serialized(key)] = Serialized(strLabel);
        }
    }
    dbEnv.Flush(false);
    fs::copy_file(DataDirectory(true) / strFile, dir / strFile);
    return mapRecords;
}

class CFixedTime
{
public:
    explicit CFixedTime(int64_t nTime) { SetFixedTime(nTime); }
    ~CFixedTime() { SetFixedTime(0); }
};

TEST(WalletRecover, RebuildsADamagedFileFromEveryReadableRecord)
{
    CTempDirectory dir;
    const RawRecords mapRecords = MakeFileIn(dir.path, "recover.dat", 400);
    DamageALeafPage(dir.path / "recover.dat");
    ASSERT_FALSE(HasFatalFailure());

    CFixedTime fixed(1700000000);
    CDBEnv env;
    ASSERT_TRUE(env.Open(dir.path));
    CLogTail log;
    EXPECT_TRUE(RecoverWalletFile(env, "recover.dat", SalvagedRecordFilter()));
    EXPECT_NE(log.Text().find("Renamed recover.dat to wallet.1700000000.bak\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Salvage(aggressive) found "), std::string::npos);

    // The damaged file stays beside the new one, untouched.
    EXPECT_TRUE(fs::exists(dir.path / "wallet.1700000000.bak"));
    EXPECT_FALSE(fs::exists(dir.path / "recover.dat.salvaged"));
    EXPECT_EQ(env.VerifyFile("recover.dat", nullptr), CDBEnv::Verified);

    const RawRecords mapRecovered = ReadRawRecords(env, "recover.dat");
    for (const auto& record : mapRecovered) {
        auto mi = mapRecords.find(record.first);
        ASSERT_NE(mi, mapRecords.end()) << "a record the file never had";
        EXPECT_EQ(record.second, mi->second);
    }
    // Only records of the damaged page are lost; a record takes at least 30
    // bytes of a page of at most 4096.
    EXPECT_LT(mapRecovered.size(), mapRecords.size());
    EXPECT_GE(mapRecovered.size(), mapRecords.size() - 4096 / 30);
    EXPECT_EQ(mapRecovered.count(Serialized(std::string("version"))), 1u);
}

TEST(WalletRecover, WritesOnlyTheRecordsTheFilterKeeps)
{
    CTempDirectory dir;
    const RawRecords mapRecords = MakeFileIn(dir.path, "filter.dat", 20);
    CDBEnv env;
    ASSERT_TRUE(env.Open(dir.path));
    const std::string strVersionKey = Serialized(std::string("version"));
    auto keepVersion = [&](const CDbRecord& record) {
        return std::string(record.first.begin(), record.first.end()) == strVersionKey;
    };
    EXPECT_TRUE(RecoverWalletFile(env, "filter.dat", keepVersion));
    const RawRecords mapRecovered = ReadRawRecords(env, "filter.dat");
    ASSERT_EQ(mapRecovered.size(), 1u);
    EXPECT_EQ(mapRecovered.begin()->first, strVersionKey);
}

TEST(WalletRecover, FindsNothingInAMissingFile)
{
    CTempDirectory dir;
    CDBEnv env;
    ASSERT_TRUE(env.Open(dir.path));
    CLogTail log;
    EXPECT_FALSE(RecoverWalletFile(env, "missing.dat", SalvagedRecordFilter()));
    EXPECT_NE(log.Text().find("Salvage(aggressive) found no records in missing.dat.\n"), std::string::npos)
        << log.Text();
    EXPECT_FALSE(fs::exists(dir.path / "missing.dat"));
    EXPECT_FALSE(fs::exists(dir.path / "missing.dat.salvaged"));
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream file(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A salvage that meets errors (a leaf page claiming more items than it
// holds) reads every record, yet keeps the file: only the salvaged copy
// beside it holds them.
TEST(WalletRecover, KeepsTheFileWhenSalvageMeetsErrors)
{
    CTempDirectory dir;
    const RawRecords mapRecords = MakeFileIn(dir.path, "errors.dat", 400);
    // The first leaf page (type 5, at byte 25 of its header) claims 4000
    // items (the count at byte 20).
    std::string strDamaged = FileBytes(dir.path / "errors.dat");
    // The metadata page's page size, at byte 20, in this machine's order.
    ASSERT_GE(strDamaged.size(), 512u);
    uint32_t nPageSize = 0;
    std::memcpy(&nPageSize, &strDamaged[20], sizeof(nPageSize));
    ASSERT_GE(nPageSize, 512u);
    ASSERT_EQ(strDamaged.size() % nPageSize, 0u);
    size_t nLeaf = nPageSize;
    while (nLeaf < strDamaged.size() && strDamaged[nLeaf + 25] != 5)
        nLeaf += nPageSize;
    ASSERT_LT(nLeaf, strDamaged.size());
    strDamaged.replace(nLeaf + 20, 2, "\xa0\x0f");
    std::ofstream((dir.path / "errors.dat").string(), std::ios::binary | std::ios::trunc) << strDamaged;
    // What an earlier recovery left beside it.
    std::ofstream(dir.path / "errors.dat.salvaged") << "stale";

    CFixedTime fixed(1700000000);
    CDBEnv env;
    ASSERT_TRUE(env.Open(dir.path));
    CLogTail log;
    EXPECT_FALSE(RecoverWalletFile(env, "errors.dat", SalvagedRecordFilter()));
    EXPECT_NE(log.Text().find("Salvage of errors.dat met errors: errors.dat is left as it was, the records read "
                              "are in errors.dat.salvaged\n"),
              std::string::npos)
        << log.Text();

    EXPECT_EQ(FileBytes(dir.path / "errors.dat"), strDamaged);
    EXPECT_FALSE(fs::exists(dir.path / "wallet.1700000000.bak"));
    EXPECT_EQ(ReadRawRecords(env, "errors.dat.salvaged"), mapRecords);

    // A later recovery does the same from the start.
    EXPECT_FALSE(RecoverWalletFile(env, "errors.dat", SalvagedRecordFilter()));
    EXPECT_EQ(FileBytes(dir.path / "errors.dat"), strDamaged);
}

}  // namespace
