// Helpers of the wallet file tests: a directory of its own, the disk form of
// a value, every record of a file read through a handle or with Berkeley DB
// itself, and a damaged page.
#ifndef QUORVELLA_TEST_WALLET_FILETESTUTIL_H
#define QUORVELLA_TEST_WALLET_FILETESTUTIL_H

#include "support/serialize.h"
#include "wallet/db.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

// Key bytes -> value bytes.
typedef std::map<std::string, std::string> RawRecords;

// A directory of its own, removed with the object.
class CTempDirectory
{
public:
    CTempDirectory()
        : path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("quorvella-wf-%%%%-%%%%-%%%%"))
    {
        boost::filesystem::create_directories(path);
    }
    ~CTempDirectory()
    {
        boost::system::error_code ec;
        boost::filesystem::remove_all(path, ec);
    }
    const boost::filesystem::path path;
};

template <typename T>
std::string Serialized(const T& obj)
{
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << obj;
    return ss.str();
}

// Every record of the file, walked with a cursor of the handle.
inline RawRecords ReadRecords(CDB& db)
{
    RawRecords mapRecords;
    Dbc* pcursor = db.OpenCursor();
    EXPECT_NE(pcursor, nullptr);
    if (pcursor == nullptr)
        return mapRecords;
    while (true) {
        CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
        CDataStream ssValue(STREAM_DISK, CLIENT_NUMBER);
        int ret = db.ReadFromCursor(pcursor, ssKey, ssValue, DB_NEXT);
        if (ret != 0) {
            EXPECT_EQ(ret, DB_NOTFOUND);
            break;
        }
        mapRecords[ssKey.str()] = ssValue.str();
    }
    pcursor->close();
    return mapRecords;
}

// Every record of the file's database "main" in env, read with Berkeley DB
// itself.
inline RawRecords ReadRawRecords(CDBEnv& env, const std::string& strFile)
{
    RawRecords mapRecords;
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

// The offset and size of the last page but one of the Berkeley DB file open
// in file (at path), which must be a leaf page of items.
inline void FindALeafPage(std::fstream& file, const boost::filesystem::path& path, std::streamoff& nPage,
                          uint32_t& nPageSize)
{
    nPageSize = 0;
    file.seekg(20);  // the page size in the meta page
    file.read(reinterpret_cast<char*>(&nPageSize), 4);
    ASSERT_TRUE(nPageSize >= 512 && nPageSize <= 65536) << nPageSize;
    const uintmax_t nPages = boost::filesystem::file_size(path) / nPageSize;
    ASSERT_GE(nPages, 8u);
    nPage = std::streamoff((nPages - 2) * nPageSize);
    char chType = 0;
    file.seekg(nPage + 25);  // the page type in the page header
    file.get(chType);
    ASSERT_EQ(chType, 5) << "not a leaf page";
}

// Overwrites the second half of that leaf page, where its items lie, so
// that records there are cut in two.
inline void DamageALeafPage(const boost::filesystem::path& path)
{
    std::fstream file(path.string(), std::ios::in | std::ios::out | std::ios::binary);
    std::streamoff nPage = 0;
    uint32_t nPageSize = 0;
    ASSERT_NO_FATAL_FAILURE(FindALeafPage(file, path, nPage, nPageSize));
    file.seekp(nPage + nPageSize / 2);
    file.write(std::string(nPageSize / 2, '\xff').data(), nPageSize / 2);
}

#endif  // QUORVELLA_TEST_WALLET_FILETESTUTIL_H
