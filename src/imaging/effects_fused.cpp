#include "imaging/effects_fused.h"

#include <cstring>
#include <vector>

#include "imaging/effects_avx2.h"
#include "imaging/effects_fast.h"
#include "imaging/thread_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vq::imaging::fast {

namespace {

using detail::ByteTable;

ByteTable identityTable()
{
    ByteTable t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<std::uint8_t>(i);
    return t;
}

ByteTable compose(const ByteTable &second, const ByteTable &first)
{
    ByteTable t{};
    for (int i = 0; i < 256; ++i)
        t[i] = second[first[i]];
    return t;
}

using Tables3 = std::array<ByteTable, 3>; // blue, green, red

// The steps turned into tables: gray, then `front` (the same for every channel), the blend, then
// `back` (or `backKeyed` for pixels equal to the ApplyColor key), then Saturation.
struct PointPlan {
    bool gray = false;
    bool frontOn = false;
    std::int32_t lightness = 0;
    bool vectorFront = false; // front is Lightness alone, done by the vector form
    Tables3 front;
    bool vectorBack = false;  // back is ApplyColor's and Tint's offsets, done by the vector form
    std::int32_t firstOffsets[3] = {0, 0, 0}, secondOffsets[3] = {0, 0, 0};
    bool backOn = false;
    Tables3 back, backKeyed;
    const Pixel *applyKey = nullptr;
    const PixelSpan *blend = nullptr;
    std::uint8_t amount = 0;
    const Pixel *blendKey = nullptr;
    bool saturationOn = false;
    SaturationTables saturation{256};
};

PointPlan planOf(const PointSteps &s, bool vectors)
{
    PointPlan plan;
    plan.gray = s.grayScale;
    plan.lightness = s.lightness;
    const ByteTable light = s.lightness != 0 ? detail::lightnessTable(s.lightness) : identityTable();
    plan.frontOn = s.lightness != 0;
    plan.front = {light, light, light};
    const ByteTable none = identityTable();
    Tables3 apply = {none, none, none}, tint = {none, none, none};
    if (s.applyColor)
        apply = {detail::offsetTable(std::int64_t{s.applyBlue} - 192),
                 detail::offsetTable(std::int64_t{s.applyGreen} - 192),
                 detail::offsetTable(std::int64_t{s.applyRed} - 192)};
    if (s.tint)
        tint = {detail::offsetTable(s.tintBlue), detail::offsetTable(s.tintGreen),
                detail::offsetTable(s.tintRed)};
    plan.backOn = s.applyColor || s.tint;
    for (int k = 0; k < 3; ++k) {
        plan.back[k] = compose(tint[k], apply[k]);
        plan.backKeyed[k] = tint[k];
    }
    plan.applyKey = s.applyColor ? s.applyKey : nullptr;
    plan.blend = s.blend;
    plan.amount = s.blendAmount;
    plan.blendKey = s.blendKey;
    if (s.applyColor) {
        plan.firstOffsets[0] = s.applyBlue - 192;
        plan.firstOffsets[1] = s.applyGreen - 192;
        plan.firstOffsets[2] = s.applyRed - 192;
    }
    if (s.tint) {
        plan.secondOffsets[0] = s.tintBlue;
        plan.secondOffsets[1] = s.tintGreen;
        plan.secondOffsets[2] = s.tintRed;
    }
    plan.vectorFront = vectors;
    plan.vectorBack = vectors && !plan.applyKey;
    // Without vectors, and without a blend or a key between them, the front and back tables
    // are one table.
    if (!vectors && !plan.blend && !plan.applyKey && plan.backOn) {
        for (int k = 0; k < 3; ++k)
            plan.front[k] = compose(plan.back[k], plan.front[k]);
        plan.frontOn = true;
        plan.backOn = false;
    }
    plan.saturationOn = s.saturation != -1;
    if (plan.saturationOn)
        plan.saturation = SaturationTables(s.saturation);
    return plan;
}

// d[i] = i div 3, the gray of a pixel being d[b] + d[g] + d[r].
constexpr std::array<std::uint8_t, 256> kThird = [] {
    std::array<std::uint8_t, 256> d{};
    for (int i = 0; i < 256; ++i)
        d[i] = static_cast<std::uint8_t>(i / 3);
    return d;
}();

void grayRow(std::uint8_t *row, std::int64_t width, const Tables3 &t)
{
    for (std::int64_t i = 0; i < 3 * width; i += 3) {
        const std::uint8_t g = static_cast<std::uint8_t>(kThird[row[i]] + kThird[row[i + 1]] +
                                                         kThird[row[i + 2]]);
        row[i] = t[0][g];
        row[i + 1] = t[1][g];
        row[i + 2] = t[2][g];
    }
}

void tableRow(std::uint8_t *row, std::int64_t width, const Tables3 &t)
{
    for (std::int64_t i = 0; i < 3 * width; i += 3) {
        row[i] = t[0][row[i]];
        row[i + 1] = t[1][row[i + 1]];
        row[i + 2] = t[2][row[i + 2]];
    }
}

void keyedTableRow(std::uint8_t *row, std::int64_t width, const Tables3 &t, const Tables3 &keyed,
                   const Pixel &key)
{
    for (std::int64_t i = 0; i < 3 * width; i += 3) {
        const bool isKey = row[i] == key.b && row[i + 1] == key.g && row[i + 2] == key.r;
        const Tables3 &use = isKey ? keyed : t;
        row[i] = use[0][row[i]];
        row[i + 1] = use[1][row[i + 1]];
        row[i + 2] = use[2][row[i + 2]];
    }
}

// c + floor(A (b - c) / 256) == ((256 - A) c + A b) >> 8, at most 65280: 16-bit lanes.
void blendRow(std::uint8_t *row, const std::uint8_t *blend, std::int64_t width, std::uint8_t amount,
              const Pixel *key)
{
    const std::uint32_t a = amount, rest = 256 - a;
    if (key) {
        for (std::int64_t i = 0; i < 3 * width; i += 3) {
            if (blend[i] == key->b && blend[i + 1] == key->g && blend[i + 2] == key->r)
                continue;
            for (int k = 0; k < 3; ++k)
                row[i + k] = static_cast<std::uint8_t>((rest * row[i + k] + a * blend[i + k]) >> 8);
        }
        return;
    }
    std::int64_t i = 0;
    const std::int64_t n = 3 * width;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), va = _mm_set1_epi16(static_cast<short>(a)),
                  vr = _mm_set1_epi16(static_cast<short>(rest));
    for (; i + 16 <= n; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(blend + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), vr),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), va)), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), vr),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), va)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(row + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        row[i] = static_cast<std::uint8_t>((rest * row[i] + a * blend[i]) >> 8);
}

void pointRow(std::uint8_t *row, const std::uint8_t *blend, std::int64_t width, const PointPlan &plan)
{
    if (plan.gray || plan.frontOn) {
        const std::int64_t done =
            plan.vectorFront ? avx2::grayLightnessRow(row, width, plan.gray, plan.lightness) : 0;
        if (plan.gray)
            grayRow(row + 3 * done, width - done, plan.front);
        else
            tableRow(row + 3 * done, width - done, plan.front);
    }
    if (plan.blend)
        blendRow(row, blend, width, plan.amount, plan.blendKey);
    if (plan.backOn) {
        if (plan.applyKey) {
            keyedTableRow(row, width, plan.back, plan.backKeyed, *plan.applyKey);
        } else {
            const std::int64_t done =
                plan.vectorBack ? avx2::offsetsRow(row, width, plan.firstOffsets, plan.secondOffsets) : 0;
            tableRow(row + 3 * done, width - done, plan.back);
        }
    }
    if (plan.saturationOn)
        plan.saturation.row(row, width);
}

// Pixels in reverse order; `from` and `to` do not overlap.
void reversedRow(const std::uint8_t *from, std::uint8_t *to, std::int64_t width)
{
    const auto one = [&](std::int64_t x) {
        const std::uint8_t *s = from + 3 * (width - 1 - x);
        to[3 * x] = s[0];
        to[3 * x + 1] = s[1];
        to[3 * x + 2] = s[2];
    };
    one(0);
    for (std::int64_t x = avx2Enabled() ? avx2::reversePixels(from, to, width) : 1; x < width; ++x)
        one(x);
}

} // namespace

bool anyPointStep(const PointSteps &s)
{
    return s.grayScale || s.lightness != 0 || s.blend || s.applyColor || s.tint || s.saturation != -1;
}

void pointSteps(PixelSpan p, const PointSteps &steps, ThreadPool *pool)
{
    if (p.empty() || !anyPointStep(steps))
        return;
    if (steps.blend && (steps.blend->width != p.width || steps.blend->height != p.height))
        return;
    const PointPlan plan = planOf(steps, avx2Enabled());
    forRows(pool, p.height, p.width, [&](std::int64_t y0, std::int64_t y1) {
        for (std::int64_t y = y0; y < y1; ++y)
            pointRow(p.row(y), plan.blend ? plan.blend->row(y) : nullptr, p.width, plan);
    });
}

void invertContrast(PixelSpan p, bool invert, std::int32_t C, ThreadPool *pool)
{
    if (p.empty() || (!invert && C == 0))
        return;
    ByteTable t = C != 0 ? detail::contrastTable(C) : identityTable();
    if (invert) {
        ByteTable inverted{};
        for (int i = 0; i < 256; ++i)
            inverted[i] = static_cast<std::uint8_t>(255 - i);
        t = compose(t, inverted);
    }
    const bool vectors = avx2Enabled();
    forRows(pool, p.height, p.width, [&](std::int64_t y0, std::int64_t y1) {
        for (std::int64_t y = y0; y < y1; ++y) {
            std::uint8_t *row = p.row(y);
            const std::int64_t n = 3 * std::int64_t{p.width};
            for (std::int64_t i = vectors ? avx2::invertContrastBytes(row, n, invert, C) : 0; i < n; ++i)
                row[i] = t[row[i]];
        }
    });
}

void flip(PixelSpan p, bool horizontal, bool vertical, ThreadPool *pool)
{
    if (p.empty() || (!horizontal && !vertical))
        return;
    const std::int64_t W = p.width, H = p.height, n = 3 * W;
    // Row r trades places with row H - 1 - r (itself in the middle), reversed when horizontal.
    const std::int64_t pairs = vertical ? (H + 1) / 2 : H;
    forRows(pool, pairs, 2 * W, [&](std::int64_t r0, std::int64_t r1) {
        std::vector<std::uint8_t> a(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
        for (std::int64_t r = r0; r < r1; ++r) {
            std::uint8_t *top = p.row(r), *bottom = p.row(vertical ? H - 1 - r : r);
            if (!horizontal) {
                std::memcpy(a.data(), top, a.size());
                std::memcpy(top, bottom, a.size());
                std::memcpy(bottom, a.data(), a.size());
                continue;
            }
            std::memcpy(a.data(), top, a.size());
            if (top == bottom) {
                reversedRow(a.data(), top, W);
                continue;
            }
            std::memcpy(b.data(), bottom, b.size());
            reversedRow(b.data(), top, W);
            reversedRow(a.data(), bottom, W);
        }
    });
}

} // namespace vq::imaging::fast
