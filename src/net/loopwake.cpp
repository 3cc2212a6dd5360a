/*
 * Implements the descriptor that wakes the socket loop and the test for whether received bytes are
 * worth waking the message loop.
 */
#include "net/loopwake.h"

#include "common/netparams.h"
#include "net/protocol.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

CWakeEvent messageLoopWake;
CPollWake socketLoopWake;

// Non-blocking, so Set and Clear return at once whatever the counter holds.
CPollWake::CPollWake() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CPollWake::~CPollWake()
{
    if (fd >= 0)
        close(fd);
}

void CPollWake::Set()
{
    const uint64_t nOne = 1;
    // A full counter (never reached) or no descriptor only loses a wake-up.
    if (fd >= 0)
        (void)!write(fd, &nOne, sizeof(nOne));
}

void CPollWake::Clear()
{
    // One read resets the counter to zero, so a single Clear takes back any number of Sets.
    uint64_t nCount = 0;
    if (fd >= 0)
        (void)!read(fd, &nCount, sizeof(nCount));
}

bool ReceiveHoldsWork(const CDataStream& vRecv)
{
    const size_t nHeaderSize = CMessageHeader::HEADER_SIZE;
    if (vRecv.size() < nHeaderSize)
        return false;
    unsigned char header[CMessageHeader::HEADER_SIZE];
    std::copy(vRecv.begin(), vRecv.begin() + nHeaderSize, header);
    if (memcmp(header, networkMagic, sizeof(networkMagic)) != 0)
        return true;
    const size_t nSizeOffset = sizeof(networkMagic) + CMessageHeader::COMMAND_SIZE;
    // The size is little-endian: bytes 44, 1, 0, 0 give 300, so 324 bytes must be waiting.
    const uint32_t nMessageSize = uint32_t(header[nSizeOffset]) | uint32_t(header[nSizeOffset + 1]) << 8 |
                                  uint32_t(header[nSizeOffset + 2]) << 16 | uint32_t(header[nSizeOffset + 3]) << 24;
    // Cannot wrap below zero, as the size check above ensures a full header.
    return vRecv.size() - nHeaderSize >= nMessageSize;
}
