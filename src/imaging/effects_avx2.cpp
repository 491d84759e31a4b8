#include "imaging/effects_avx2.h"

#include <algorithm>
#include <array>
#include <atomic>

#if defined(__x86_64__)
#include <immintrin.h>
#define VQ_EFFECTS_AVX2 1
#endif

namespace vq::imaging::fast {

namespace {
std::atomic<bool> allowed{true};
} // namespace

void setAvx2Allowed(bool a) { allowed = a; }

bool avx2Enabled()
{
#if defined(VQ_EFFECTS_AVX2)
    static const bool present = __builtin_cpu_supports("avx2");
    return present && allowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

#if defined(VQ_EFFECTS_AVX2)

namespace {

using Mask = std::array<std::int8_t, 16>;

// Byte shuffle taking channel c of 16 pixels (48 bytes in three vectors) from vector k.
constexpr Mask planeMask(int k, int c)
{
    Mask m{};
    for (int j = 0; j < 16; ++j) {
        const int at = 3 * j + c - 16 * k;
        m[j] = static_cast<std::int8_t>(at >= 0 && at < 16 ? at : -1);
    }
    return m;
}

// Byte shuffle putting plane c back into output vector k.
constexpr Mask pixelMask(int k, int c)
{
    Mask m{};
    for (int j = 0; j < 16; ++j) {
        const int at = 16 * k + j;
        m[j] = static_cast<std::int8_t>(at % 3 == c ? at / 3 : -1);
    }
    return m;
}

template <Mask (*Make)(int, int)>
struct MaskTable {
    static constexpr std::array<Mask, 9> masks = [] {
        std::array<Mask, 9> all{};
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                all[3 * k + c] = Make(k, c);
        return all;
    }();
};

__attribute__((target("avx2"))) inline __m128i maskAt(const Mask &m)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(m.data()));
}

// Blue, green and red of 16 pixels from 48 bytes.
struct Planes {
    __m128i c[3];
};

__attribute__((target("avx2"))) inline Planes loadPlanes(const std::uint8_t *p)
{
    const auto &m = MaskTable<planeMask>::masks;
    const __m128i in[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32))};
    Planes out;
    for (int c = 0; c < 3; ++c)
        out.c[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in[0], maskAt(m[c])),
                                             _mm_shuffle_epi8(in[1], maskAt(m[3 + c]))),
                                _mm_shuffle_epi8(in[2], maskAt(m[6 + c])));
    return out;
}

__attribute__((target("avx2"))) inline void storePlanes(std::uint8_t *p, const Planes &planes)
{
    const auto &m = MaskTable<pixelMask>::masks;
    for (int k = 0; k < 3; ++k) {
        const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(planes.c[0], maskAt(m[3 * k])),
                                                    _mm_shuffle_epi8(planes.c[1], maskAt(m[3 * k + 1]))),
                                       _mm_shuffle_epi8(planes.c[2], maskAt(m[3 * k + 2])));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 16 * k), v);
    }
}

// 16 words (each at most 255) back to 16 bytes.
__attribute__((target("avx2"))) inline __m128i packWords(__m256i v)
{
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08));
}

// (i S) >> 8 from the two halves of S.
__attribute__((target("avx2"))) inline __m256i scaled(__m256i i, __m256i high, __m256i low)
{
    return _mm256_add_epi16(_mm256_mullo_epi16(i, high), _mm256_srli_epi16(_mm256_mullo_epi16(i, low), 8));
}

} // namespace

// Per channel c with gray g: clamp(g + m(c) - scaled(g, high, low)), m(i) = (i S) >> 8, in 16-bit lanes:
// i / 3 == (171 i) >> 9 for every byte, and m(i) == i (S >> 8) + ((i (S & 255)) >> 8) <= 65535
// for S <= 65792. One of g - scaled(g, high, low) and scaled(g, high, low) - g is 0, so adding the one and subtracting the
// other (both saturating) gives the clamp at 0 exactly.
__attribute__((target("avx2"))) std::int64_t avx2::saturationRow(std::uint8_t *row, std::int64_t width,
                                                                 std::int32_t S)
{
    const std::int32_t s = std::clamp<std::int32_t>(S, 0, 65792);
    const __m256i high = _mm256_set1_epi16(static_cast<short>(s >> 8));
    const __m256i low = _mm256_set1_epi16(static_cast<short>(s & 255));
    const __m256i third = _mm256_set1_epi16(171), top = _mm256_set1_epi16(255);
    std::int64_t x = 0;
    for (; x + 16 <= width; x += 16) {
        std::uint8_t *p = row + 3 * x;
        Planes planes = loadPlanes(p);
        __m256i c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = _mm256_cvtepu8_epi16(planes.c[k]);
        const __m256i g = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(c[0], third), 9),
                             _mm256_srli_epi16(_mm256_mullo_epi16(c[1], third), 9)),
            _mm256_srli_epi16(_mm256_mullo_epi16(c[2], third), 9));
        const __m256i mg = scaled(g, high, low);
        const __m256i up = _mm256_subs_epu16(g, mg), down = _mm256_subs_epu16(mg, g);
        for (int k = 0; k < 3; ++k)
            planes.c[k] = packWords(
                _mm256_min_epu16(_mm256_subs_epu16(_mm256_adds_epu16(scaled(c[k], high, low), up), down), top));
        storePlanes(p, planes);
    }
    return x;
}

// The same double products and round-to-even as the plain form, four lanes at a time.
__attribute__((target("avx2"))) std::int64_t avx2::rotateOffsets(
    std::int32_t *offsets, std::int64_t W, std::int64_t H, std::int64_t rowLength, std::int64_t y,
    std::int64_t cx, std::int64_t cy, double sd, double cd, double tieMargin)
{
    const double dy = static_cast<double>(2 * (y - cy) + 1);
    const __m256d dys = _mm256_set1_pd(dy * sd), dyc = _mm256_set1_pd(dy * cd);
    const __m256d vs = _mm256_set1_pd(sd), vc = _mm256_set1_pd(cd);
    const __m256d shift = _mm256_set1_pd(6755399441055744.0); // 1.5 * 2^52
    const __m256d signless = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    const __m256d near = _mm256_set1_pd(0.5 - tieMargin);
    const __m128i one = _mm_set1_epi32(1), centreX = _mm_set1_epi32(static_cast<int>(cx)),
                  centreY = _mm_set1_epi32(static_cast<int>(cy)), width = _mm_set1_epi32(static_cast<int>(W)),
                  height = _mm_set1_epi32(static_cast<int>(H)), minus = _mm_set1_epi32(-1),
                  row = _mm_set1_epi32(static_cast<int>(rowLength)), three = _mm_set1_epi32(3);
    const auto first = static_cast<double>(2 * (0 - cx) + 1);
    __m256d dx = _mm256_setr_pd(first, first + 2, first + 4, first + 6);
    const __m256d step = _mm256_set1_pd(8);
    std::int64_t x = 0;
    for (; x + 4 <= W; x += 4, dx = _mm256_add_pd(dx, step)) {
        const __m256d u = _mm256_sub_pd(_mm256_mul_pd(dx, vc), dys);
        const __m256d v = _mm256_add_pd(_mm256_mul_pd(dx, vs), dyc);
        const __m256d ru = _mm256_sub_pd(_mm256_add_pd(u, shift), shift);
        const __m256d rv = _mm256_sub_pd(_mm256_add_pd(v, shift), shift);
        const int ties = _mm256_movemask_pd(_mm256_or_pd(
            _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(u, ru), signless), near, _CMP_GT_OQ),
            _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(v, rv), signless), near, _CMP_GT_OQ)));
        // (r - 1) / 2 truncated toward zero, plus the centre.
        const __m128i au = _mm_sub_epi32(_mm256_cvttpd_epi32(ru), one);
        const __m128i av = _mm_sub_epi32(_mm256_cvttpd_epi32(rv), one);
        const __m128i sx = _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(au, _mm_srli_epi32(au, 31)), 1), centreX);
        const __m128i sy = _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(av, _mm_srli_epi32(av, 31)), 1), centreY);
        const __m128i inside = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(sx, minus), _mm_cmpgt_epi32(width, sx)),
                                             _mm_and_si128(_mm_cmpgt_epi32(sy, minus), _mm_cmpgt_epi32(height, sy)));
        const __m128i offset = _mm_add_epi32(_mm_mullo_epi32(sy, row), _mm_mullo_epi32(sx, three));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(offsets + x), _mm_blendv_epi8(minus, offset, inside));
        for (int j = 0; j < 4; ++j)
            if (ties & (1 << j))
                offsets[x + j] = -2;
    }
    return x;
}

namespace {

// a * c mod 2^64 for a constant c (`swapped` holding its high and low halves the other way
// round in each lane): lo(a) lo(c) in full, plus the two cross products (each only needed mod
// 2^32) in the high half.
__attribute__((target("avx2"))) inline __m256i mul64(__m256i a, __m256i cLow, __m256i swapped)
{
    const __m256i cross = _mm256_mullo_epi32(a, swapped); // lo(a) hi(c), hi(a) lo(c)
    const __m256i high = _mm256_set1_epi64x(static_cast<long long>(0xFFFFFFFF00000000ull));
    return _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(a, cLow), _mm256_slli_epi64(cross, 32)),
                            _mm256_and_si256(cross, high));
}

// CounterRandom's draw from its counter value z = seed + (t + 1) * golden.
__attribute__((target("avx2"))) inline __m256i mixed(__m256i z)
{
    const __m256i c1Low = _mm256_set1_epi64x(0x1CE4E5B9ll), c1Swapped = _mm256_set1_epi64x(0x1CE4E5B9BF58476Dll);
    const __m256i c2Low = _mm256_set1_epi64x(0x133111EBll), c2Swapped = _mm256_set1_epi64x(0x133111EB94D049BBll);
    z = mul64(_mm256_xor_si256(z, _mm256_srli_epi64(z, 30)), c1Low, c1Swapped);
    z = mul64(_mm256_xor_si256(z, _mm256_srli_epi64(z, 27)), c2Low, c2Swapped);
    z = _mm256_xor_si256(z, _mm256_srli_epi64(z, 31));
    return _mm256_srli_epi64(z, 32);
}

// random(m) = (draw * m) >> 32 per lane; m below 2^32.
__attribute__((target("avx2"))) inline __m256i scaledDraw(__m256i draw, __m256i m)
{
    return _mm256_srli_epi64(_mm256_mul_epu32(draw, m), 32);
}

// Signed 64-bit clamp to 0 .. hi.
__attribute__((target("avx2"))) inline __m256i clamp64(__m256i v, __m256i hi)
{
    const __m256i zero = _mm256_setzero_si256();
    v = _mm256_blendv_epi8(v, zero, _mm256_cmpgt_epi64(zero, v));
    return _mm256_blendv_epi8(v, hi, _mm256_cmpgt_epi64(v, hi));
}

// The same for 64-bit lanes whose values fit 32 bits: the high halves stay 0 throughout.
__attribute__((target("avx2"))) inline __m256i clamp32(__m256i v, __m256i hi)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), hi);
}

} // namespace

__attribute__((target("avx2"))) std::int64_t avx2::spongeOffsets(
    std::int64_t *offsets, std::uint64_t seed, std::uint64_t t0, std::uint32_t n, std::int64_t y,
    std::int64_t W, std::int64_t H, std::int64_t stride)
{
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    // Counter values of the k draws of pixels 0 .. 3; dx and dy follow at + golden, + 2 golden.
    __m256i z = _mm256_setr_epi64x(static_cast<long long>(seed + (t0 + 1) * kGolden),
                                   static_cast<long long>(seed + (t0 + 4) * kGolden),
                                   static_cast<long long>(seed + (t0 + 7) * kGolden),
                                   static_cast<long long>(seed + (t0 + 10) * kGolden));
    const __m256i next = _mm256_set1_epi64x(static_cast<long long>(1 * kGolden));
    const __m256i next2 = _mm256_set1_epi64x(static_cast<long long>(2 * kGolden));
    const __m256i step = _mm256_set1_epi64x(static_cast<long long>(12 * kGolden));
    const __m256i range = _mm256_set1_epi64x(n), lastX = _mm256_set1_epi64x(W - 1),
                  lastY = _mm256_set1_epi64x(H - 1), rowBytes = _mm256_set1_epi64x(stride),
                  here = _mm256_set1_epi64x(y);
    __m256i x4 = _mm256_setr_epi64x(0, 1, 2, 3);
    const __m256i four = _mm256_set1_epi64x(4);
    // x + k - dx and y + k - dy lie within -2n .. size + n.
    constexpr std::int64_t kNarrow = std::int64_t{1} << 29;
    const bool narrow = n < kNarrow && W < kNarrow && H < kNarrow;
    std::int64_t x = 0;
    for (; x + 4 <= W; x += 4, z = _mm256_add_epi64(z, step), x4 = _mm256_add_epi64(x4, four)) {
        const __m256i k = scaledDraw(mixed(z), range);
        const __m256i twice = _mm256_add_epi64(k, k);
        const __m256i dx = scaledDraw(mixed(_mm256_add_epi64(z, next)), twice);
        const __m256i dy = scaledDraw(mixed(_mm256_add_epi64(z, next2)), twice);
        __m256i xs, ys;
        if (narrow) {
            xs = clamp32(_mm256_sub_epi32(_mm256_add_epi32(x4, k), dx), lastX);
            ys = clamp32(_mm256_sub_epi32(_mm256_add_epi32(here, k), dy), lastY);
        } else {
            xs = clamp64(_mm256_sub_epi64(_mm256_add_epi64(x4, k), dx), lastX);
            ys = clamp64(_mm256_sub_epi64(_mm256_add_epi64(here, k), dy), lastY);
        }
        const __m256i offset = _mm256_add_epi64(_mm256_mul_epu32(ys, rowBytes),
                                                _mm256_add_epi64(xs, _mm256_add_epi64(xs, xs)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(offsets + x), offset);
    }
    return x;
}

namespace {

// Lightness(l) of 16-bit lanes holding bytes, l within -256 .. 256: every product fits 16 bits.
__attribute__((target("avx2"))) inline __m256i lightness16(__m256i i, std::int32_t l)
{
    if (l > 0) {
        const __m256i up = _mm256_sub_epi16(_mm256_set1_epi16(255), i);
        return _mm256_add_epi16(i, _mm256_srli_epi16(_mm256_mullo_epi16(up, _mm256_set1_epi16(static_cast<short>(l))), 8));
    }
    if (l < 0)
        return _mm256_sub_epi16(i, _mm256_srli_epi16(_mm256_mullo_epi16(i, _mm256_set1_epi16(static_cast<short>(-l))), 8));
    return i;
}

// Contrast(C) of 16-bit lanes holding bytes, |C| <= 511: d = trunc(|128 - i| C / 256), then
// i - d up to 126 and i + d from 127, clamped.
__attribute__((target("avx2"))) inline __m256i contrast16(__m256i i, std::int32_t C)
{
    const __m256i distance = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_set1_epi16(128), i));
    __m256i d = _mm256_srli_epi16(_mm256_mullo_epi16(distance, _mm256_set1_epi16(static_cast<short>(C < 0 ? -C : C))), 8);
    if (C < 0)
        d = _mm256_sub_epi16(_mm256_setzero_si256(), d);
    const __m256i low = _mm256_cmpgt_epi16(_mm256_set1_epi16(127), i); // i <= 126
    const __m256i v = _mm256_blendv_epi8(_mm256_add_epi16(i, d), _mm256_sub_epi16(i, d), low);
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

// 32 bytes as two vectors of 16-bit lanes, and back.
__attribute__((target("avx2"))) inline __m256i lowWords(__m256i bytes)
{
    return _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes));
}
__attribute__((target("avx2"))) inline __m256i highWords(__m256i bytes)
{
    return _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1));
}
__attribute__((target("avx2"))) inline __m256i packHalves(__m256i lo, __m256i hi)
{
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
}

} // namespace

__attribute__((target("avx2"))) std::int64_t avx2::invertContrastBytes(std::uint8_t *bytes, std::int64_t count,
                                                                       bool invert, std::int32_t C)
{
    if (C < -511 || C > 511)
        return 0;
    const __m256i flip = _mm256_set1_epi8(invert ? -1 : 0);
    std::int64_t i = 0;
    for (; i + 32 <= count; i += 32) {
        auto *q = reinterpret_cast<__m256i *>(bytes + i);
        const __m256i v = _mm256_xor_si256(_mm256_loadu_si256(q), flip);
        _mm256_storeu_si256(q, C == 0 ? v : packHalves(contrast16(lowWords(v), C), contrast16(highWords(v), C)));
    }
    return i;
}

__attribute__((target("avx2"))) std::int64_t avx2::grayLightnessRow(std::uint8_t *row, std::int64_t width,
                                                                    bool gray, std::int32_t L)
{
    const std::int32_t l = std::clamp<std::int32_t>(L, -256, 256);
    std::int64_t x = 0;
    if (!gray) {
        // Whole pixels only: 96 bytes (32 pixels) a step.
        for (; x + 96 <= 3 * width; x += 96)
            for (int k = 0; k < 3; ++k) {
                auto *q = reinterpret_cast<__m256i *>(row + x + 32 * k);
                const __m256i v = _mm256_loadu_si256(q);
                _mm256_storeu_si256(q, packHalves(lightness16(lowWords(v), l), lightness16(highWords(v), l)));
            }
        return x / 3;
    }
    const __m256i third = _mm256_set1_epi16(171);
    for (; x + 16 <= width; x += 16) {
        std::uint8_t *p = row + 3 * x;
        Planes planes = loadPlanes(p);
        __m256i g = _mm256_setzero_si256();
        for (int k = 0; k < 3; ++k)
            g = _mm256_add_epi16(g, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(planes.c[k]), third), 9));
        planes.c[0] = planes.c[1] = planes.c[2] = packWords(lightness16(g, l));
        storePlanes(p, planes);
    }
    return x;
}

__attribute__((target("avx2"))) std::int64_t avx2::offsetsRow(std::uint8_t *row, std::int64_t width,
                                                              const std::int32_t first[3],
                                                              const std::int32_t second[3])
{
    // Byte j of a 48-byte block is channel j mod 3: three vectors of each pattern.
    alignas(16) std::uint8_t pattern[4][48];
    for (int j = 0; j < 48; ++j) {
        // Past +-255 the clamp gives the same bytes as +-255.
        const std::int32_t a = std::clamp(first[j % 3], -255, 255), b = std::clamp(second[j % 3], -255, 255);
        pattern[0][j] = static_cast<std::uint8_t>(a > 0 ? a : 0);
        pattern[1][j] = static_cast<std::uint8_t>(a < 0 ? -a : 0);
        pattern[2][j] = static_cast<std::uint8_t>(b > 0 ? b : 0);
        pattern[3][j] = static_cast<std::uint8_t>(b < 0 ? -b : 0);
    }
    std::int64_t x = 0;
    for (; x + 16 <= width; x += 16)
        for (int k = 0; k < 3; ++k) {
            auto *q = reinterpret_cast<__m128i *>(row + 3 * x + 16 * k);
            __m128i part[4];
            for (int which = 0; which < 4; ++which)
                part[which] = _mm_load_si128(reinterpret_cast<const __m128i *>(pattern[which] + 16 * k));
            __m128i v = _mm_subs_epu8(_mm_adds_epu8(_mm_loadu_si128(q), part[0]), part[1]);
            v = _mm_subs_epu8(_mm_adds_epu8(v, part[2]), part[3]);
            _mm_storeu_si128(q, v);
        }
    return x;
}

namespace {

// Sharpen's step: min(max(v, 0) >> 3, 255).
__attribute__((target("avx2"))) inline __m256i sharpened16(__m256i v)
{
    return _mm256_min_epi16(_mm256_srai_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), 3),
                            _mm256_set1_epi16(255));
}

inline std::int16_t sharpenedOne(std::int32_t v)
{
    const std::int32_t positive = v < 0 ? 0 : v >> 3;
    return static_cast<std::int16_t>(positive > 255 ? 255 : positive);
}

__attribute__((target("avx2"))) inline __m256i load16(const std::int16_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
__attribute__((target("avx2"))) inline __m256i load16(const std::uint8_t *p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

// to[i] = f(q[i] - from[i - s]) over [m, n), 16 at a time; the last block ends at n and may go
// over values already done (with the same result). Needs n - m >= 16.
template <class T>
__attribute__((target("avx2"))) void sharpenPass(std::int16_t *to, const T *from, const std::int16_t *q,
                                                 std::int64_t m, std::int64_t n, std::int64_t s)
{
    for (std::int64_t i = m; i < n; i += 16) {
        const std::int64_t j = std::min(i, n - 16);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + j),
                            sharpened16(_mm256_sub_epi16(load16(q + j), load16(from + j - s))));
    }
}

} // namespace

namespace {
// (a[s] + a[-s] + b[s] + b[-s]) >> 2 for 16 bytes.
__attribute__((target("avx2"))) inline __m256i blurQuarter(const std::uint8_t *a, const std::uint8_t *b,
                                                          std::int64_t s)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(load16(a + s), load16(a - s)),
                                              _mm256_add_epi16(load16(b + s), load16(b - s))),
                             2);
}
} // namespace

__attribute__((target("avx2"))) std::int64_t avx2::blurBytes(const std::uint8_t *A, const std::uint8_t *B,
                                                             std::uint8_t *out, std::int64_t from,
                                                             std::int64_t to, std::int64_t s, bool &changed)
{
    __m256i diffs = _mm256_setzero_si256();
    std::int64_t i = from;
    for (; i + 32 <= to; i += 32) {
        auto *q = reinterpret_cast<__m256i *>(out + i);
        const __m256i v = packHalves(blurQuarter(A + i, B + i, s), blurQuarter(A + i + 16, B + i + 16, s));
        diffs = _mm256_or_si256(diffs, _mm256_xor_si256(v, _mm256_loadu_si256(q)));
        _mm256_storeu_si256(q, v);
    }
    if (!_mm256_testz_si256(diffs, diffs))
        changed = true;
    return i;
}

__attribute__((target("avx2"))) std::int64_t avx2::sharpenPartial(
    const std::uint8_t *U, const std::uint8_t *D, const std::uint8_t *O, std::int16_t *partial,
    std::int64_t from, std::int64_t to, std::int64_t s)
{
    std::int64_t i = from;
    for (; i + 16 <= to; i += 16) {
        const __m256i sum = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_add_epi16(load16(U + i - s), load16(U + i)),
                             _mm256_add_epi16(load16(U + i + s), load16(D + i - s))),
            _mm256_add_epi16(_mm256_add_epi16(load16(D + i), load16(D + i + s)), load16(O + i + s)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(partial + i),
                            _mm256_sub_epi16(_mm256_slli_epi16(load16(O + i), 4), sum));
    }
    return i;
}

// Each value depends on the one s before it, but only by an eighth: a wrong guess of the left
// value is mostly gone one or two steps on. So the whole row is guessed from the original
// pixels and refined by a few passes that each treat every value at once; then a value that
// equals f(q - its left value) everywhere is the recurrence itself (by induction from the exact
// start), and the few that do not are put right one by one, each until the fix stops changing
// anything.
__attribute__((target("avx2"))) bool avx2::sharpenRow(std::uint8_t *row, const std::int16_t *q,
                                                      const std::uint8_t *original, std::int16_t *scratch,
                                                      std::int64_t n, std::int64_t m, std::int64_t s)
{
    if (n - m < 16)
        return false;
    std::int16_t *a = scratch, *b = scratch + n;
    for (std::int64_t i = 0; i < m; ++i)
        a[i] = b[i] = row[i];
    // On noise pictures about 0.05 % of the values are still wrong after four passes.
    constexpr int kPasses = 4;
    sharpenPass(a, original, q, m, n, s);
    for (int pass = 1; pass < kPasses; ++pass) {
        sharpenPass(b, a, q, m, n, s);
        std::swap(a, b);
    }
    const auto settle = [&](std::int64_t i) {
        for (; i < n; i += s) {
            const std::int16_t v = sharpenedOne(q[i] - a[i - s]);
            if (v == a[i])
                return;
            a[i] = v;
        }
    };
    for (std::int64_t i = m; i < n; i += 16) {
        const std::int64_t j = std::min(i, n - 16);
        const __m256i v = sharpened16(_mm256_sub_epi16(load16(q + j), load16(a + j - s)));
        // Two mask bits per value, the lower one first.
        auto wrong = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(v, load16(a + j))));
        while (wrong != 0) {
            const int bit = __builtin_ctz(wrong);
            settle(j + bit / 2);
            wrong &= ~(3u << bit);
        }
    }
    for (std::int64_t i = m; i < n; i += 16) {
        const std::int64_t j = std::min(i, n - 16);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(row + j), packWords(load16(a + j)));
    }
    return true;
}

// Eight 4-byte loads, the fourth byte of each dropped, and one 32-byte store of which the last
// 8 bytes are written again by the next step (or left to the caller).
__attribute__((target("avx2"))) std::int64_t avx2::gatherPixels(std::uint8_t *out, const std::uint8_t *source,
                                                                const std::int32_t *from, std::int64_t width)
{
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i together = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    std::int64_t x = 0;
    for (; x + 11 <= width; x += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + x));
        const __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int *>(source), at, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 3 * x),
                            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, pack), together));
    }
    return x;
}

// Output pixels x .. x + 4 are input pixels W - 1 - x .. W - 5 - x: one 16-byte load from input
// pixel W - 5 - x (its last byte is pixel W - x's, still inside the row for x >= 1) and one
// store whose 16th byte the next step overwrites (so the steps stop 6 pixels before the end).
__attribute__((target("avx2"))) std::int64_t avx2::reversePixels(const std::uint8_t *from, std::uint8_t *to,
                                                                 std::int64_t width)
{
    static constexpr Mask kReverse = [] {
        Mask m{};
        for (int j = 0; j < 15; ++j)
            m[j] = static_cast<std::int8_t>(3 * (4 - j / 3) + j % 3);
        m[15] = 15;
        return m;
    }();
    const __m128i reverse = maskAt(kReverse);
    std::int64_t x = 1;
    for (; x + 6 <= width; x += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 3 * (width - 5 - x)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 3 * x), _mm_shuffle_epi8(v, reverse));
    }
    return x;
}

#else

std::int64_t avx2::sharpenPartial(const std::uint8_t *, const std::uint8_t *, const std::uint8_t *,
                                  std::int16_t *, std::int64_t from, std::int64_t, std::int64_t)
{
    return from;
}
bool avx2::sharpenRow(std::uint8_t *, const std::int16_t *, const std::uint8_t *, std::int16_t *,
                      std::int64_t, std::int64_t, std::int64_t)
{
    return false;
}
std::int64_t avx2::reversePixels(const std::uint8_t *, std::uint8_t *, std::int64_t) { return 1; }
std::int64_t avx2::invertContrastBytes(std::uint8_t *, std::int64_t, bool, std::int32_t) { return 0; }
std::int64_t avx2::grayLightnessRow(std::uint8_t *, std::int64_t, bool, std::int32_t) { return 0; }
std::int64_t avx2::offsetsRow(std::uint8_t *, std::int64_t, const std::int32_t *, const std::int32_t *) { return 0; }

std::int64_t avx2::spongeOffsets(std::int64_t *, std::uint64_t, std::uint64_t, std::uint32_t,
                                 std::int64_t, std::int64_t, std::int64_t, std::int64_t)
{
    return 0;
}

std::int64_t avx2::saturationRow(std::uint8_t *, std::int64_t, std::int32_t) { return 0; }
std::int64_t avx2::rotateOffsets(std::int32_t *, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                                 std::int64_t, std::int64_t, double, double, double)
{
    return 0;
}

#endif

} // namespace vq::imaging::fast
