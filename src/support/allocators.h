// Memory for secrets: passphrases, private keys, master keys and other key
// material must not reach the swap file and must not stay behind in freed
// memory.
//
// lockedPageRegistry keeps the pages under every live secret locked in RAM.
// Several blocks may share a page, so it counts the blocks on each page: the
// page is locked when its first block arrives and unlocked when its last one
// goes. LockedPageAllocator is the allocator of every container that holds a
// secret: its blocks are registered while they live and wiped, in full,
// before they are freed. LockedString is the passphrase string on it.
//
// Locking is best effort: when the system refuses (over the process's limit
// of locked memory, say), nothing is reported and the wiping still happens.
#ifndef QUORVELLA_SUPPORT_ALLOCATORS_H
#define QUORVELLA_SUPPORT_ALLOCATORS_H

#include "support/plainmutex.h"

#include <openssl/crypto.h>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

// The process-wide count of live locked blocks per memory page. Any thread
// may call it; its mutex is held for one call and nothing else.
class LockedPageRegistry
{
public:
    // Reads the system's page size, which must be a power of two.
    LockedPageRegistry();
    virtual ~LockedPageRegistry() {}
    LockedPageRegistry(const LockedPageRegistry&) = delete;
    LockedPageRegistry& operator=(const LockedPageRegistry&) = delete;

    // Registers every page that the n bytes at p touch (none when n is 0),
    // locking each page that had no block yet.
    void LockRange(const void* p, size_t n);
    // Releases every page that the n bytes at p touch, unlocking each page
    // whose last block this was. Releasing a page that was never registered
    // stops the process.
    void UnlockRange(const void* p, size_t n);

    size_t PageSize() const { return page_size; }

protected:
    // The system calls: lock or unlock n bytes of whole pages at p in RAM.
    // The results are not used.
    virtual bool LockPages(const void* p, size_t n);
    virtual bool UnlockPages(const void* p, size_t n);

private:
    CPlainMutex mutex;
    size_t page_size;
    size_t page_mask;
    std::map<size_t, int> histogram GUARDED_BY(mutex);  // page base address -> blocks on it, always > 0
};

// Built at load, before any secret exists.
extern LockedPageRegistry lockedPageRegistry;

// A stateless standard allocator over the heap whose blocks stay registered
// with lockedPageRegistry while they live and are wiped, the whole block as
// allocated, before they are freed.
template <typename T>
class LockedPageAllocator
{
public:
    typedef T value_type;

    LockedPageAllocator() noexcept {}
    template <typename U>
    LockedPageAllocator(const LockedPageAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        T* p = std::allocator<T>().allocate(n);
        lockedPageRegistry.LockRange(p, n * sizeof(T));
        return p;
    }

    void deallocate(T* p, size_t n) noexcept
    {
        if (p != nullptr) {
            OPENSSL_cleanse(p, n * sizeof(T));
            lockedPageRegistry.UnlockRange(p, n * sizeof(T));
        }
        std::allocator<T>().deallocate(p, n);
    }

    template <typename U>
    bool operator==(const LockedPageAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const LockedPageAllocator<U>&) const noexcept { return false; }
};

// A text string for passphrases. Its characters, however few, live in one
// block of LockedPageAllocator, never inside the string object itself (where
// the standard string keeps short texts, out of reach of any allocator), so
// every buffer that ever held the text is locked while it lives and wiped
// when it is given up: when the string dies, grows into a new block or is
// assigned from another string's block by moving.
//
// It offers the standard string's operations that passphrase handling uses;
// each behaves as the standard string's does. A moved-from string is empty.
class LockedString
{
public:
    typedef size_t size_type;
    typedef const char* const_iterator;

    LockedString() {}
    LockedString(const char* psz) { assign(psz); }
    LockedString(const char* p, size_type n) { assign(p, n); }
    LockedString(const LockedString& str) { assign(str.data(), str.size()); }
    LockedString(LockedString&& str) noexcept = default;

    LockedString& operator=(const LockedString& str) { return assign(str.data(), str.size()); }
    LockedString& operator=(LockedString&& str) noexcept = default;
    LockedString& operator=(const char* psz) { return assign(psz); }

    LockedString& assign(const char* p, size_type n);
    LockedString& assign(const char* psz);
    LockedString& append(const char* p, size_type n);
    LockedString& append(const char* psz);
    LockedString& operator+=(const char* psz) { return append(psz); }
    LockedString& operator+=(char c) { return append(&c, 1); }
    void push_back(char c) { append(&c, 1); }

    // Room for n characters without moving to another block.
    void reserve(size_type n);
    void resize(size_type n, char c = '\0');
    // Empties the string and keeps its block.
    void clear();

    size_type size() const { return vch.empty() ? 0 : vch.size() - 1; }
    size_type length() const { return size(); }
    size_type capacity() const { return vch.empty() ? 0 : vch.capacity() - 1; }
    bool empty() const { return size() == 0; }

    // The characters followed by a zero.
    const char* c_str() const { return vch.empty() ? "" : vch.data(); }
    const char* data() const { return c_str(); }
    const char& operator[](size_type i) const { return c_str()[i]; }
    char& operator[](size_type i) { return vch[i]; }
    const_iterator begin() const { return c_str(); }
    const_iterator end() const { return c_str() + size(); }

    // Byte-wise order as unsigned characters, a prefix first; <0, 0 or >0.
    int compare(const LockedString& str) const;

    friend bool operator==(const LockedString& a, const LockedString& b) { return a.compare(b) == 0; }
    friend bool operator!=(const LockedString& a, const LockedString& b) { return a.compare(b) != 0; }
    friend bool operator<(const LockedString& a, const LockedString& b) { return a.compare(b) < 0; }

private:
    // Empty, or the characters and a terminating zero.
    std::vector<char, LockedPageAllocator<char>> vch;

    // Moves the text into a new block with room for n characters.
    void Regrow(size_type n);
};

#endif  // QUORVELLA_SUPPORT_ALLOCATORS_H
