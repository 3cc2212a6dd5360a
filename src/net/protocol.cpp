/*
 * Builds message headers, judges them once read, and converts inventory types to names and back.
 * Both header constructors leave the checksum at 0 and IsValid does not look at it, so a valid
 * header says nothing yet about its payload. An inventory item may hold any type number; asking
 * for the name of an unknown one throws.
 */
#include "net/protocol.h"

#include "common/netparams.h"
#include "support/log.h"

#include <cstring>
#include <stdexcept>

CMessageHeader::CMessageHeader() : nMessageSize(0xFFFFFFFF), nChecksum(0)
{
    memcpy(pchMessageStart, networkMagic, sizeof(pchMessageStart));
    memset(pchCommand, 0, sizeof(pchCommand));
    // A non-zero byte behind a zero one breaks the padding rule, so IsValid rejects this command
    // even if a size is set later.
    pchCommand[1] = 1;
}

CMessageHeader::CMessageHeader(const char* pszCommand, uint32_t nMessageSizeIn)
    : nMessageSize(nMessageSizeIn), nChecksum(0)
{
    memcpy(pchMessageStart, networkMagic, sizeof(pchMessageStart));
    memset(pchCommand, 0, sizeof(pchCommand));
    // A name of 12 characters leaves no terminating zero, which is why GetCommand must also stop
    // at COMMAND_SIZE.
    for (size_t i = 0; i < COMMAND_SIZE && pszCommand[i] != '\0'; i++)
        pchCommand[i] = pszCommand[i];
}

std::string CMessageHeader::GetCommand() const
{
    size_t nLength = 0;
    while (nLength < COMMAND_SIZE && pchCommand[nLength] != '\0')
        nLength++;
    return std::string(pchCommand, nLength);
}

bool CMessageHeader::IsValid() const
{
    if (memcmp(pchMessageStart, networkMagic, sizeof(pchMessageStart)) != 0)
        return false;
    // "tx" and ten zeros pass; "tx", a zero and then "a" fail at the "a". Bytes above 0x7F fail
    // whether char is signed (below ' ') or unsigned (above '~').
    bool fZeroSeen = false;
    for (char c : pchCommand) {
        if (c == '\0')
            fZeroSeen = true;
        else if (fZeroSeen || c < ' ' || c > '~')
            return false;
    }
    if (nMessageSize > MAX_SIZE) {
        WriteLog("CMessageHeader::IsValid() : (%s, %u bytes) nMessageSize > MAX_SIZE\n", GetCommand().c_str(),
                 nMessageSize);
        return false;
    }
    return true;
}

CInv::CInv(const std::string& strType, const uint256& hashIn) : hash(hashIn)
{
    if (strType == "tx")
        type = MSG_TX;
    else if (strType == "block")
        type = MSG_BLOCK;
    else
        throw std::out_of_range(FormatText("CInv::CInv(string, uint256) : unknown type '%s'", strType.c_str()));
}

const char* CInv::GetCommand() const
{
    if (type == MSG_TX)
        return "tx";
    if (type == MSG_BLOCK)
        return "block";
    throw std::out_of_range(FormatText("CInv::GetCommand() : type=%d unknown type", type));
}

std::string CInv::ToString() const
{
    // Peers send items of any type, and their log lines must not throw.
    if (!IsKnownType())
        return FormatText("type=%d %s", type, ShortHash(hash).c_str());
    return FormatText("%s %s", GetCommand(), ShortHash(hash).c_str());
}

CPeerAddress::CPeerAddress() { Init(); }

CPeerAddress::CPeerAddress(const CService& service, uint64_t nServicesIn) : CService(service)
{
    // Init sets nServices to 1, so the argument has to be stored after it.
    Init();
    nServices = nServicesIn;
}

void CPeerAddress::Init()
{
    nServices = 1;
    nTime = 100000000;
    nLastTry = 0;
}
