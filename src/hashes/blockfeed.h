// The buffered update of the block hash modules, written once.
//
// A core update hands its bytes to a feed over the context's partial-block
// buffer and fill position. Bytes too few to complete a block go into the
// buffer at once; otherwise the module loads its working variables and
// compresses each full block the feed gives out, with its own counter step:
//
//     CBlockFeed<> feed(ctx.buf, sizeof ctx.buf, ctx.nFill, data, nLen);
//     if (feed.BufferShort()) {
//         ctx.nFill = feed.Fill();
//         return;
//     }
//     ... load the chaining value and counters ...
//     while (const unsigned char* block = feed.Next())
//         ... advance the counter, compress block ...
//     ... store them back ...
//     ctx.nFill = feed.Fill();
//
// A whole block of input that meets an empty buffer is given out where it
// lies, without a copy; the rest passes through the buffer. A module that
// keeps the last full block back for its finish (KEEP_LAST_BLOCK) gets a
// block only once a byte follows it, so the buffer may end full.
//
// The data pointer may be null when the length is 0. Everything here is
// inlined, also into the cores compiled for wider instruction sets.
#ifndef QUORVELLA_HASHES_BLOCKFEED_H
#define QUORVELLA_HASHES_BLOCKFEED_H

#include "hashes/hashcommon.h"

#include <cstddef>
#include <cstring>

enum BlockRelease { RELEASE_FULL_BLOCKS = 0, KEEP_LAST_BLOCK = 1 };

template <BlockRelease release = RELEASE_FULL_BLOCKS>
class CBlockFeed
{
public:
    // The buffer holds nBlock bytes, nFill of them in use.
    ALWAYS_INLINE CBlockFeed(unsigned char* buf, size_t nBlock, size_t nFill, const void* data, size_t nLen)
        : m_buf(buf), m_nBlock(nBlock), m_nFill(nFill), m_p(static_cast<const unsigned char*>(data)), m_nLen(nLen)
    {
    }

    // If the bytes give out no block, appends them to the buffer and returns
    // true; otherwise does nothing and returns false.
    ALWAYS_INLINE bool BufferShort()
    {
        if (m_nLen >= m_nBlock - m_nFill + kFollow)
            return false;
        Append(m_nLen);
        return true;
    }

    // The next full block, or null once the remaining bytes are in the buffer.
    ALWAYS_INLINE const unsigned char* Next()
    {
        if (m_nFill == 0 && m_nLen >= m_nBlock + kFollow) {
            const unsigned char* block = m_p;
            m_p += m_nBlock;
            m_nLen -= m_nBlock;
            return block;
        }
        Append(m_nBlock - m_nFill < m_nLen ? m_nBlock - m_nFill : m_nLen);
        if (m_nFill < m_nBlock || m_nLen < kFollow)
            return nullptr;
        m_nFill = 0;
        return m_buf;
    }

    // The fill position: the bytes now in the buffer.
    ALWAYS_INLINE size_t Fill() const { return m_nFill; }

private:
    // The bytes that must follow a block before it is given out.
    static constexpr size_t kFollow = release == KEEP_LAST_BLOCK ? 1 : 0;

    ALWAYS_INLINE void Append(size_t n)
    {
        if (n == 0)  // the data pointer may be null then
            return;
        std::memcpy(m_buf + m_nFill, m_p, n);
        m_p += n;
        m_nLen -= n;
        m_nFill += n;
    }

    unsigned char* const m_buf;
    const size_t m_nBlock;
    size_t m_nFill;
    const unsigned char* m_p;
    size_t m_nLen;
};

#endif  // QUORVELLA_HASHES_BLOCKFEED_H
