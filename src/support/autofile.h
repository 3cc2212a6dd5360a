// CAutoFile: the serialization stream over an open file (block files, the
// peers file). It owns the runtime-library file handle and closes it when it
// goes out of scope, but never closes the standard input, output or error
// stream. Same stream type bits, version, state bits and exception mask as
// CDataStream; the stream operators and readers of serialize.h work on it
// unchanged (vectors in steps, byte vectors and strings in chunks, each
// chunk one block read).
//
// A short read fails with "CAutoFile::read : end of file" (or
// "CAutoFile::read : fread failed"), a short write with
// "CAutoFile::write : write failed"; use without a file fails with
// "... : file handle is NULL". All are CStreamFailure.
#ifndef QUORVELLA_SUPPORT_AUTOFILE_H
#define QUORVELLA_SUPPORT_AUTOFILE_H

#include "support/serialize.h"

#include <cstdio>

class CAutoFile
{
private:
    FILE* file;
    short state;
    short exceptmask;

public:
    int nType;
    int nVersion;

    // Takes ownership of filenew, which may be null (a failed open: the
    // owner tests IsNull and reports it itself).
    CAutoFile(FILE* filenew, int nTypeIn, int nVersionIn)
        : file(filenew), state(0), exceptmask(std::ios_base::badbit | std::ios_base::failbit),
          nType(nTypeIn), nVersion(nVersionIn)
    {
    }
    ~CAutoFile() { close(); }
    CAutoFile(const CAutoFile&) = delete;
    CAutoFile& operator=(const CAutoFile&) = delete;

    // Closes the file unless it is null or a standard stream; clears the handle.
    void close();
    // Hands out the handle and clears it: the stream no longer closes it.
    FILE* release()
    {
        FILE* ret = file;
        file = nullptr;
        return ret;
    }

    FILE* Get() const { return file; }
    bool IsNull() const { return file == nullptr; }

    // State bits: bad 1, end of file 2, fail 4; never cleared.
    short rdstate() const { return state; }
    bool good() const { return state == 0; }

    void read(char* pch, size_t n);
    void write(const char* pch, size_t n);

    template <typename T>
    CAutoFile& operator<<(const T& obj)
    {
        if (file == nullptr)
            throw CStreamFailure("CAutoFile::operator<< : file handle is NULL");
        Serialize(*this, obj);
        return *this;
    }
    template <typename T>
    CAutoFile& operator>>(T& obj)
    {
        if (file == nullptr)
            throw CStreamFailure("CAutoFile::operator>> : file handle is NULL");
        Deserialize(*this, obj);
        return *this;
    }

private:
    void SetFailure(const char* pszMessage);
};

#endif  // QUORVELLA_SUPPORT_AUTOFILE_H
