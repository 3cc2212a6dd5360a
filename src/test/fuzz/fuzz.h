// What the fuzz targets share: a check that stops the run with its place, and
// a reader that hands out the fuzzer's bytes piece by piece.
#ifndef QUORVELLA_TEST_FUZZ_FUZZ_H
#define QUORVELLA_TEST_FUZZ_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A property that does not hold is a finding: print it and stop.
#define FUZZ_CHECK(cond)                                                                     \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            fprintf(stderr, "fuzz check failed: %s at %s:%d\n", #cond, __FILE__, __LINE__); \
            abort();                                                                         \
        }                                                                                    \
    } while (0)

// The fuzzer's bytes, taken from the front; once they run out every taker
// gives zero or nothing.
class CFuzzBytes
{
public:
    CFuzzBytes(const uint8_t* pIn, size_t nIn) : p(pIn), n(nIn) {}

    bool empty() const { return n == 0; }
    size_t size() const { return n; }

    uint8_t TakeByte()
    {
        if (n == 0)
            return 0;
        n--;
        return *p++;
    }
    uint32_t TakeUint32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v |= uint32_t(TakeByte()) << (8 * i);
        return v;
    }
    uint64_t TakeUint64() { return TakeUint32() | uint64_t(TakeUint32()) << 32; }

    // Bytes up to the next byte 0 (dropped) or the end.
    std::string TakeUntilZero()
    {
        std::string str;
        while (n > 0) {
            n--;
            char c = char(*p++);
            if (c == '\0')
                break;
            str += c;
        }
        return str;
    }
    std::string TakeRestAsText()
    {
        std::string str(reinterpret_cast<const char*>(p), n);
        p += n;
        n = 0;
        return str;
    }
    std::vector<unsigned char> TakeRest()
    {
        std::vector<unsigned char> v(p, p + n);
        p += n;
        n = 0;
        return v;
    }

private:
    const uint8_t* p;
    size_t n;
};

#endif  // QUORVELLA_TEST_FUZZ_FUZZ_H
