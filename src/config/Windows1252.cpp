/*
 * Maps each byte to one UTF-16 unit: 0x80..0x9F through the High table, every other byte to the
 * same code point. Encoding does the reverse, searching the table.
 */
#include "config/Windows1252.h"

#include <array>

namespace {

// 0x80..0x9F; the five bytes without a character keep their control code
// point, as the system's own conversion does.
constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> ByteOf(char16_t c)
{
    // ASCII and 0xA0..0xFF have the same value as byte and as character.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // Linear search; the unassigned bytes hold their own control code points in the table, so 0x81
    // encodes back to byte 0x81.
    for (size_t i = 0; i < High.size(); ++i)
        if (High[i] == c)
            return char(0x80 + i);
    return std::nullopt;
}

} // namespace

QString FromWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        text += QChar(u >= 0x80 && u < 0xA0 ? High[u - 0x80] : char16_t(u));
    }
    return text;
}

std::optional<QByteArray> ToWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const std::optional<char> b = ByteOf(c.unicode());
        // A single character outside the code page fails the whole text.
        if (!b)
            return std::nullopt;
        bytes += *b;
    }
    return bytes;
}
