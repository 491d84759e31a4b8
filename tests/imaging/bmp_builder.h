#pragma once
// Builds BMP files field by field, so tests can make valid files and break one field at a time.
#include <cstdint>
#include <optional>
#include <vector>

namespace vq::imaging::testing {

struct BmpFields {
    std::uint32_t headerSize = 40;
    std::int32_t width = 4;
    std::int32_t height = 2;
    std::uint16_t planes = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t clrUsed = 0;
    std::vector<std::uint32_t> palette;         // 0x00RRGGBB entries
    std::optional<std::vector<std::uint32_t>> masks; // R, G, B: after a 40-byte header, or inside a larger one
    std::vector<std::uint8_t> pixels;           // the stored pixel bytes, as they go into the file
    std::optional<std::uint32_t> offBits;       // default: right after the palette
};

inline void put16(std::vector<std::uint8_t> &f, std::size_t at, std::uint32_t v)
{
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put32(std::vector<std::uint8_t> &f, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::vector<std::uint8_t> buildBmp(const BmpFields &s)
{
    const bool core = s.headerSize == 12;
    const std::size_t entry = core ? 3 : 4;
    std::size_t at = 14 + s.headerSize;
    const bool masksAfter = s.masks && s.headerSize == 40;
    std::vector<std::uint8_t> f(at + (masksAfter ? 12 : 0) + s.palette.size() * entry, 0);
    f[0] = 'B';
    f[1] = 'M';
    put32(f, 14, s.headerSize);
    if (core) {
        put16(f, 18, static_cast<std::uint32_t>(s.width));
        put16(f, 20, static_cast<std::uint32_t>(s.height));
        put16(f, 22, s.planes);
        put16(f, 24, s.bits);
    } else {
        put32(f, 18, static_cast<std::uint32_t>(s.width));
        put32(f, 22, static_cast<std::uint32_t>(s.height));
        put16(f, 26, s.planes);
        put16(f, 28, s.bits);
        put32(f, 30, s.compression);
        put32(f, 34, static_cast<std::uint32_t>(s.pixels.size()));
        put32(f, 46, s.clrUsed);
    }
    if (s.masks) {
        const std::size_t m = 14 + 40;
        for (std::size_t i = 0; i < 3; ++i)
            put32(f, m + 4 * i, (*s.masks)[i]);
        if (masksAfter)
            at += 12;
    }
    for (std::uint32_t c : s.palette) {
        f[at] = static_cast<std::uint8_t>(c);
        f[at + 1] = static_cast<std::uint8_t>(c >> 8);
        f[at + 2] = static_cast<std::uint8_t>(c >> 16);
        at += entry;
    }
    put32(f, 10, s.offBits.value_or(static_cast<std::uint32_t>(f.size())));
    f.insert(f.end(), s.pixels.begin(), s.pixels.end());
    put32(f, 2, static_cast<std::uint32_t>(f.size()));
    return f;
}

/// A valid 4 x 2 24-bit file with distinct pixels.
inline BmpFields rgb24Fields()
{
    BmpFields s;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            s.pixels.push_back(static_cast<std::uint8_t>(10 + x));
            s.pixels.push_back(static_cast<std::uint8_t>(20 + y));
            s.pixels.push_back(static_cast<std::uint8_t>(30 + x + y));
        }
    return s;
}

/// A valid 4 x 2 8-bit file with a 4-colour palette.
inline BmpFields pal8Fields()
{
    BmpFields s;
    s.bits = 8;
    s.clrUsed = 4;
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    s.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    return s;
}

/// A valid 4 x 2 RLE8 file.
inline BmpFields rle8Fields()
{
    BmpFields s = pal8Fields();
    s.compression = 1;
    // row 0 (bottom): four of index 1; end of line; row 1: absolute run 2, 3, 0, 1; end of bitmap
    s.pixels = {4, 1, 0, 0, 0, 4, 2, 3, 0, 1, 0, 1};
    return s;
}

} // namespace vq::imaging::testing
