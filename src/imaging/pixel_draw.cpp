// Drawing between stores: plain, masked, nearest and bilinear stretches, tiles, fitting rectangles.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/pixel_store.h"

namespace vq::imaging {

namespace {

// The part of the destination rectangle [left, left + len) that lies on a canvas side of `size`,
// as offsets into the rectangle.
struct Span1 {
    std::int64_t begin = 0, end = 0;
    bool empty() const { return begin >= end; }
};

Span1 visible(std::int64_t left, std::int64_t len, std::int64_t size)
{
    Span1 s{std::max<std::int64_t>(0, -left), std::min<std::int64_t>(len, size - left)};
    if (s.end < s.begin)
        s.end = s.begin;
    return s;
}

inline bool isKey(const std::uint8_t *p, Pixel key)
{
    return p[0] == key.b && p[1] == key.g && p[2] == key.r;
}

inline void put(std::uint8_t *d, const std::uint8_t *s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

// Nearest stretch onto r; with `masked`, pixels equal to the stretched picture's top-left pixel
// (always the source's top-left pixel) keep the canvas.
void nearestOnto(const TfcBitmap &src, TfcBitmap &canvas, Rect r, bool masked)
{
    const std::int64_t dw = r.width(), dh = r.height();
    if (dw <= 0 || dh <= 0 || src.isBlank() || canvas.isBlank())
        return;
    const Span1 xs = visible(r.left, dw, canvas.width());
    const Span1 ys = visible(r.top, dh, canvas.height());
    if (xs.empty() || ys.empty())
        return;
    const std::int64_t sw = src.width(), sh = src.height();
    std::vector<std::int32_t> column(static_cast<std::size_t>(xs.end - xs.begin));
    for (std::int64_t dx = xs.begin; dx < xs.end; ++dx)
        column[static_cast<std::size_t>(dx - xs.begin)] = static_cast<std::int32_t>(dx * sw / dw);
    const Pixel key = src.pixel(0, 0);
    for (std::int64_t dy = ys.begin; dy < ys.end; ++dy) {
        const std::uint8_t *s = src.row(static_cast<std::int32_t>(dy * sh / dh));
        std::uint8_t *d = canvas.writableRow(static_cast<std::int32_t>(r.top + dy)) +
                          3 * (r.left + xs.begin);
        for (std::int32_t sx : column) {
            const std::uint8_t *p = s + 3 * std::int64_t{sx};
            if (!masked || !isKey(p, key))
                put(d, p);
            d += 3;
        }
    }
}

// The bilinear resample of the whole source over r, written where r meets the canvas. Every
// destination pixel depends only on its own position (x = j * xstep, y = i * ystep), so the
// clipped part is computed directly.
void bilinearOnto(const TfcBitmap &src, TfcBitmap &canvas, Rect r, bool masked)
{
    const std::int64_t dw = r.width(), dh = r.height();
    if (dw <= 0 || dh <= 0 || src.isBlank() || canvas.isBlank())
        return;
    const Span1 xs = visible(r.left, dw, canvas.width());
    const Span1 ys = visible(r.top, dh, canvas.height());
    if (xs.empty() || ys.empty())
        return;
    const std::int64_t sw = src.width(), sh = src.height();
    const std::int64_t xstep = ((sw - 1) * 32768) / dw;
    const std::int64_t ystep = ((sh - 1) * 32768) / dh;
    const Pixel key = src.pixel(0, 0);
    // Per-column source offsets and fractions, the same for every row.
    const std::size_t cols = static_cast<std::size_t>(xs.end - xs.begin);
    std::vector<std::int32_t> off0(cols), off1(cols), frac(cols);
    for (std::size_t k = 0; k < cols; ++k) {
        const std::int64_t x = (xs.begin + static_cast<std::int64_t>(k)) * xstep;
        const std::int64_t c = x >> 15;
        off0[k] = static_cast<std::int32_t>(3 * c);
        off1[k] = static_cast<std::int32_t>(3 * std::min(c + 1, sw - 1)); // a 1-wide source reads itself
        frac[k] = static_cast<std::int32_t>(x & 0x7FFF);
    }
    for (std::int64_t i = ys.begin; i < ys.end; ++i) {
        const std::int64_t y = i * ystep;
        const std::int64_t rowIndex = y >> 15;
        const std::uint8_t *row0 = src.row(static_cast<std::int32_t>(rowIndex));
        const std::uint8_t *row1 = src.row(static_cast<std::int32_t>(std::min(rowIndex + 1, sh - 1)));
        const std::int32_t fy = static_cast<std::int32_t>(y & 0x7FFF);
        const std::int32_t wy0 = 0x8000 - fy, wy1 = fy;
        std::uint8_t *d = canvas.writableRow(static_cast<std::int32_t>(r.top + i)) +
                          3 * (r.left + xs.begin);
        for (std::size_t k = 0; k < cols; ++k, d += 3) {
            // The four weights sum to 0x8000, so every sum stays below 2^23.
            const std::int32_t fx = frac[k];
            const std::int32_t a1 = (fx * wy0) >> 15, a0 = wy0 - a1;
            const std::int32_t b1 = (fx * wy1) >> 15, b0 = wy1 - b1;
            const std::uint8_t *p0 = row0 + off0[k], *p1 = row0 + off1[k];
            const std::uint8_t *q0 = row1 + off0[k], *q1 = row1 + off1[k];
            std::uint8_t out[3];
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = static_cast<std::uint8_t>((p0[ch] * a0 + p1[ch] * a1 + q0[ch] * b0 + q1[ch] * b1) >> 15);
            if (!masked || !isKey(out, key))
                put(d, out);
        }
    }
}

} // namespace

void blit(const TfcBitmap &src, TfcBitmap &canvas, std::int32_t x, std::int32_t y)
{
    if (src.isBlank() || canvas.isBlank())
        return;
    const Span1 xs = visible(x, src.width(), canvas.width());
    const Span1 ys = visible(y, src.height(), canvas.height());
    if (xs.empty() || ys.empty())
        return;
    const std::size_t bytes = static_cast<std::size_t>(3 * (xs.end - xs.begin));
    for (std::int64_t sy = ys.begin; sy < ys.end; ++sy)
        std::memmove(canvas.writableRow(static_cast<std::int32_t>(y + sy)) + 3 * (x + xs.begin),
                     src.row(static_cast<std::int32_t>(sy)) + 3 * xs.begin, bytes);
}

void drawMasked(const TfcBitmap &src, TfcBitmap &canvas, std::int32_t x, std::int32_t y)
{
    if (src.isBlank() || canvas.isBlank())
        return;
    const std::vector<std::uint8_t> &mask = src.mask();
    const Span1 xs = visible(x, src.width(), canvas.width());
    const Span1 ys = visible(y, src.height(), canvas.height());
    if (xs.empty() || ys.empty())
        return;
    for (std::int64_t sy = ys.begin; sy < ys.end; ++sy) {
        const std::uint8_t *s = src.row(static_cast<std::int32_t>(sy)) + 3 * xs.begin;
        const std::uint8_t *m = mask.data() + sy * src.width() + xs.begin;
        std::uint8_t *d = canvas.writableRow(static_cast<std::int32_t>(y + sy)) + 3 * (x + xs.begin);
        for (std::int64_t sx = xs.begin; sx < xs.end; ++sx, s += 3, d += 3, ++m)
            if (*m)
                put(d, s);
    }
}

void stretchNearest(const TfcBitmap &src, TfcBitmap &canvas, Rect r)
{
    nearestOnto(src, canvas, r, false);
}

void stretchBilinear(const TfcBitmap &src, TfcBitmap &dst)
{
    bilinearOnto(src, dst, Rect{0, 0, dst.width(), dst.height()}, false);
}

void drawStretched(const TfcBitmap &src, TfcBitmap &canvas, Rect r, bool smooth, bool masked)
{
    if (smooth)
        bilinearOnto(src, canvas, r, masked);
    else
        nearestOnto(src, canvas, r, masked);
}

void drawInto(const TfcBitmap &src, TfcBitmap &canvas, Rect r, bool allowMask)
{
    if (src.isBlank() || canvas.isBlank() || r.width() <= 0 || r.height() <= 0)
        return;
    const bool masked = allowMask && src.transparent;
    if (r.width() == src.width() && r.height() == src.height()) {
        if (masked)
            drawMasked(src, canvas, r.left, r.top);
        else
            blit(src, canvas, r.left, r.top);
    } else if (src.smoothStretching) {
        bilinearOnto(src, canvas, r, masked);
    } else {
        nearestOnto(src, canvas, r, masked);
    }
}

void drawTiled(const TfcBitmap &src, TfcBitmap &canvas, Rect r)
{
    if (src.isBlank() || canvas.isBlank())
        return;
    const std::int64_t pw = src.width(), ph = src.height();
    const Rect own{0, 0, src.width(), src.height()};
    // Tiles start at multiples of the picture's size and are placed at (x - left, y - top); only
    // those that reach the canvas are drawn.
    const std::int64_t x0 = r.left > 0 ? (r.left / pw) * pw : 0;
    const std::int64_t y0 = r.top > 0 ? (r.top / ph) * ph : 0;
    for (std::int64_t y = y0; y < r.bottom && y - r.top < canvas.height(); y += ph)
        for (std::int64_t x = x0; x < r.right && x - r.left < canvas.width(); x += pw) {
            Rect at = own;
            at.left = static_cast<std::int32_t>(x - r.left);
            at.top = static_cast<std::int32_t>(y - r.top);
            at.right = at.left + src.width();
            at.bottom = at.top + src.height();
            drawInto(src, canvas, at);
        }
}

Rect proportionalRect(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h, bool centred)
{
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return Rect{};
    std::int64_t len;
    if (std::int64_t{h} * W >= std::int64_t{w} * H) { // the picture is relatively taller: full height
        len = std::int64_t{w} * H / h;
        const std::int32_t left = centred ? static_cast<std::int32_t>((W - len) / 2) : 0;
        return Rect{left, 0, left + static_cast<std::int32_t>(len), H};
    }
    len = std::int64_t{h} * W / w;
    const std::int32_t top = centred ? static_cast<std::int32_t>((H - len) / 2) : 0;
    return Rect{0, top, W, top + static_cast<std::int32_t>(len)};
}

} // namespace vq::imaging
