#include "platform/capture/yuv_convert.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#define VQ_YUV_X86 1
#include <immintrin.h>
#endif

namespace vq::capture {

namespace {

inline std::uint8_t clamp255(int v)
{
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline void yuvPixel(int y, int u, int v, std::uint8_t *out)
{
    const int c = y - 16, d = u - 128, e = v - 128;
    out[0] = clamp255((298 * c + 516 * d + 128) >> 8);
    out[1] = clamp255((298 * c - 100 * d - 208 * e + 128) >> 8);
    out[2] = clamp255((298 * c + 409 * e + 128) >> 8);
}

struct Offsets {
    int y0, u, y1, v;
};

constexpr Offsets offsetsOf(Packed422 order)
{
    return order == Packed422::Yuy2 ? Offsets{0, 1, 2, 3} : Offsets{1, 0, 3, 2};
}

// Pixels from `x` to the end of the row; `s` and `d` point at the row starts.
void rowScalar(const std::uint8_t *s, std::uint8_t *d, int x, int width, Offsets o)
{
    s += 2 * x;
    d += 3 * x;
    for (; x + 1 < width; x += 2, s += 4, d += 6) {
        yuvPixel(s[o.y0], s[o.u], s[o.v], d);
        yuvPixel(s[o.y1], s[o.u], s[o.v], d + 3);
    }
    if (x < width)
        yuvPixel(s[o.y0], s[o.u], s[o.v], d);
}

#if defined(VQ_YUV_X86)

// The formula split so that every step fits signed 16-bit lanes, exactly: with K = 42 C + 128,
//   298 C + 516 D + 128         = 256 (C + 2 D) + (K + 4 D)
//   298 C - 100 D - 208 E + 128 = 256 (C - E)   + (K - 100 D + 48 E)
//   298 C + 409 E + 128         = 256 (C + 2 E) + (K - 103 E)
// and floor((256 a + b) / 256) = a + (b >> 8). The parts in brackets stay within -19388 .. 29062.
// Each macro expansion works on one vector type; y16 holds Y per pixel, ch16 U, V, U, V, ...
#define VQ_YUV_TO_BGR16(P, AND, OR, y16, ch16, b, g, r)                                                 \
    do {                                                                                          \
        const auto mask32 = P##_set1_epi32(0xFFFF);                                               \
        const auto uLane = AND(ch16, mask32);                                       \
        const auto vLane = P##_srli_epi32(ch16, 16);                                              \
        const auto c = P##_sub_epi16(y16, P##_set1_epi16(16));                                    \
        const auto d = P##_sub_epi16(OR(uLane, P##_slli_epi32(uLane, 16)),          \
                                     P##_set1_epi16(128));                                        \
        const auto e = P##_sub_epi16(OR(vLane, P##_slli_epi32(vLane, 16)),          \
                                     P##_set1_epi16(128));                                        \
        const auto k = P##_add_epi16(P##_mullo_epi16(c, P##_set1_epi16(42)), P##_set1_epi16(128)); \
        const auto bx = P##_add_epi16(k, P##_slli_epi16(d, 2));                                   \
        const auto gx = P##_add_epi16(P##_sub_epi16(k, P##_mullo_epi16(d, P##_set1_epi16(100))),  \
                                      P##_mullo_epi16(e, P##_set1_epi16(48)));                    \
        const auto rx = P##_sub_epi16(k, P##_mullo_epi16(e, P##_set1_epi16(103)));                \
        b = P##_add_epi16(P##_add_epi16(c, P##_add_epi16(d, d)), P##_srai_epi16(bx, 8));          \
        g = P##_add_epi16(P##_sub_epi16(c, e), P##_srai_epi16(gx, 8));                            \
        r = P##_add_epi16(P##_add_epi16(c, P##_add_epi16(e, e)), P##_srai_epi16(rx, 8));          \
    } while (false)

// Eight pixels a step; the 24 bytes are interleaved through a small buffer (SSE2 has no byte
// shuffle).
void rowSse2(const std::uint8_t *s, std::uint8_t *d, int width, Offsets o)
{
    const __m128i low = _mm_set1_epi16(0x00FF);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * x));
        const __m128i y16 = o.y0 == 0 ? _mm_and_si128(in, low) : _mm_srli_epi16(in, 8);
        const __m128i ch16 = o.y0 == 0 ? _mm_srli_epi16(in, 8) : _mm_and_si128(in, low);
        __m128i b, g, r;
        VQ_YUV_TO_BGR16(_mm, _mm_and_si128, _mm_or_si128, y16, ch16, b, g, r);
        alignas(16) std::uint8_t bg[16], rr[16];
        _mm_store_si128(reinterpret_cast<__m128i *>(bg), _mm_packus_epi16(b, g));
        _mm_store_si128(reinterpret_cast<__m128i *>(rr), _mm_packus_epi16(r, r));
        std::uint8_t *out = d + 3 * x;
        for (int p = 0; p < 8; ++p) {
            out[3 * p] = bg[p];
            out[3 * p + 1] = bg[8 + p];
            out[3 * p + 2] = rr[p];
        }
    }
    rowScalar(s, d, x, width, o);
}

// Byte shuffles from packed (B0..B7, G0..G7) and (R0..R7, ...) to B, G, R pixel order: output
// bytes `from` .. from + 15 of the 24 for eight pixels; -1 (0x80) leaves a zero.
constexpr std::array<std::int8_t, 16> shuffleOf(int from, bool red)
{
    std::array<std::int8_t, 16> m{};
    for (int j = 0; j < 16; ++j) {
        const int at = from + j, pixel = at / 3, channel = at % 3;
        if (at >= 24 || (channel == 2) != red)
            m[j] = -1;
        else
            m[j] = static_cast<std::int8_t>(channel == 1 ? 8 + pixel : pixel);
    }
    return m;
}

__attribute__((target("avx2"))) __m256i loadShuffle(const std::array<std::int8_t, 16> &m)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m.data())));
}

// Sixteen pixels a step, eight in each 128-bit half.
__attribute__((target("avx2"))) void rowAvx2(const std::uint8_t *s, std::uint8_t *d, int width,
                                             Offsets o)
{
    static constexpr auto kFirstBg = shuffleOf(0, false), kFirstR = shuffleOf(0, true),
                          kSecondBg = shuffleOf(16, false), kSecondR = shuffleOf(16, true);
    const __m256i firstBg = loadShuffle(kFirstBg), firstR = loadShuffle(kFirstR),
                  secondBg = loadShuffle(kSecondBg), secondR = loadShuffle(kSecondR);
    const __m256i low = _mm256_set1_epi16(0x00FF);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 2 * x));
        const __m256i y16 = o.y0 == 0 ? _mm256_and_si256(in, low) : _mm256_srli_epi16(in, 8);
        const __m256i ch16 = o.y0 == 0 ? _mm256_srli_epi16(in, 8) : _mm256_and_si256(in, low);
        __m256i b, g, r;
        VQ_YUV_TO_BGR16(_mm256, _mm256_and_si256, _mm256_or_si256, y16, ch16, b, g, r);
        const __m256i bg = _mm256_packus_epi16(b, g), rr = _mm256_packus_epi16(r, r);
        const __m256i first = _mm256_or_si256(_mm256_shuffle_epi8(bg, firstBg),
                                              _mm256_shuffle_epi8(rr, firstR));
        const __m256i second = _mm256_or_si256(_mm256_shuffle_epi8(bg, secondBg),
                                               _mm256_shuffle_epi8(rr, secondR));
        std::uint8_t *out = d + 3 * x;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(first));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 16), _mm256_castsi256_si128(second));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 24), _mm256_extracti128_si256(first, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 40), _mm256_extracti128_si256(second, 1));
    }
    rowScalar(s, d, x, width, o);
}

#undef VQ_YUV_TO_BGR16

#endif

} // namespace

bool simdPathAvailable(SimdPath path)
{
    switch (path) {
    case SimdPath::Scalar: return true;
#if defined(VQ_YUV_X86)
    case SimdPath::Sse2: return true;
    case SimdPath::Avx2: return __builtin_cpu_supports("avx2");
#else
    case SimdPath::Sse2:
    case SimdPath::Avx2: return false;
#endif
    }
    return false;
}

SimdPath bestSimdPath()
{
    static const SimdPath best = simdPathAvailable(SimdPath::Avx2)   ? SimdPath::Avx2
                                 : simdPathAvailable(SimdPath::Sse2) ? SimdPath::Sse2
                                                                     : SimdPath::Scalar;
    return best;
}

void convertPacked422(const std::uint8_t *src, int srcStride, int width, int height,
                      std::uint8_t *dst, int dstStride, Packed422 order, SimdPath path)
{
    if (!simdPathAvailable(path))
        path = SimdPath::Scalar;
    const Offsets o = offsetsOf(order);
    const std::size_t used = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *s = src + static_cast<std::ptrdiff_t>(y) * srcStride;
        std::uint8_t *d = dst + static_cast<std::ptrdiff_t>(height - 1 - y) * dstStride;
        switch (path) {
#if defined(VQ_YUV_X86)
        case SimdPath::Avx2: rowAvx2(s, d, width, o); break;
        case SimdPath::Sse2: rowSse2(s, d, width, o); break;
#endif
        default: rowScalar(s, d, 0, width, o); break;
        }
        if (static_cast<std::size_t>(dstStride) > used)
            std::memset(d + used, 0, static_cast<std::size_t>(dstStride) - used);
    }
}

} // namespace vq::capture
