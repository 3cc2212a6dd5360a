// Network time: nTimeOffset, the correction that turns the machine's clock
// into NetworkTime, is the median of the differences between the peers'
// clocks and ours, one sample per peer address from its version message.
// A median of 70 minutes or more is not followed, and when no peer is close
// to our clock the user is told, once, to check the date and time.
#ifndef QUORVELLA_COMMON_TIMEDATA_H
#define QUORVELLA_COMMON_TIMEDATA_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The median of the last samples, at most a fixed number of them; never
// empty, since it starts with one sample.
template <typename T>
class MedianWindow
{
public:
    MedianWindow(unsigned int nCapacityIn, T initial) : vValues(1, initial), vSorted(1, initial), nCapacity(nCapacityIn) {}

    // Adds the sample, dropping the oldest when the window is full.
    void Add(T sample)
    {
        if (vValues.size() >= nCapacity)
            vValues.erase(vValues.begin());
        vValues.push_back(sample);
        vSorted = vValues;
        std::sort(vSorted.begin(), vSorted.end());
    }

    // The middle sample of an odd count; for an even count the mean of the
    // middle two, truncated toward zero, worked out without overflow.
    T Median() const
    {
        size_t n = vSorted.size();
        if (n % 2 == 1)
            return vSorted[n / 2];
        T a = vSorted[n / 2 - 1], b = vSorted[n / 2];
        T nFloor = (a >> 1) + (b >> 1) + (a & b & 1);
        return nFloor < 0 && ((a ^ b) & 1) ? nFloor + 1 : nFloor;
    }

    int Size() const { return static_cast<int>(vValues.size()); }
    const std::vector<T>& Sorted() const { return vSorted; }

private:
    std::vector<T> vValues;  // in arrival order
    std::vector<T> vSorted;  // the same, ascending
    unsigned int nCapacity;
};

// The peers' clock offsets: 200 samples, starting with our own clock's 0.
extern MedianWindow<int64_t> timeOffsetWindow;

// Records the offset of a peer's clock (nPeerTime, in seconds) from ours,
// once per network address (its 16 bytes, without the port) for the life of
// the process, and updates nTimeOffset from the window. Called from the
// message handler only.
void AddPeerTimeSample(const std::array<unsigned char, 16>& vchAddress, int64_t nPeerTime);

#endif  // QUORVELLA_COMMON_TIMEDATA_H
