// The peers file's table part from any bytes (the start bytes and the
// checksum are put around them, so that the reading gets past its checks):
// reading never fails other than with its report; on a table read,
// selection ends and the table writes back as a form that reads back to the
// same form; a refused file leaves an empty table that holds the table's
// invariants.
#include "common/netparams.h"
#include "crypto/hash.h"
#include "net/peersfile.h"
#include "test/fuzz/fuzz.h"

#include <algorithm>
#include <vector>

namespace {

// A fixed key and clock, draws from a counter: the same input always takes
// the same path.
class CFuzzTableSource : public CAddressTableSource
{
public:
    int RandomIntBelow(int n) override { return n <= 0 ? 0 : int(nDraw++ % unsigned(n)); }
    std::vector<unsigned char> RandomKey() override { return std::vector<unsigned char>(32, 0x42); }
    int64_t Now() override { return 1700000000; }

private:
    unsigned nDraw = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> vch(networkMagic, networkMagic + sizeof(networkMagic));
    vch.insert(vch.end(), data, data + size);
    const uint256 hash = DoubleSha256(vch.begin(), vch.end());
    CDataStream ss(vch.begin(), vch.end(), STREAM_DISK, CLIENT_NUMBER);

    CFuzzTableSource source;
    CPeerAddressTable table(source);
    if (!ReadPeersFileContent(ss, hash, table)) {
        FUZZ_CHECK(table.Size() == 0);
        FUZZ_CHECK(table.CheckConsistency().empty());
        return 0;
    }

    // The operations end on whatever was read; the bias is the last byte's.
    const CPeerAddress addr = table.Select(size == 0 ? 50 : data[size - 1] % 101);
    FUZZ_CHECK(table.Size() > 0 || !addr.IsValid());
    table.Attempt(addr);
    table.Good(addr);
    table.Connected(addr);
    FUZZ_CHECK(int(table.GetAddr().size()) == std::min(table.Size() * 23 / 100, 2500));

    CDataStream ssOut(STREAM_DISK, CLIENT_NUMBER);
    ssOut << table;
    CPeerAddressTable tableBack(source);
    ssOut >> tableBack;
    FUZZ_CHECK(tableBack.Size() == table.Size());
    CDataStream ssOutBack(STREAM_DISK, CLIENT_NUMBER);
    ssOutBack << tableBack;
    CDataStream ssOutAgain(STREAM_DISK, CLIENT_NUMBER);
    ssOutAgain << table;
    FUZZ_CHECK(ssOutBack.str() == ssOutAgain.str());
    return 0;
}
