#include "imaging/reference.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace vq::imaging {

PixelSpan spanOf(TfcBitmap &store)
{
    if (store.isBlank())
        return {};
    return {store.writablePixels(), store.width(), store.height(), store.rowBytes()};
}

namespace detail {

std::int64_t nearestSaturated(long double v)
{
    constexpr long double kLimit = 4611686018427387904.0L; // 2^62
    if (std::isnan(v))
        return 0;
    if (v >= kLimit)
        return std::int64_t{1} << 62;
    if (v <= -kLimit)
        return -(std::int64_t{1} << 62);
    return static_cast<std::int64_t>(std::nearbyint(v));
}

ByteTable lightnessTable(std::int32_t L)
{
    // Past +-256 every entry is already 255 or 0.
    const std::int64_t l = std::clamp<std::int64_t>(L, -256, 256);
    ByteTable t{};
    for (std::int64_t i = 0; i < 256; ++i) {
        const std::int64_t v = l > 0 ? i + (((255 - i) * l) >> 8) : i - ((-l * i) >> 8);
        t[i] = static_cast<std::uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    }
    return t;
}

ByteTable contrastTable(std::int32_t C)
{
    ByteTable t{};
    for (std::int64_t i = 0; i < 256; ++i) {
        const std::int64_t d = (std::abs(128 - i) * std::int64_t{C}) / 256;
        const std::int64_t v = i <= 126 ? i - d : i + d;
        t[i] = static_cast<std::uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    }
    return t;
}

ByteTable offsetTable(std::int64_t offset)
{
    ByteTable t{};
    for (std::int64_t i = 0; i < 256; ++i) {
        const std::int64_t v = i + offset;
        t[i] = static_cast<std::uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    }
    return t;
}

} // namespace detail

namespace {

using Table = std::array<std::uint8_t, 256>;

std::uint8_t clamp8(std::int64_t v)
{
    return static_cast<std::uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
}

std::int64_t clampTo(std::int64_t v, std::int64_t hi)
{
    return v > hi ? hi : (v < 0 ? 0 : v);
}

bool equals(const std::uint8_t *px, const Pixel &p)
{
    return px[0] == p.b && px[1] == p.g && px[2] == p.r;
}

void applyTable(PixelSpan p, const Table &t)
{
    for (std::int32_t y = 0; y < p.height; ++y) {
        std::uint8_t *row = p.row(y);
        for (std::int64_t i = 0; i < 3 * std::int64_t{p.width}; ++i)
            row[i] = t[row[i]];
    }
}

// d[i] = i div 3 over 0 .. 257, the gray of GrayScale and Saturation.
const std::array<std::uint8_t, 258> &thirds()
{
    static const auto table = [] {
        std::array<std::uint8_t, 258> d{};
        for (int i = 0; i < 258; ++i)
            d[i] = static_cast<std::uint8_t>(i / 3);
        return d;
    }();
    return table;
}

} // namespace

namespace reference {

void grayScale(PixelSpan p)
{
    if (p.empty())
        return;
    const auto &d = thirds();
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x) {
            std::uint8_t *px = p.at(x, y);
            const std::uint8_t g = static_cast<std::uint8_t>(d[px[0]] + d[px[1]] + d[px[2]]);
            px[0] = px[1] = px[2] = g;
        }
}

void lightness(PixelSpan p, std::int32_t L)
{
    if (p.empty())
        return;
    applyTable(p, detail::lightnessTable(L));
}

void saturation(PixelSpan p, std::int32_t S)
{
    if (p.empty())
        return;
    // The 16-bit table entries hold (i * S) shr 8 exactly only within this range.
    const std::int64_t s = std::clamp<std::int64_t>(S, 0, 65792);
    std::array<std::uint16_t, 256> m{};
    for (std::int64_t i = 0; i < 256; ++i)
        m[i] = static_cast<std::uint16_t>((i * s) >> 8);
    const auto &d = thirds();
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x) {
            std::uint8_t *px = p.at(x, y);
            const int g = d[px[0]] + d[px[1]] + d[px[2]];
            for (int k = 0; k < 3; ++k)
                px[k] = clamp8(std::int64_t{g} + m[px[k]] - m[g]);
        }
}

void contrast(PixelSpan p, std::int32_t C)
{
    if (p.empty())
        return;
    applyTable(p, detail::contrastTable(C));
}

void applyColor(PixelSpan p, std::int32_t red, std::int32_t green, std::int32_t blue,
                const Pixel *key)
{
    if (p.empty())
        return;
    const Table t[3] = {detail::offsetTable(std::int64_t{blue} - 192),
                        detail::offsetTable(std::int64_t{green} - 192),
                        detail::offsetTable(std::int64_t{red} - 192)};
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x) {
            std::uint8_t *px = p.at(x, y);
            if (key && equals(px, *key))
                continue;
            for (int k = 0; k < 3; ++k)
                px[k] = t[k][px[k]];
        }
}

void tint(PixelSpan p, std::int32_t red, std::int32_t green, std::int32_t blue)
{
    if (p.empty())
        return;
    const Table t[3] = {detail::offsetTable(blue), detail::offsetTable(green),
                        detail::offsetTable(red)};
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x) {
            std::uint8_t *px = p.at(x, y);
            for (int k = 0; k < 3; ++k)
                px[k] = t[k][px[k]];
        }
}

void invert(PixelSpan p)
{
    if (p.empty())
        return;
    for (std::int32_t y = 0; y < p.height; ++y) {
        std::uint8_t *row = p.row(y);
        for (std::int64_t i = 0; i < 3 * std::int64_t{p.width}; ++i)
            row[i] = static_cast<std::uint8_t>(255 - row[i]);
    }
}

void makeMask(PixelSpan p, Pixel key)
{
    if (p.empty())
        return;
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x) {
            std::uint8_t *px = p.at(x, y);
            const std::uint8_t v = equals(px, key) ? 0 : 255;
            px[0] = px[1] = px[2] = v;
        }
}

void replaceColor(PixelSpan p, Pixel from, Pixel to)
{
    if (p.empty())
        return;
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x) {
            std::uint8_t *px = p.at(x, y);
            if (equals(px, from)) {
                px[0] = to.b;
                px[1] = to.g;
                px[2] = to.r;
            }
        }
}

void alphaBlend(PixelSpan p, PixelSpan blend, std::uint8_t amount, const Pixel *key)
{
    if (p.empty() || blend.width != p.width || blend.height != p.height)
        return;
    // step[255 + (b - c)] = floor(amount * (b - c) / 256); >> floors negative values.
    std::array<std::int16_t, 511> step{};
    for (int diff = -255; diff <= 255; ++diff)
        step[255 + diff] = static_cast<std::int16_t>((int{amount} * diff) >> 8);
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x) {
            std::uint8_t *px = p.at(x, y);
            const std::uint8_t *bx = blend.at(x, y);
            if (key && equals(bx, *key))
                continue;
            for (int k = 0; k < 3; ++k)
                px[k] = static_cast<std::uint8_t>(px[k] + step[255 + bx[k] - px[k]]);
        }
}

bool blurPass(PixelSpan p, std::int32_t r)
{
    if (p.empty())
        return false;
    const std::int64_t W = p.width, H = p.height;
    bool changed = false;
    for (std::int64_t y = 0; y < H; ++y) {
        const std::int64_t ya = clampTo(y + r, H - 1), yb = clampTo(y - r, H - 1);
        for (std::int64_t x = 0; x < W; ++x) {
            const std::int64_t xa = clampTo(x + r, W - 1), xb = clampTo(x - r, W - 1);
            const std::uint8_t *s0 = p.at(xa, ya), *s1 = p.at(xa, yb), *s2 = p.at(xb, ya),
                               *s3 = p.at(xb, yb);
            std::uint8_t *px = p.at(x, y);
            for (int k = 0; k < 3; ++k) {
                const auto v = static_cast<std::uint8_t>((s0[k] + s1[k] + s2[k] + s3[k]) >> 2);
                changed = changed || v != px[k];
                px[k] = v;
            }
        }
    }
    return changed;
}

void gaussianBlur(PixelSpan p, std::int32_t n)
{
    detail::gaussianPasses(p, n, [](PixelSpan s, std::int32_t r) { return blurPass(s, r); });
}

void sharpen(PixelSpan p, std::int32_t r)
{
    if (p.empty())
        return;
    const std::int64_t W = p.width, H = p.height;
    for (std::int64_t y = 0; y < H; ++y) {
        const std::int64_t rows[3] = {clampTo(y - r, H - 1), y, clampTo(y + r, H - 1)};
        for (std::int64_t x = 0; x < W; ++x) {
            const std::int64_t cols[3] = {clampTo(x - r, W - 1), x, clampTo(x + r, W - 1)};
            std::uint8_t *centre = p.at(x, y);
            int sum[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    if (i == 1 && j == 1)
                        continue;
                    const std::uint8_t *s = p.at(cols[j], rows[i]);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += s[k];
                }
            for (int k = 0; k < 3; ++k)
                centre[k] = clamp8((256 * centre[k] - 16 * sum[k]) / 128);
        }
    }
}

void sponge(PixelSpan p, std::int32_t n, RandomSource &random)
{
    if (p.empty())
        return;
    const std::int64_t W = p.width, H = p.height;
    if (n <= 1) {
        // k is always 0: every pixel copies itself.
        random.skip(static_cast<std::uint64_t>(3 * W * H));
        return;
    }
    for (std::int64_t y = 0; y < H; ++y)
        for (std::int64_t x = 0; x < W; ++x) {
            const std::uint32_t k = random.random(static_cast<std::uint32_t>(n));
            const std::uint32_t dx = random.random(2 * k);
            const std::uint32_t dy = random.random(2 * k);
            const std::int64_t xs = clampTo(x + k - std::int64_t{dx}, W - 1);
            const std::int64_t ys = clampTo(y + k - std::int64_t{dy}, H - 1);
            std::memmove(p.at(x, y), p.at(xs, ys), 3);
        }
}

void emboss(PixelSpan p)
{
    if (p.empty())
        return;
    const std::int64_t W = p.width, H = p.height;
    // The last two rows all use one neighbour as it was before the pass: (1, H - 1), clamped
    // inside narrow pictures.
    std::uint8_t last[3];
    std::memcpy(last, p.at(std::min<std::int64_t>(1, W - 1), H - 1), 3);
    for (std::int64_t y = 0; y < H; ++y)
        for (std::int64_t x = 0; x < W; ++x) {
            const std::uint8_t *n = y <= H - 3 ? p.at(std::min(x + 1, W - 1), y + 1) : last;
            std::uint8_t *px = p.at(x, y);
            for (int k = 0; k < 3; ++k)
                px[k] = static_cast<std::uint8_t>(((255 - n[k]) + px[k]) >> 1);
        }
}

void flip(PixelSpan p, bool horizontal)
{
    if (p.empty())
        return;
    const std::int64_t W = p.width, H = p.height;
    if (horizontal) {
        for (std::int64_t y = 0; y < H; ++y)
            for (std::int64_t c = 0; c <= (W - 1) / 2; ++c) {
                std::uint8_t *a = p.at(c, y), *b = p.at(W - 1 - c, y);
                for (int k = 0; k < 3; ++k)
                    std::swap(a[k], b[k]);
            }
        return;
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(3 * W));
    for (std::int64_t r = 0; r <= (H - 1) / 2; ++r) {
        std::uint8_t *a = p.row(r), *b = p.row(H - 1 - r);
        std::memcpy(buffer.data(), a, buffer.size());
        std::memmove(a, b, buffer.size());
        std::memcpy(b, buffer.data(), buffer.size());
    }
}

namespace {

// Folds a row or column index into 0 .. size - 1 the way Wave's wrap does: -1 becomes size - 2,
// and indices past the end use `mod` (size - 1 for the start row, size for columns).
std::int64_t foldNegative(std::int64_t v, std::int64_t size)
{
    return (size - 1) - ((-v) % size);
}

void copyBack(PixelSpan p, const std::vector<std::uint8_t> &temp)
{
    const std::int64_t rowLength = 3 * std::int64_t{p.width};
    for (std::int32_t y = 0; y < p.height; ++y)
        std::memcpy(p.row(y), temp.data() + y * rowLength, static_cast<std::size_t>(rowLength));
}

} // namespace

void wave(PixelSpan p, long double xDiv, long double yDiv, long double ratio, bool wrap)
{
    if (p.empty() || xDiv == 0 || yDiv == 0)
        return;
    const std::int64_t W = p.width, H = p.height, rowLength = 3 * W;
    std::vector<std::uint8_t> temp(static_cast<std::size_t>(rowLength * H), 255);
    std::vector<std::int64_t> shift(static_cast<std::size_t>(H));
    for (std::int64_t j = 0; j < H; ++j)
        shift[j] = detail::nearestSaturated(ratio * std::sin(static_cast<long double>(j) / yDiv));
    for (std::int64_t d = 0; d < W; ++d) {
        std::int64_t f =
            detail::nearestSaturated(ratio * std::sin(static_cast<long double>(d) / xDiv));
        if (wrap) {
            if (f < 0)
                f = foldNegative(f, H);
            else if (f >= H)
                f = H == 1 ? 0 : f % (H - 1); // a single row has nowhere else to start
        }
        for (std::int64_t j = 0; j < H; ++j) {
            std::int64_t sy = f + j;
            std::int64_t sx = shift[j] + d;
            if (wrap) {
                if (sy >= H)
                    sy -= H;
                if (sx < 0)
                    sx = foldNegative(sx, W);
                else if (sx >= W)
                    sx %= W;
            } else if (sy < 0 || sy >= H || sx < 0 || sx >= W) {
                continue;
            }
            std::memcpy(temp.data() + j * rowLength + 3 * d, p.at(sx, sy), 3);
        }
    }
    copyBack(p, temp);
}

void rotate(PixelSpan p, Point centre, long double angle)
{
    if (p.empty())
        return;
    const std::int64_t W = p.width, H = p.height, rowLength = 3 * W;
    const std::int64_t cx = centre.x < 0 ? W / 2 : centre.x;
    const std::int64_t cy = centre.y < 0 ? H / 2 : centre.y;
    std::vector<std::uint8_t> temp(static_cast<std::size_t>(rowLength * H));
    for (std::int64_t i = 0; i < rowLength * H; i += 3)
        std::memcpy(temp.data() + i, p.data, 3);
    const long double theta = -angle * std::numbers::pi_v<long double> / 180;
    const long double s = std::sin(theta), c = std::cos(theta);
    for (std::int64_t y = 0; y < H; ++y) {
        const auto dy = static_cast<long double>(2 * (y - cy) + 1);
        for (std::int64_t x = 0; x < W; ++x) {
            const auto dx = static_cast<long double>(2 * (x - cx) + 1);
            const std::int64_t sx = (detail::nearestSaturated(dx * c - dy * s) - 1) / 2 + cx;
            const std::int64_t sy = (detail::nearestSaturated(dx * s + dy * c) - 1) / 2 + cy;
            if (sx >= 0 && sx < W && sy >= 0 && sy < H)
                std::memcpy(temp.data() + y * rowLength + 3 * x, p.at(sx, sy), 3);
        }
    }
    copyBack(p, temp);
}

} // namespace reference
} // namespace vq::imaging
