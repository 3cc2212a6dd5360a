#include "wallet/walletrecover.h"

#include "common/datadir.h"
#include "support/clock.h"
#include "support/serialize.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace fs = boost::filesystem;

namespace {

typedef std::map<std::string, std::string> RecordMap;

template <typename T>
std::string Serialized(const T& obj)
{
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << obj;
    return ss.str();
}

class CTempDirectory
{
public:
    CTempDirectory() : path(fs::temp_directory_path() / fs::unique_path("quorvella-recover-%%%%-%%%%-%%%%"))
    {
        fs::create_directories(path);
    }
    ~CTempDirectory()
    {
        boost::system::error_code ec;
        fs::remove_all(path, ec);
    }
    const fs::path path;
};

// A detached file in the data directory with "version" and nRecords "name"
// records, copied into dir; its records.
RecordMap MakeFileIn(const fs::path& dir, const std::string& strFile, int nRecords)
{
    RecordMap mapRecords;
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

// Overwrites the second half of the file's last leaf page but one, where its
// items lie, so that records there are cut in two.
void DamageALeafPage(const fs::path& path)
{
    std::fstream file(path.string(), std::ios::in | std::ios::out | std::ios::binary);
    uint32_t nPageSize = 0;
    file.seekg(20);  // the page size in the meta page
    file.read(reinterpret_cast<char*>(&nPageSize), 4);
    ASSERT_TRUE(nPageSize >= 512 && nPageSize <= 65536) << nPageSize;
    const uintmax_t nPages = fs::file_size(path) / nPageSize;
    ASSERT_GE(nPages, 8u);
    const std::streamoff nPage = std::streamoff((nPages - 2) * nPageSize);
    char chType = 0;
    file.seekg(nPage + 25);  // the page type in the page header
    file.get(chType);
    ASSERT_EQ(chType, 5) << "not a leaf page";
    file.seekp(nPage + nPageSize / 2);
    file.write(std::string(nPageSize / 2, '\xff').data(), nPageSize / 2);
}

RecordMap ReadAllRaw(CDBEnv& env, const std::string& strFile)
{
    RecordMap mapRecords;
    Db db(&env.bdbEnv, 0);
    int ret = db.open(nullptr, strFile.c_str(), "main", DB_BTREE, DB_THREAD | DB_RDONLY, 0);
    EXPECT_EQ(ret, 0) << DbEnv::strerror(ret);
    if (ret != 0)
        return mapRecords;
    Dbc* pcursor = nullptr;
    EXPECT_EQ(db.cursor(nullptr, &pcursor, 0), 0);
    while (true) {
        Dbt datKey, datValue;
        datKey.set_flags(DB_DBT_MALLOC);
        datValue.set_flags(DB_DBT_MALLOC);
        if (pcursor->get(&datKey, &datValue, DB_NEXT) != 0)
            break;
        mapRecords[std::string(static_cast<char*>(datKey.get_data()), datKey.get_size())] =
            std::string(static_cast<char*>(datValue.get_data()), datValue.get_size());
        free(datKey.get_data());
        free(datValue.get_data());
    }
    pcursor->close();
    db.close(0);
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
    const RecordMap mapRecords = MakeFileIn(dir.path, "recover.dat", 400);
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
    EXPECT_EQ(env.VerifyFile("recover.dat", nullptr), CDBEnv::Verified);

    const RecordMap mapRecovered = ReadAllRaw(env, "recover.dat");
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
    const RecordMap mapRecords = MakeFileIn(dir.path, "filter.dat", 20);
    CDBEnv env;
    ASSERT_TRUE(env.Open(dir.path));
    const std::string strVersionKey = Serialized(std::string("version"));
    auto keepVersion = [&](const CDbRecord& record) {
        return std::string(record.first.begin(), record.first.end()) == strVersionKey;
    };
    EXPECT_TRUE(RecoverWalletFile(env, "filter.dat", keepVersion));
    const RecordMap mapRecovered = ReadAllRaw(env, "filter.dat");
    ASSERT_EQ(mapRecovered.size(), 1u);
    EXPECT_EQ(mapRecovered.begin()->first, strVersionKey);
}

TEST(WalletRecover, FailsWithoutTouchingAFileItCannotRename)
{
    CTempDirectory dir;
    CDBEnv env;
    ASSERT_TRUE(env.Open(dir.path));
    CLogTail log;
    EXPECT_FALSE(RecoverWalletFile(env, "missing.dat", SalvagedRecordFilter()));
    EXPECT_NE(log.Text().find("Failed to rename missing.dat to wallet."), std::string::npos) << log.Text();
}

}  // namespace
