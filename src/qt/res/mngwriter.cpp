#include "qt/res/mngwriter.h"

#include <QBuffer>

#include <array>
#include <cstdint>

namespace artwork {
namespace {

const char MNG_SIGNATURE[] = "\x8AMNG\r\n\x1A\n";
const char PNG_SIGNATURE[] = "\x89PNG\r\n\x1A\n";
constexpr int SIGNATURE_SIZE = 8;

// Framing mode 3: the background is restored ahead of each frame, and the
// delay follows each frame.
constexpr char FRAMING_RESTORE_EACH_FRAME = 3;
// TERM: repeat from after the TERM chunk, show the last frame when done,
// no delay, without end.
constexpr char TERM_REPEAT = 3;
constexpr std::uint32_t ITERATIONS_INFINITE = 0x7FFFFFFF;

std::uint32_t Crc32(const QByteArray& bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void AppendUint32(QByteArray& out, std::uint32_t value)
{
    out.append(static_cast<char>(value >> 24));
    out.append(static_cast<char>(value >> 16));
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value));
}

// A chunk: length, type, data, and the CRC of type and data.
void AppendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    QByteArray typed(type, 4);
    typed.append(data);
    AppendUint32(out, static_cast<std::uint32_t>(data.size()));
    out.append(typed);
    AppendUint32(out, Crc32(typed));
}

// The frame's PNG datastream without its signature: IHDR to IEND.
QByteArray PngChunks(const QImage& frame)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !frame.save(&buffer, "PNG"))
        return QByteArray();
    if (!png.startsWith(QByteArray(PNG_SIGNATURE, SIGNATURE_SIZE)))
        return QByteArray();
    return png.mid(SIGNATURE_SIZE);
}

}  // namespace

QByteArray EncodeMng(const std::vector<QImage>& frames, int ticksPerSecond)
{
    if (frames.empty() || ticksPerSecond <= 0)
        return QByteArray();
    const QSize size = frames.front().size();

    QByteArray out(MNG_SIGNATURE, SIGNATURE_SIZE);

    const auto count = static_cast<std::uint32_t>(frames.size());
    QByteArray mhdr;
    AppendUint32(mhdr, static_cast<std::uint32_t>(size.width()));
    AppendUint32(mhdr, static_cast<std::uint32_t>(size.height()));
    AppendUint32(mhdr, static_cast<std::uint32_t>(ticksPerSecond));
    AppendUint32(mhdr, count);  // layers
    AppendUint32(mhdr, count);  // frames
    AppendUint32(mhdr, count);  // play time in ticks
    AppendUint32(mhdr, 0);      // simplicity profile: not given
    AppendChunk(out, "MHDR", mhdr);

    QByteArray term;
    term.append(TERM_REPEAT);
    term.append('\0');
    AppendUint32(term, 0);
    AppendUint32(term, ITERATIONS_INFINITE);
    AppendChunk(out, "TERM", term);

    AppendChunk(out, "FRAM", QByteArray(1, FRAMING_RESTORE_EACH_FRAME));

    for (const QImage& frame : frames) {
        if (frame.size() != size)
            return QByteArray();
        const QByteArray chunks = PngChunks(frame);
        if (chunks.isEmpty())
            return QByteArray();
        out.append(chunks);
    }

    AppendChunk(out, "MEND", QByteArray());
    return out;
}

}  // namespace artwork
