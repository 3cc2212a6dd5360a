/*
 * Keeps secret text in blocks whose pages are locked in RAM. The registry turns an address range
 * into pages and makes a system call only when a page's count leaves or returns to zero.
 * LockedString reaches it through its vector's allocator: a change either works inside the current
 * block or fills a new one and swaps it in. Each LockRange needs one UnlockRange with the same
 * address and size.
 */
#include "support/allocators.h"

#include "support/assert.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

LockedPageRegistry lockedPageRegistry;

LockedPageRegistry::LockedPageRegistry()
{
    page_size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    ALWAYS_ASSERT(page_size != 0 && (page_size & (page_size - 1)) == 0);
    page_mask = ~(page_size - 1);
}

void LockedPageRegistry::LockRange(const void* p, size_t n)
{
    CPlainLock lock(mutex);
    if (n == 0)
        return;
    size_t nStart = reinterpret_cast<size_t>(p);
    size_t nFirst = nStart & page_mask;
    // Taken from the last byte, not the one after it: with 4096-byte pages, 10 bytes at 4090 touch
    // pages 0 and 4096, while 6 bytes touch page 0 alone.
    size_t nLast = (nStart + n - 1) & page_mask;
    for (size_t nPage = nFirst;; nPage += page_size) {
        auto it = histogram.find(nPage);
        if (it == histogram.end()) {
            LockPages(reinterpret_cast<const void*>(nPage), page_size);
            // Counted even when the lock was refused, so that the matching release finds its
            // entry.
            histogram.insert(std::make_pair(nPage, 1));
        } else {
            it->second++;
        }
        // Testing for equality before the step ends the loop even at the highest page, where the
        // next address would wrap to 0.
        if (nPage == nLast)
            break;
    }
}

void LockedPageRegistry::UnlockRange(const void* p, size_t n)
{
    CPlainLock lock(mutex);
    if (n == 0)
        return;
    size_t nStart = reinterpret_cast<size_t>(p);
    size_t nFirst = nStart & page_mask;
    size_t nLast = (nStart + n - 1) & page_mask;
    for (size_t nPage = nFirst;; nPage += page_size) {
        auto it = histogram.find(nPage);
        ALWAYS_ASSERT(it != histogram.end());
        if (--it->second == 0) {
            // Still under the mutex, so no other thread can register the page between the unlock
            // and the erase.
            UnlockPages(reinterpret_cast<const void*>(nPage), page_size);
            histogram.erase(it);
        }
        if (nPage == nLast)
            break;
    }
}

bool LockedPageRegistry::LockPages(const void* p, size_t n) { return mlock(p, n) == 0; }

bool LockedPageRegistry::UnlockPages(const void* p, size_t n) { return munlock(p, n) == 0; }

//
// LockedString
//

LockedString& LockedString::assign(const char* p, size_type n)
{
    if (n == 0) {
        clear();
        return *this;
    }
    if (n > capacity()) {
        // The current block is too small to hold p's text, so p lies elsewhere.
        std::vector<char, LockedPageAllocator<char>> vchNew;
        vchNew.reserve(n + 1);
        vchNew.assign(p, p + n);
        vchNew.push_back('\0');
        vch.swap(vchNew);  // the old block is wiped as vchNew goes
        return *this;
    }
    // Within the capacity nothing moves, so p may point into the text itself.
    vch.resize(n + 1);
    memmove(vch.data(), p, n);
    vch[n] = '\0';
    return *this;
}

LockedString& LockedString::assign(const char* psz) { return assign(psz, strlen(psz)); }

LockedString& LockedString::append(const char* p, size_type n)
{
    if (n == 0)
        return *this;
    size_type nOld = size();
    if (nOld + n > capacity()) {
        // Keep p valid (it may point into the text) until it has been copied.
        std::vector<char, LockedPageAllocator<char>> vchNew;
        // Doubling keeps repeated short appends cheap: with capacity 10 and 8 characters, adding 5
        // reserves max(13, 20) + 1 = 21 bytes.
        vchNew.reserve(std::max(nOld + n, 2 * capacity()) + 1);
        vchNew.insert(vchNew.end(), c_str(), c_str() + nOld);
        vchNew.insert(vchNew.end(), p, p + n);
        vchNew.push_back('\0');
        vch.swap(vchNew);
    } else {
        vch.resize(nOld + n + 1);
        memmove(vch.data() + nOld, p, n);
        vch[nOld + n] = '\0';
    }
    return *this;
}

LockedString& LockedString::append(const char* psz) { return append(psz, strlen(psz)); }

void LockedString::Regrow(size_type n)
{
    std::vector<char, LockedPageAllocator<char>> vchNew;
    vchNew.reserve(n + 1);
    // The terminator is copied too, even from an empty string, so vch is never empty afterwards;
    // resize relies on this when it calls vch.back().
    vchNew.insert(vchNew.end(), c_str(), c_str() + size() + 1);
    vch.swap(vchNew);
}

void LockedString::reserve(size_type n)
{
    if (n > capacity())
        Regrow(n);
}

void LockedString::resize(size_type n, char c)
{
    size_type nOld = size();
    if (n < nOld) {
        vch.resize(n + 1);
        vch[n] = '\0';
    } else if (n > nOld) {
        if (n > capacity())
            Regrow(std::max(n, 2 * capacity()));
        // Growing "ab" to 4 with 'x' overwrites the zero, extends to "abxxx", then ends the text
        // at index 4.
        vch.back() = c;  // the old terminator
        vch.resize(n + 1, c);
        vch[n] = '\0';
    }
}

void LockedString::clear()
{
    if (!vch.empty()) {
        vch.resize(1);
        vch[0] = '\0';
    }
}

int LockedString::compare(const LockedString& str) const
{
    size_type n = std::min(size(), str.size());
    int nCmp = n == 0 ? 0 : memcmp(c_str(), str.c_str(), n);
    if (nCmp != 0)
        return nCmp;
    return size() < str.size() ? -1 : size() > str.size() ? 1 : 0;
}
