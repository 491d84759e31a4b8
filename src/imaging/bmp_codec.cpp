#include "imaging/bmp_codec.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>

namespace vq::imaging {

namespace {

void put16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> writeBmpRows(const std::uint8_t *topDownRows, std::int32_t width,
                                       std::int32_t height, std::ptrdiff_t stride)
{
    if (width <= 0 || height <= 0 || !topDownRows || !TfcBitmap::sizeAllowed(width, height))
        width = height = 0;
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(TfcBitmap::rowBytesFor(width));
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(imageBytes), 0);
    std::uint8_t *h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<std::uint32_t>(file.size()));
    put32(h + 10, 54);
    put32(h + 14, 40);
    put32(h + 18, static_cast<std::uint32_t>(width));
    put32(h + 22, static_cast<std::uint32_t>(height));
    put16(h + 26, 1);
    put16(h + 28, 24);
    put32(h + 34, imageBytes);
    put32(h + 38, 2835); // 72 dpi
    put32(h + 42, 2835);
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(h + 54 + static_cast<std::size_t>(height - 1 - y) * rowBytes,
                    topDownRows + y * stride, static_cast<std::size_t>(width) * 3);
    return file;
}

std::vector<std::uint8_t> writeBmp(const TfcBitmap &store)
{
    return writeBmpRows(store.pixels(), store.width(), store.height(), store.rowBytes());
}

// --- reading ---------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

[[noreturn]] void refuse(const char *why)
{
    throw InvalidImage(std::string("BMP file refused: ") + why);
}

std::uint32_t get32(std::span<const std::uint8_t> d, std::size_t at)
{
    return std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8 | std::uint32_t{d[at + 2]} << 16 |
           std::uint32_t{d[at + 3]} << 24;
}

std::uint16_t get16(std::span<const std::uint8_t> d, std::size_t at)
{
    return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
}

// One colour channel taken from a bit-field mask and scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    static Channel from(std::uint32_t mask)
    {
        Channel c;
        c.mask = mask;
        if (mask == 0)
            return c;
        while (!((mask >> c.shift) & 1))
            ++c.shift;
        c.max = mask >> c.shift;
        return c;
    }
    bool contiguous() const { return mask != 0 && ((max + 1) & max) == 0; }
    std::uint8_t of(std::uint32_t v) const
    {
        if (max == 0)
            return 0;
        const std::uint64_t x = (v & mask) >> shift;
        return static_cast<std::uint8_t>((x * 255 + max / 2) / max);
    }
};

struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0; // rows, always positive
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t headerSize = 0;
    std::size_t paletteAt = 0;
    int paletteEntry = 4; // bytes per palette entry: 3 in the old 12-byte header
    std::int64_t colours = 0;
    Channel red, green, blue;
};

Header parseHeader(std::span<const std::uint8_t> d, std::uint32_t offBits)
{
    Header h;
    h.headerSize = get32(d, 14);
    switch (h.headerSize) {
    case 12: case 40: case 52: case 56: case 108: case 124: break;
    default: refuse("unknown header size");
    }
    if (14 + std::uint64_t{h.headerSize} > d.size())
        refuse("header past the end of the file");
    int planes;
    std::uint32_t clrUsed = 0;
    if (h.headerSize == 12) {
        h.width = get16(d, 18);
        h.height = get16(d, 20);
        planes = get16(d, 22);
        h.bits = get16(d, 24);
        h.paletteEntry = 3;
    } else {
        h.width = static_cast<std::int32_t>(get32(d, 18));
        const std::int32_t height = static_cast<std::int32_t>(get32(d, 22));
        if (height == INT32_MIN)
            refuse("bad height");
        h.topDown = height < 0;
        h.height = height < 0 ? -std::int64_t{height} : height;
        planes = get16(d, 26);
        h.bits = get16(d, 28);
        h.compression = get32(d, 30);
        clrUsed = get32(d, 46);
    }
    if (h.width <= 0)
        refuse("bad width");
    if (h.height == 0)
        refuse("bad height");
    if (planes != 1)
        refuse("bad plane count");
    switch (h.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: refuse("bad bit count");
    }
    if (!TfcBitmap::sizeAllowed(h.width, h.height))
        refuse("picture too large");

    std::size_t afterHeader = 14 + h.headerSize;
    switch (h.compression) {
    case kBiRgb:
        if (h.bits == 16) {
            h.red = Channel::from(0x7C00);
            h.green = Channel::from(0x03E0);
            h.blue = Channel::from(0x001F);
        } else if (h.bits == 32) {
            h.red = Channel::from(0xFF0000);
            h.green = Channel::from(0xFF00);
            h.blue = Channel::from(0xFF);
        }
        break;
    case kBiBitfields: {
        if (h.bits != 16 && h.bits != 32)
            refuse("bit fields need 16 or 32 bits");
        std::size_t masksAt = 14 + 40;
        if (h.headerSize == 40) {
            if (afterHeader + 12 > d.size())
                refuse("bit fields past the end of the file");
            afterHeader += 12;
        }
        const Channel r = Channel::from(get32(d, masksAt)), g = Channel::from(get32(d, masksAt + 4)),
                      b = Channel::from(get32(d, masksAt + 8));
        const std::uint64_t limit = h.bits == 16 ? 0xFFFF : 0xFFFFFFFF;
        for (const Channel *c : {&r, &g, &b})
            if (!c->contiguous() || c->mask > limit)
                refuse("bad bit field mask");
        h.red = r;
        h.green = g;
        h.blue = b;
        break;
    }
    case kBiRle8:
    case kBiRle4:
        if ((h.compression == kBiRle8 && h.bits != 8) || (h.compression == kBiRle4 && h.bits != 4))
            refuse("run-length coding needs 8 or 4 bits");
        if (h.topDown)
            refuse("top-down run-length picture");
        break;
    default:
        refuse("unsupported compression");
    }

    if (h.bits <= 8) {
        const std::int64_t most = std::int64_t{1} << h.bits;
        h.colours = clrUsed == 0 ? most : clrUsed;
        if (h.colours > most || h.colours > 256)
            refuse("too many palette colours");
    } else {
        h.colours = clrUsed; // an optional palette that the pixels do not use
        if (h.colours > 256)
            refuse("too many palette colours");
    }
    h.paletteAt = afterHeader;
    if (h.headerSize == 12 && h.bits <= 8) {
        // The old header has no colour count; the palette is whatever lies before the pixels.
        const std::int64_t room = (std::int64_t{offBits} - std::int64_t(afterHeader)) / 3;
        h.colours = std::clamp<std::int64_t>(room, 0, std::int64_t{1} << h.bits);
    }
    if (std::uint64_t(h.paletteAt) + std::uint64_t(h.colours) * h.paletteEntry > d.size())
        refuse("palette past the end of the file");
    return h;
}

using Palette = std::array<Pixel, 256>;

void decodeUncompressed(std::span<const std::uint8_t> d, std::size_t offBits, const Header &h,
                        const Palette &palette, TfcBitmap &out)
{
    const std::int64_t stride = ((h.width * h.bits + 31) / 32) * 4;
    if (std::int64_t(d.size()) - std::int64_t(offBits) < stride * h.height)
        refuse("pixel data past the end of the file");
    const std::int64_t w = h.width;
    for (std::int64_t row = 0; row < h.height; ++row) {
        const std::uint8_t *s = d.data() + offBits + row * stride;
        const std::int32_t y = static_cast<std::int32_t>(h.topDown ? row : h.height - 1 - row);
        std::uint8_t *o = out.writableRow(y);
        for (std::int64_t x = 0; x < w; ++x, o += 3) {
            Pixel p;
            switch (h.bits) {
            case 1: p = palette[(s[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: p = palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: p = palette[s[x]]; break;
            case 16: {
                const std::uint32_t v = std::uint32_t{s[2 * x]} | std::uint32_t{s[2 * x + 1]} << 8;
                p = Pixel{h.blue.of(v), h.green.of(v), h.red.of(v)};
                break;
            }
            case 24: p = Pixel{s[3 * x], s[3 * x + 1], s[3 * x + 2]}; break;
            default: {
                const std::uint8_t *q = s + 4 * x;
                const std::uint32_t v = std::uint32_t{q[0]} | std::uint32_t{q[1]} << 8 |
                                        std::uint32_t{q[2]} << 16 | std::uint32_t{q[3]} << 24;
                p = Pixel{h.blue.of(v), h.green.of(v), h.red.of(v)};
            }
            }
            o[0] = p.b;
            o[1] = p.g;
            o[2] = p.r;
        }
    }
}

// Run-length coded rows, bottom-up. Pixels the codes skip stay black.
void decodeRle(std::span<const std::uint8_t> d, std::size_t offBits, const Header &h,
               const Palette &palette, TfcBitmap &out)
{
    const bool four = h.compression == kBiRle4;
    const std::int64_t w = h.width, rows = h.height;
    std::memset(out.writablePixels(), 0, static_cast<std::size_t>(out.imageBytes()));
    std::size_t at = offBits;
    std::int64_t x = 0, y = 0; // y counts from the bottom row
    auto need = [&](std::size_t n) {
        if (d.size() - at < n)
            refuse("run-length data ends early");
    };
    auto put = [&](std::uint8_t index) {
        if (x >= w || y >= rows)
            refuse("run-length run past the row");
        out.setPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(rows - 1 - y),
                     palette[index]);
        ++x;
    };
    for (;;) {
        need(2);
        const std::uint8_t count = d[at], value = d[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 0xF : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // delta
            need(2);
            x += d[at];
            y += d[at + 1];
            at += 2;
            if (x > w || y > rows || (y == rows && x > 0))
                refuse("run-length delta past the picture");
        } else { // absolute run of `value` pixels, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            need(bytes + (bytes & 1));
            for (int i = 0; i < value; ++i)
                put(four ? ((i & 1) ? d[at + i / 2] & 0xF : d[at + i / 2] >> 4) : d[at + i]);
            at += bytes + (bytes & 1);
        }
    }
}

PixelFormat formatOf(int bits, std::uint32_t compression, const Header &h)
{
    switch (bits) {
    case 1: return PixelFormat::Bits1;
    case 4: return PixelFormat::Bits4;
    case 8: return PixelFormat::Bits8;
    case 16: return compression == kBiBitfields && h.green.mask == 0x07E0 ? PixelFormat::Bits16
                                                                          : PixelFormat::Bits15;
    case 24: return PixelFormat::Bits24;
    default: return PixelFormat::Bits32;
    }
}

} // namespace

void readBmp(std::span<const std::uint8_t> data, TfcBitmap &out)
{
    if (data.size() < 26)
        refuse("file too short");
    if (data[0] != 'B' || data[1] != 'M')
        refuse("not a BMP file");
    const std::uint32_t offBits = get32(data, 10);
    if (offBits >= data.size())
        refuse("pixel offset past the end of the file");
    const Header h = parseHeader(data, offBits);
    if (offBits < 14 + h.headerSize)
        refuse("pixel offset inside the header");

    Palette palette{}; // indices past the palette read as black
    TfcBitmap decoded;
    for (std::int64_t i = 0; i < h.colours; ++i) {
        const std::uint8_t *e = data.data() + h.paletteAt + i * h.paletteEntry;
        palette[static_cast<std::size_t>(i)] = Pixel{e[0], e[1], e[2]};
        decoded.colorTable[4 * i] = e[0];
        decoded.colorTable[4 * i + 1] = e[1];
        decoded.colorTable[4 * i + 2] = e[2];
    }
    decoded.hadColorTable = h.colours > 0;
    decoded.pixelFormat = formatOf(h.bits, h.compression, h);
    decoded.deeperThanDisplay = displayDepth() < h.bits;
    decoded.resizeBlank(static_cast<std::int32_t>(h.width), static_cast<std::int32_t>(h.height));
    if (decoded.isBlank())
        refuse("out of memory for the picture");
    if (h.compression == kBiRle8 || h.compression == kBiRle4)
        decodeRle(data, offBits, h, palette, decoded);
    else
        decodeUncompressed(data, offBits, h, palette, decoded);
    out.adoptPixels(std::move(decoded));
}

} // namespace vq::imaging
