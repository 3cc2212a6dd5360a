/*
 * Moves whole blocks through the owned handle. A short transfer goes to SetFailure, which records
 * the fail bit and throws only if the exception mask selects it.
 */
#include "support/autofile.h"

void CAutoFile::close()
{
    if (file != nullptr && file != stdin && file != stdout && file != stderr)
        fclose(file);
    // A second call, such as the destructor's, then finds null and does nothing.
    file = nullptr;
}

void CAutoFile::read(char* pch, size_t n)
{
    if (file == nullptr)
        throw CStreamFailure("CAutoFile::read : file handle is NULL");
    if (fread(pch, 1, n, file) != n)
        SetFailure(feof(file) ? "CAutoFile::read : end of file" : "CAutoFile::read : fread failed");
}

void CAutoFile::write(const char* pch, size_t n)
{
    if (file == nullptr)
        throw CStreamFailure("CAutoFile::write : file handle is NULL");
    if (fwrite(pch, 1, n, file) != n)
        SetFailure("CAutoFile::write : write failed");
}

void CAutoFile::SetFailure(const char* pszMessage)
{
    state |= std::ios_base::failbit;
    if (state & exceptmask)
        FailStream(pszMessage);
}
