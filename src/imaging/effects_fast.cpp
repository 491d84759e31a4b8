#include "imaging/effects_fast.h"

#include <algorithm>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

#include "imaging/effects_avx2.h"
#include "imaging/thread_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vq::imaging::fast {

namespace {

std::int64_t clampTo(std::int64_t v, std::int64_t hi)
{
    return v > hi ? hi : (v < 0 ? 0 : v);
}

std::uint8_t clamp8(std::int32_t v)
{
    return static_cast<std::uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
}

// Three bytes read before any is written: the source may be the pixel itself.
inline void copyPixel(std::uint8_t *to, const std::uint8_t *from)
{
    const std::uint8_t b = from[0], g = from[1], r = from[2];
    to[0] = b;
    to[1] = g;
    to[2] = r;
}

// The radius as a distance: r and -r sample the same four (or eight) pixels.
std::int64_t distance(std::int32_t r)
{
    return r < 0 ? -std::int64_t{r} : r;
}

// Branch-free clamp to 0 .. 255: on noisy pictures the comparisons are unpredictable.
inline std::uint8_t clampFree(std::int32_t v)
{
    const std::int32_t positive = v & ~(v >> 31);
    return static_cast<std::uint8_t>((positive | ((255 - positive) >> 31)) & 255);
}

} // namespace

SaturationTables::SaturationTables(std::int32_t S) : S(S)
{
    const std::int64_t s = std::clamp<std::int64_t>(S, 0, 65792);
    for (std::int64_t i = 0; i < 256; ++i)
        m[i] = static_cast<std::int32_t>((i * s) >> 8);
    // Each channel c becomes clamp(base[g] + m[c]), g being the pixel's gray.
    for (int g = 0; g < 256; ++g)
        base[g] = g - m[g];
    for (int i = 0; i < 256; ++i)
        third[i] = static_cast<std::uint8_t>(i / 3);
}

void SaturationTables::row(std::uint8_t *row, std::int64_t width) const
{
    const std::int64_t done = avx2Enabled() ? avx2::saturationRow(row, width, S) : 0;
    for (std::int64_t i = 3 * done; i < 3 * width; i += 3) {
        const std::int32_t b0 = base[third[row[i]] + third[row[i + 1]] + third[row[i + 2]]];
        row[i] = clampFree(b0 + m[row[i]]);
        row[i + 1] = clampFree(b0 + m[row[i + 1]]);
        row[i + 2] = clampFree(b0 + m[row[i + 2]]);
    }
}

void saturation(PixelSpan p, std::int32_t S, ThreadPool *pool)
{
    if (p.empty())
        return;
    const SaturationTables tables(S);
    forRows(pool, p.height, p.width, [&](std::int64_t y0, std::int64_t y1) {
        for (std::int64_t y = y0; y < y1; ++y)
            tables.row(p.row(y), p.width);
    });
}

void invert(PixelSpan p)
{
    if (p.empty())
        return;
    const std::int64_t n = 3 * std::int64_t{p.width};
    for (std::int32_t y = 0; y < p.height; ++y) {
        std::uint8_t *row = p.row(y);
        std::int64_t i = 0;
#if defined(__SSE2__)
        const __m128i ones = _mm_set1_epi8(-1);
        for (; i + 16 <= n; i += 16) {
            auto *q = reinterpret_cast<__m128i *>(row + i);
            _mm_storeu_si128(q, _mm_xor_si128(_mm_loadu_si128(q), ones));
        }
#endif
        for (; i < n; ++i)
            row[i] = static_cast<std::uint8_t>(255 - row[i]);
    }
}

void emboss(PixelSpan p)
{
    if (p.empty())
        return;
    const std::int64_t W = p.width, H = p.height, n = 3 * W;
    if (W < 2 || H < 3) {
        reference::emboss(p);
        return;
    }
    // The last two rows use one neighbour as it was: (1, H - 1).
    std::uint8_t last[3];
    std::memcpy(last, p.at(1, H - 1), 3);
    for (std::int64_t y = 0; y <= H - 3; ++y) {
        std::uint8_t *row = p.row(y);
        const std::uint8_t *below = p.row(y + 1) + 3; // the neighbour one pixel to the right
        std::int64_t i = 0;
        const std::int64_t end = n - 3;                // the last pixel's neighbour is clamped
#if defined(__SSE2__)
        const __m128i ones = _mm_set1_epi8(-1), low = _mm_set1_epi8(1);
        for (; i + 16 <= end; i += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i));
            const __m128i inv = _mm_xor_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(below + i)), ones);
            // (a + b) >> 1 from the rounding-up average.
            const __m128i v =
                _mm_sub_epi8(_mm_avg_epu8(c, inv), _mm_and_si128(_mm_xor_si128(c, inv), low));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + i), v);
        }
#endif
        for (; i < end; ++i)
            row[i] = static_cast<std::uint8_t>(((255 - below[i]) + row[i]) >> 1);
        for (std::int64_t k = 0; k < 3; ++k)
            row[end + k] = static_cast<std::uint8_t>(((255 - below[end - 3 + k]) + row[end + k]) >> 1);
    }
    for (std::int64_t y = H - 2; y < H; ++y) {
        std::uint8_t *row = p.row(y);
        for (std::int64_t i = 0; i < n; ++i)
            row[i] = static_cast<std::uint8_t>(((255 - last[i % 3]) + row[i]) >> 1);
    }
}

void alphaBlend(PixelSpan p, PixelSpan blend, std::uint8_t amount, const Pixel *key)
{
    if (p.empty() || blend.width != p.width || blend.height != p.height)
        return;
    if (key) {
        reference::alphaBlend(p, blend, amount, key);
        return;
    }
    // c + floor(A (b - c) / 256) == ((256 - A) c + A b) >> 8, which stays within 16 bits.
    const std::uint32_t a = amount, rest = 256 - a;
    const std::int64_t n = 3 * std::int64_t{p.width};
    for (std::int32_t y = 0; y < p.height; ++y) {
        std::uint8_t *__restrict row = p.row(y);
        const std::uint8_t *__restrict b = blend.row(y);
        for (std::int64_t i = 0; i < n; ++i)
            row[i] = static_cast<std::uint8_t>((rest * row[i] + a * b[i]) >> 8);
    }
}

// --- BlurPass ----------------------------------------------------------------------------------

namespace {

// One row in visiting order, reading whatever the rows hold now: the scalar form, needed where a
// row samples itself (the first and last rows).
bool blurRowScalar(PixelSpan p, std::int64_t y, std::int64_t R)
{
    const std::int64_t W = p.width, H = p.height;
    const std::uint8_t *A = p.row(clampTo(y + R, H - 1));
    const std::uint8_t *B = p.row(clampTo(y - R, H - 1));
    std::uint8_t *out = p.row(y);
    bool changed = false;
    for (std::int64_t x = 0; x < W; ++x) {
        const std::int64_t xa = 3 * clampTo(x + R, W - 1), xb = 3 * clampTo(x - R, W - 1);
        for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<std::uint8_t>(
                (A[xa + k] + A[xb + k] + B[xa + k] + B[xb + k]) >> 2);
            changed = changed || v != out[3 * x + k];
            out[3 * x + k] = v;
        }
    }
    return changed;
}

// A row that samples two other rows only: every output byte is independent of the others.
bool blurRowBetween(const std::uint8_t *A, const std::uint8_t *B, std::uint8_t *out,
                    std::int64_t W, std::int64_t R)
{
    std::uint8_t diff = 0;
    auto one = [&](std::int64_t x) {
        const std::int64_t xa = 3 * clampTo(x + R, W - 1), xb = 3 * clampTo(x - R, W - 1);
        for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<std::uint8_t>(
                (A[xa + k] + A[xb + k] + B[xa + k] + B[xb + k]) >> 2);
            diff |= static_cast<std::uint8_t>(v ^ out[3 * x + k]);
            out[3 * x + k] = v;
        }
    };
    const std::int64_t lo = std::min(R, W), hi = std::max(lo, W - R); // interior columns [lo, hi)
    for (std::int64_t x = 0; x < lo; ++x)
        one(x);
    std::int64_t i = 3 * lo;
    const std::int64_t end = 3 * hi, s = 3 * R;
    if (avx2Enabled()) {
        bool changed = false;
        i = avx2::blurBytes(A, B, out, i, end, s, changed);
        diff |= changed ? 1 : 0;
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i diffs = zero;
    for (; i + 16 <= end; i += 16) {
        auto load = [](const std::uint8_t *q) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
        };
        const __m128i a0 = load(A + i + s), a1 = load(A + i - s), b0 = load(B + i + s),
                      b1 = load(B + i - s);
        const __m128i lo16 = _mm_add_epi16(
            _mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(a1, zero)),
            _mm_add_epi16(_mm_unpacklo_epi8(b0, zero), _mm_unpacklo_epi8(b1, zero)));
        const __m128i hi16 = _mm_add_epi16(
            _mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(a1, zero)),
            _mm_add_epi16(_mm_unpackhi_epi8(b0, zero), _mm_unpackhi_epi8(b1, zero)));
        const __m128i v =
            _mm_packus_epi16(_mm_srli_epi16(lo16, 2), _mm_srli_epi16(hi16, 2));
        const __m128i old = load(out + i);
        diffs = _mm_or_si128(diffs, _mm_xor_si128(v, old));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), v);
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(diffs, zero)) != 0xFFFF)
        diff = 1;
#endif
    for (; i < end; ++i) {
        const auto v = static_cast<std::uint8_t>((A[i + s] + A[i - s] + B[i + s] + B[i - s]) >> 2);
        diff |= static_cast<std::uint8_t>(v ^ out[i]);
        out[i] = v;
    }
    for (std::int64_t x = hi; x < W; ++x)
        one(x);
    return diff != 0;
}

} // namespace

bool blurPass(PixelSpan p, std::int32_t r)
{
    if (p.empty())
        return false;
    const std::int64_t W = p.width, H = p.height, R = distance(r);
    if (R == 0)
        return false; // four samples of the pixel itself
    // Rows strictly between the first and the last read the row R above (already rewritten) and
    // the row R below (not yet visited), never themselves.
    bool changed = blurRowScalar(p, 0, R);
    for (std::int64_t y = 1; y < H - 1; ++y)
        changed |= blurRowBetween(p.row(clampTo(y + R, H - 1)), p.row(clampTo(y - R, H - 1)),
                                  p.row(y), W, R);
    if (H > 1)
        changed |= blurRowScalar(p, H - 1, R);
    return changed;
}

void gaussianBlur(PixelSpan p, std::int32_t n)
{
    detail::gaussianPasses(p, n, [](PixelSpan s, std::int32_t r) { return blurPass(s, r); });
}

// --- Sharpen -----------------------------------------------------------------------------------

namespace {

// Rows 0 and H - 1 sample their own row above or below: the plain per-pixel form for one row.
void sharpenRowScalar(PixelSpan p, std::int64_t y, std::int64_t R)
{
    const std::int64_t W = p.width, H = p.height;
    const std::int64_t rows[3] = {clampTo(y - R, H - 1), y, clampTo(y + R, H - 1)};
    for (std::int64_t x = 0; x < W; ++x) {
        const std::int64_t cols[3] = {clampTo(x - R, W - 1), x, clampTo(x + R, W - 1)};
        std::uint8_t *centre = p.at(x, y);
        std::int32_t sum[3] = {0, 0, 0};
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

// 16 c - (the seven samples not in the row's own left-hand column): -1785 .. 4080, so 16 bits.
void sharpenPartial(const std::uint8_t *U, const std::uint8_t *D, const std::uint8_t *O,
                    std::int16_t *partial, std::int64_t W, std::int64_t R)
{
    const std::int64_t s = 3 * R;
    const std::int64_t lo = std::min(R, W), hi = std::max(lo, W - R);
    auto edge = [&](std::int64_t x) {
        const std::int64_t l = 3 * clampTo(x - R, W - 1), c = 3 * x, r = 3 * clampTo(x + R, W - 1);
        for (int k = 0; k < 3; ++k)
            partial[c + k] = static_cast<std::int16_t>(
                16 * O[c + k] - (U[l + k] + U[c + k] + U[r + k] + D[l + k] + D[c + k] +
                                 D[r + k] + O[r + k]));
    };
    for (std::int64_t x = 0; x < lo; ++x)
        edge(x);
    std::int64_t i = 3 * lo;
    const std::int64_t end = 3 * hi;
    if (avx2Enabled())
        i = avx2::sharpenPartial(U, D, O, partial, i, end, s);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const std::uint8_t *q) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
    };
    for (; i + 16 <= end; i += 16) {
        const __m128i v[7] = {load(U + i - s), load(U + i), load(U + i + s), load(D + i - s),
                              load(D + i), load(D + i + s), load(O + i + s)};
        const __m128i c = load(O + i);
        __m128i sumLo = zero, sumHi = zero;
        for (const __m128i &q : v) {
            sumLo = _mm_add_epi16(sumLo, _mm_unpacklo_epi8(q, zero));
            sumHi = _mm_add_epi16(sumHi, _mm_unpackhi_epi8(q, zero));
        }
        const __m128i outLo = _mm_sub_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(c, zero), 4), sumLo);
        const __m128i outHi = _mm_sub_epi16(_mm_slli_epi16(_mm_unpackhi_epi8(c, zero), 4), sumHi);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(partial + i), outLo);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(partial + i + 8), outHi);
    }
#endif
    for (; i < end; ++i)
        partial[i] = static_cast<std::int16_t>(
            16 * O[i] - (U[i - s] + U[i] + U[i + s] + D[i - s] + D[i] + D[i + s] + O[i + s]));
    for (std::int64_t x = hi; x < W; ++x)
        edge(x);
}

// (256 c - 16 s) div 128, clamped, equals (16 c - s) >> 3 for positive values and 0 otherwise.
// The argument is a partial sum (-1785 .. 4080) less a byte: a table of every value is shorter
// to wait for than the arithmetic in the row's serial chain.
constexpr std::int32_t kSharpenLow = -1785 - 255, kSharpenHigh = 4080;
constexpr auto kSharpened = [] {
    std::array<std::uint8_t, kSharpenHigh - kSharpenLow + 1> t{};
    for (std::int32_t v = kSharpenLow; v <= kSharpenHigh; ++v) {
        const std::int32_t positive = v < 0 ? 0 : v;
        t[static_cast<std::size_t>(v - kSharpenLow)] = static_cast<std::uint8_t>(std::min(positive >> 3, 255));
    }
    return t;
}();

inline std::uint8_t sharpened(std::int32_t v)
{
    return kSharpened[static_cast<std::size_t>(v - kSharpenLow)];
}

} // namespace

void sharpen(PixelSpan p, std::int32_t r)
{
    if (p.empty())
        return;
    const std::int64_t W = p.width, H = p.height, R = distance(r);
    if (R == 0)
        return; // all eight samples are the centre: 2c - c
    std::vector<std::int16_t> partial(static_cast<std::size_t>(3 * W));
    std::vector<std::int16_t> scratch(static_cast<std::size_t>(6 * W));
    sharpenRowScalar(p, 0, R);
    for (std::int64_t y = 1; y < H - 1; ++y) {
        // Above: already rewritten; below: not yet visited. In the row itself the right-hand
        // sample is still original and the left-hand one rewritten, except at x = 0, where it is
        // the centre itself. The partial sums take every original sample of the row before
        // anything is written.
        std::uint8_t *row = p.row(y);
        sharpenPartial(p.row(clampTo(y - R, H - 1)), p.row(clampTo(y + R, H - 1)), row,
                       partial.data(), W, R);
        const std::int16_t *q = partial.data();
        const std::int64_t n = 3 * W, s = 3 * R;
        // Pixel 0 reads itself (still original), pixels 1 .. R - 1 read pixel 0 (rewritten);
        // the rest read the pixel R to their left.
        const std::int64_t exact = std::min(s, n);
        for (std::int64_t k = 0; k < 3; ++k)
            row[k] = sharpened(q[k] - row[k]);
        for (std::int64_t i = 3; i < exact; i += 3)
            for (std::int64_t k = 0; k < 3; ++k)
                row[i + k] = sharpened(q[i + k] - row[k]);
        // The row's bytes past `exact` are still the original ones, a good guess of the result.
        if (avx2Enabled() && avx2::sharpenRow(row, q, row, scratch.data(), n, exact, s))
            continue;
        if (R == 1) {
            // The left-hand sample is the pixel just written: keep it in registers.
            std::int32_t b = row[0], g = row[1], r = row[2];
            for (std::int64_t i = 3; i < n; i += 3) {
                b = sharpened(q[i] - b);
                g = sharpened(q[i + 1] - g);
                r = sharpened(q[i + 2] - r);
                row[i] = static_cast<std::uint8_t>(b);
                row[i + 1] = static_cast<std::uint8_t>(g);
                row[i + 2] = static_cast<std::uint8_t>(r);
            }
            continue;
        }
        for (std::int64_t i = exact; i < n; ++i)
            row[i] = sharpened(q[i] - row[i - s]);
    }
    if (H > 1)
        sharpenRowScalar(p, H - 1, R);
}

// --- Scratch copy for Sponge, Wave and Rotate ---------------------------------------------

namespace {

// The picture's pixel rows, packed, in a buffer kept per thread: a fresh block of a full frame
// on every call costs page faults. Very large pictures do not keep theirs.
class SourceCopy {
public:
    explicit SourceCopy(PixelSpan p) : rowLength_(3 * std::int64_t{p.width})
    {
        buffer().resize(static_cast<std::size_t>(rowLength_ * p.height));
        // Other threads read through data_: buffer() is the constructing thread's own.
        data_ = buffer().data();
        for (std::int32_t y = 0; y < p.height; ++y)
            std::memcpy(data_ + y * rowLength_, p.row(y), static_cast<std::size_t>(rowLength_));
    }
    ~SourceCopy()
    {
        if (buffer().size() > kKeepLimit)
            std::vector<std::uint8_t>().swap(buffer());
    }
    SourceCopy(const SourceCopy &) = delete;
    SourceCopy &operator=(const SourceCopy &) = delete;

    const std::uint8_t *at(std::int64_t x, std::int64_t y) const
    {
        return data_ + y * rowLength_ + 3 * x;
    }

private:
    static constexpr std::size_t kKeepLimit = 32u << 20;
    static std::vector<std::uint8_t> &buffer()
    {
        thread_local std::vector<std::uint8_t> bytes;
        return bytes;
    }
    std::int64_t rowLength_;
    std::uint8_t *data_ = nullptr;
};

} // namespace

// --- Sponge ------------------------------------------------------------------------------------

namespace {

struct Place {
    std::int64_t x, y;
};

// The pixel that pixel (x, y) copies, from draws t, t + 1, t + 2.
inline Place spongeSource(const CounterRandom &counter, std::uint64_t t, std::uint32_t range,
                          std::int64_t x, std::int64_t y, std::int64_t W, std::int64_t H)
{
    const std::uint32_t k = CounterRandom::scale(counter.at(t), range);
    if (k == 0)
        return {x, y}; // random(0) twice: the pixel copies itself
    const std::uint32_t dx = CounterRandom::scale(counter.at(t + 1), 2 * k);
    const std::uint32_t dy = CounterRandom::scale(counter.at(t + 2), 2 * k);
    return {clampTo(x + k - std::int64_t{dx}, W - 1), clampTo(y + k - std::int64_t{dy}, H - 1)};
}

// With threads: the draws per row in parallel; then, in visiting order, where each pixel's value
// comes from in the unchanged picture (a source already visited passes on its own origin); then
// the copies in parallel.
void spongeThreaded(PixelSpan p, const CounterRandom &counter, std::uint32_t range, ThreadPool &pool)
{
    const std::int64_t W = p.width, H = p.height;
    const std::uint64_t t0 = counter.position();
    // Kept per thread: a fresh block per frame costs page faults.
    thread_local std::vector<std::int32_t> origins;
    origins.resize(static_cast<std::size_t>(W * H));
    std::int32_t *o = origins.data();
    pool.parallelRows(H, W, [&](std::int64_t y0, std::int64_t y1) {
        for (std::int64_t y = y0; y < y1; ++y)
            for (std::int64_t x = 0; x < W; ++x) {
                const std::int64_t i = y * W + x;
                const Place from =
                    spongeSource(counter, t0 + 3 * static_cast<std::uint64_t>(i), range, x, y, W, H);
                o[i] = static_cast<std::int32_t>(from.y * W + from.x);
            }
    });
    for (std::int64_t i = 0, end = W * H; i < end; ++i)
        if (o[i] < i)
            o[i] = o[o[i]];
    const SourceCopy before(p);
    const std::uint8_t *packed = before.at(0, 0); // rows of 3 W bytes: pixel i at 3 i
    pool.parallelRows(H, W, [&](std::int64_t y0, std::int64_t y1) {
        for (std::int64_t y = y0; y < y1; ++y) {
            std::uint8_t *row = p.row(y);
            for (std::int64_t x = 0; x < W; ++x)
                copyPixel(row + 3 * x, packed + 3 * std::int64_t{o[y * W + x]});
        }
    });
    if (origins.size() > (8u << 20))
        std::vector<std::int32_t>().swap(origins);
}

} // namespace

void sponge(PixelSpan p, std::int32_t n, RandomSource &random, ThreadPool *pool, std::int32_t then)
{
    auto *counter = dynamic_cast<CounterRandom *>(&random);
    if (p.empty() || n <= 1 || !counter) {
        reference::sponge(p, n, random);
        if (then != -1)
            saturation(p, then, pool);
        return;
    }
    const std::int64_t W = p.width, H = p.height;
    const auto range = static_cast<std::uint32_t>(n);
    // The threaded form does more work in all (an extra pass in visiting order and a copy):
    // it only pays where the draws are not vectorised.
    if (pool && pool->bandsFor(H, W) > 1 && !avx2Enabled()) {
        spongeThreaded(p, *counter, range, *pool);
        counter->skip(static_cast<std::uint64_t>(3 * W * H));
        if (then != -1)
            saturation(p, then, pool);
        return;
    }
    // Pixels of row y copy from rows y - n + 2 .. y + n - 1 (k < n, dy < 2 k): once row y is
    // done, the rows up to y - n + 2 are final, and still in the cache.
    std::optional<SaturationTables> saturate;
    if (then != -1)
        saturate.emplace(then);
    std::int64_t saturated = 0;
    std::uint64_t t = counter->position();
    // With a large radius the sources lie in far rows: per row, the draws come first (they
    // depend on nothing else), prefetching each source, then the copies in visiting order.
    // The vector draws always go first.
    const bool farRows = n > 16;
    std::vector<std::int64_t> from(static_cast<std::size_t>(W));
    for (std::int64_t y = 0; y < H; ++y) {
        std::uint8_t *row = p.row(y);
        std::int64_t x = 0;
        if (avx2Enabled()) {
            const std::int64_t done =
                avx2::spongeOffsets(from.data(), counter->seed(), t, range, y, W, H, p.stride);
            for (; x < done; ++x)
                copyPixel(row + 3 * x, p.data + from[x]);
            t += 3 * static_cast<std::uint64_t>(done);
        }
        const std::int64_t rest = x;
        for (; x < W; ++x, t += 3) {
            const Place source = spongeSource(*counter, t, range, x, y, W, H);
            const std::int64_t offset = source.y * p.stride + 3 * source.x;
            if (farRows) {
                from[x] = offset;
                __builtin_prefetch(p.data + offset);
            } else {
                copyPixel(row + 3 * x, p.data + offset);
            }
        }
        if (farRows)
            for (x = rest; x < W; ++x)
                copyPixel(row + 3 * x, p.data + from[x]);
        for (; saturate && saturated <= y - n + 2; ++saturated)
            saturate->row(p.row(saturated), W);
    }
    for (; saturate && saturated < H; ++saturated)
        saturate->row(p.row(saturated), W);
    counter->skip(static_cast<std::uint64_t>(3 * W * H));
}

// --- Wave --------------------------------------------------------------------------------------

namespace {

void waveRow(std::uint8_t *out, const SourceCopy &source, const std::int64_t *start, std::int64_t s,
             std::int64_t j, std::int64_t W, std::int64_t H, bool wrap)
{
    if (!wrap) {
        // Columns whose shifted source lies outside the picture are white; in between only the
        // source row can fall outside.
        const std::int64_t from = std::clamp<std::int64_t>(-s, 0, W), to = std::clamp<std::int64_t>(W - s, from, W);
        std::memset(out, 255, static_cast<std::size_t>(3 * from));
        std::memset(out + 3 * to, 255, static_cast<std::size_t>(3 * (W - to)));
        const std::uint8_t *origin = source.at(0, 0);
        const std::int64_t rowLength = 3 * W;
        for (std::int64_t d = from; d < to; ++d) {
            const std::int64_t sy = start[d] + j;
            if (static_cast<std::uint64_t>(sy) < static_cast<std::uint64_t>(H))
                copyPixel(out + 3 * d, origin + (sy * rowLength + 3 * (s + d)));
            else
                out[3 * d] = out[3 * d + 1] = out[3 * d + 2] = 255;
        }
        return;
    }
    for (std::int64_t d = 0; d < W; ++d) {
        std::int64_t sy = start[d] + j;
        std::int64_t sx = s + d;
        if (sy >= H)
            sy -= H;
        if (sx < 0)
            sx += W - 1; // -1 becomes W - 2: the fold skips the last column
        else if (sx >= W)
            sx -= W;
        copyPixel(out + 3 * d, source.at(sx, sy));
    }
}

} // namespace

void wave(PixelSpan p, long double xDiv, long double yDiv, long double ratio, bool wrap, ThreadPool *pool)
{
    if (p.empty() || xDiv == 0 || yDiv == 0)
        return;
    const std::int64_t W = p.width, H = p.height;
    std::vector<std::int64_t> shift(static_cast<std::size_t>(H)), start(static_cast<std::size_t>(W));
    std::int64_t widest = 0;
    for (std::int64_t j = 0; j < H; ++j) {
        shift[j] = detail::nearestSaturated(ratio * std::sin(static_cast<long double>(j) / yDiv));
        widest = std::max(widest, shift[j] < 0 ? -shift[j] : shift[j]);
    }
    // Column folds without a division need shifts of less than one picture width.
    if (wrap && widest >= W) {
        reference::wave(p, xDiv, yDiv, ratio, wrap);
        return;
    }
    for (std::int64_t d = 0; d < W; ++d) {
        std::int64_t f = detail::nearestSaturated(ratio * std::sin(static_cast<long double>(d) / xDiv));
        if (wrap) {
            if (f < 0)
                f = (H - 1) - ((-f) % H);
            else if (f >= H)
                f = H == 1 ? 0 : f % (H - 1);
        }
        start[d] = f;
    }
    // Output row by row (the same bytes as column by column: every output pixel is independent).
    const SourceCopy source(p);
    forRows(pool, H, W, [&](std::int64_t j0, std::int64_t j1) {
        for (std::int64_t j = j0; j < j1; ++j)
            waveRow(p.row(j), source, start.data(), shift[j], j, W, H, wrap);
    });
}

// --- Rotate ------------------------------------------------------------------------------------

namespace {

// Round to nearest, halves to even, for |v| < 2^51 in the default rounding mode.
inline double roundEven(double v)
{
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
    return (v + kShift) - kShift;
}

constexpr double kTieMargin = 1e-7;

struct RotateFrame {
    std::int64_t W, H, cx, cy;
    double sd, cd;      // the sine and cosine rounded to double
    long double s, c;   // and exact
};

// The source of output pixel (x, y): its place in the copy, or null outside the picture.
const std::uint8_t *rotateSource(const SourceCopy &source, const RotateFrame &f, std::int64_t x, std::int64_t y)
{
    const std::int64_t dyi = 2 * (y - f.cy) + 1, dxi = 2 * (x - f.cx) + 1;
    const double dy = static_cast<double>(dyi), dx = static_cast<double>(dxi);
    const double u = dx * f.cd - dy * f.sd, v = dx * f.sd + dy * f.cd;
    double ru = roundEven(u), rv = roundEven(v);
    if (std::abs(u - ru) > 0.5 - kTieMargin || std::abs(v - rv) > 0.5 - kTieMargin) {
        const auto dxl = static_cast<long double>(dxi), dyl = static_cast<long double>(dyi);
        ru = static_cast<double>(detail::nearestSaturated(dxl * f.c - dyl * f.s));
        rv = static_cast<double>(detail::nearestSaturated(dxl * f.s + dyl * f.c));
    }
    const std::int64_t sx = (static_cast<std::int64_t>(ru) - 1) / 2 + f.cx;
    const std::int64_t sy = (static_cast<std::int64_t>(rv) - 1) / 2 + f.cy;
    return sx >= 0 && sx < f.W && sy >= 0 && sy < f.H ? source.at(sx, sy) : nullptr;
}

// One output row; `offsets` has room for a row of the vector form's answers.
void rotateRow(std::uint8_t *out, const SourceCopy &source, const std::uint8_t *background,
               const RotateFrame &f, std::int64_t y, std::int32_t *offsets)
{
    std::int64_t x = 0;
    if (avx2Enabled()) {
        const std::int64_t done =
            avx2::rotateOffsets(offsets, f.W, f.H, 3 * f.W, y, f.cx, f.cy, f.sd, f.cd, kTieMargin);
        const std::uint8_t *base = source.at(0, 0);
        for (; x < done; ++x) {
            const std::int32_t o = offsets[x];
            const std::uint8_t *from = o >= 0 ? base + o : (o == -1 ? background : rotateSource(source, f, x, y));
            copyPixel(out + 3 * x, from ? from : background);
        }
    }
    for (; x < f.W; ++x) {
        const std::uint8_t *from = rotateSource(source, f, x, y);
        copyPixel(out + 3 * x, from ? from : background);
    }
}

} // namespace

void rotate(PixelSpan p, Point centre, long double angle, ThreadPool *pool)
{
    if (p.empty())
        return;
    const std::int64_t W = p.width, H = p.height;
    const std::int64_t cx = centre.x < 0 ? W / 2 : centre.x;
    const std::int64_t cy = centre.y < 0 ? H / 2 : centre.y;
    const long double theta = -angle * std::numbers::pi_v<long double> / 180;
    const long double s = std::sin(theta), c = std::cos(theta);
    // Double products differ from the long double ones by far less than 1e-9 while the doubled
    // coordinates stay below 2^20; only values that close to a half can round differently, and
    // those are redone in long double.
    constexpr std::int64_t kFastLimit = std::int64_t{1} << 20;
    const bool fastRange = std::isfinite(s) && std::isfinite(c) &&
                           std::abs(2 * (0 - cx) + 1) < kFastLimit &&
                           std::abs(2 * (W - 1 - cx) + 1) < kFastLimit &&
                           std::abs(2 * (0 - cy) + 1) < kFastLimit &&
                           std::abs(2 * (H - 1 - cy) + 1) < kFastLimit;
    if (!fastRange) {
        reference::rotate(p, centre, angle);
        return;
    }
    const RotateFrame frame{W, H, cx, cy, static_cast<double>(s), static_cast<double>(c), s, c};
    const SourceCopy source(p);
    std::uint8_t background[3];
    copyPixel(background, source.at(0, 0));
    forRows(pool, H, W, [&](std::int64_t y0, std::int64_t y1) {
        std::vector<std::int32_t> offsets(static_cast<std::size_t>(W));
        for (std::int64_t y = y0; y < y1; ++y)
            rotateRow(p.row(y), source, background, frame, y, offsets.data());
    });
}

} // namespace vq::imaging::fast
