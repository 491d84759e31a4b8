#pragma once
// The effect routines of the pixel store. Each rewrites the pixels of one store in place, in
// integer arithmetic except for the sines of Wave and Rotate, which run in long double. The output
// bytes are exact: rounding, visiting order and whether a neighbour is read before or after it
// changed are all fixed. An empty store is left alone by every routine; padding bytes are never
// read or written.
//
// The names are the store's own routine names; call them as free functions on the store:
//
//   GrayScale(store);                 Lightness(store, 60);          Saturation(store, 500);
//   Contrast(store, 80);              ApplyColor(store, r, g, b);    Tint(store, r, g, b);
//   Invert(store);                    MakeMask(store, key);          ReplaceColor(store, from, to);
//   AlphaBlend(store, blend, 75, true);
//   BlurPass(store, 1);               GaussianBlur(store, 2);        Sharpen(store, 1);
//   Sponge(store, 10);                Sponge(store, 10, generator);  Emboss(store);
//   Flip(store, true);                Wave(store, 20, 15, 5, false); Rotate(store, {-1, -1}, 10);
//
// Every routine accepts any argument value; values past the option editors' ranges give defined
// results and never hang (see each routine). One thread per store at a time; routines on
// different stores may run on different threads.
#include <cstdint>
#include <stdexcept>

#include "imaging/pixel_store.h"

namespace vq::imaging {

/// Raised by AlphaBlend when stretching is not allowed and the sizes differ.
struct InvalidOperation : std::logic_error {
    using std::logic_error::logic_error;
};

/// Centre of a rotation; a negative coordinate means the middle of the picture (W / 2, H / 2).
struct Point {
    std::int32_t x = -1;
    std::int32_t y = -1;
};

/// Uniform random integers for Sponge.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    /// Uniform in 0 .. m - 1, and 0 when m is 0. Every call consumes exactly one draw.
    virtual std::uint32_t random(std::uint32_t m) = 0;
    /// Consumes `draws` draws whose values are not needed.
    virtual void skip(std::uint64_t draws);
};

/// Counter-based generator: draw t is a pure function of (seed, t), so results can be
/// reproduced and computed out of order.
class CounterRandom final : public RandomSource {
public:
    explicit CounterRandom(std::uint64_t seed) : seed_(seed) {}
    std::uint32_t random(std::uint32_t m) override;
    void skip(std::uint64_t draws) override { position_ += draws; }
    /// The 32-bit value of draw t: splitmix64 of the counter, so draws do not depend on t.
    std::uint32_t at(std::uint64_t t) const
    {
        std::uint64_t z = seed_ + (t + 1) * 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<std::uint32_t>(z >> 32);
    }
    /// random(m) of draw t.
    static std::uint32_t scale(std::uint32_t value, std::uint32_t m)
    {
        return static_cast<std::uint32_t>((std::uint64_t{value} * m) >> 32);
    }
    std::uint64_t position() const { return position_; }
    std::uint64_t seed() const { return seed_; }

private:
    std::uint64_t seed_;
    std::uint64_t position_ = 0;
};

/// The generator Sponge uses when none is given: one per thread, seeded once per process run.
RandomSource &defaultRandom();

// --- per-pixel routines ----------------------------------------------------------------------

/// Each pixel becomes g, g, g with g = b / 3 + g / 3 + r / 3 (each part truncated).
void GrayScale(TfcBitmap &store);
/// L > 0 lightens toward 255, L < 0 darkens toward 0; |L| >= 256 gives all 255 or all 0.
void Lightness(TfcBitmap &store, std::int32_t L);
/// 256 keeps the colours, 0 gives gray, more exaggerates. S is taken within 0 .. 65792.
void Saturation(TfcBitmap &store, std::int32_t S);
/// Positive C spreads values away from 128, negative C pulls them toward it.
void Contrast(TfcBitmap &store, std::int32_t C);
/// Each channel c becomes c - 192 + its colour part (clamped); 192, 192, 192 changes nothing.
/// Pixels equal to the store's transparentColor (when set) are left alone.
void ApplyColor(TfcBitmap &store, std::int32_t red, std::int32_t green, std::int32_t blue);
/// Each channel gets its offset added (clamped).
void Tint(TfcBitmap &store, std::int32_t red, std::int32_t green, std::int32_t blue);
void Invert(TfcBitmap &store);
/// Pixels equal to `key` become black, all others white.
void MakeMask(TfcBitmap &store, Pixel key);
void ReplaceColor(TfcBitmap &store, Pixel from, Pixel to);

/// Moves each channel amount/256 of the way toward `blend`: c + floor(amount * (b - c) / 256).
/// A blend of another size is stretched to this size (smoothly when blend.smoothStretching) when
/// `allowStretch`, else InvalidOperation is raised and nothing changes. When blend.transparent,
/// pixels whose (stretched) blend pixel equals its top-left pixel stay. An empty blend changes
/// nothing.
void AlphaBlend(TfcBitmap &store, const TfcBitmap &blend, std::uint8_t amount, bool allowStretch);

// --- neighbourhood routines (in place, rows from the top, left to right) ----------------------

/// Each channel becomes the mean (shr 2) of the pixels (x +- r, y +- r), clamped to the picture,
/// reading neighbours already visited with their new values.
void BlurPass(TfcBitmap &store, std::int32_t r);
/// BlurPass(n), BlurPass(n - 1), ..., BlurPass(1); nothing when n < 1.
void GaussianBlur(TfcBitmap &store, std::int32_t n);
/// Twice the centre minus the mean of the eight neighbours at distance r (clamped, in place).
void Sharpen(TfcBitmap &store, std::int32_t r);
/// Each pixel becomes a copy of a random neighbour at most n - 1 away (three draws per pixel:
/// k = random(n), then random(2k) twice). n <= 1 leaves the picture unchanged and still consumes
/// 3 * W * H draws.
void Sponge(TfcBitmap &store, std::int32_t n, RandomSource &random);
void Sponge(TfcBitmap &store, std::int32_t n);
/// Each channel becomes ((255 - n) + c) shr 1 with n the neighbour below-right as it was before.
void Emboss(TfcBitmap &store);
/// Mirror left to right (horizontal) or top to bottom.
void Flip(TfcBitmap &store, bool horizontal);

// --- routines that read the unchanged picture -------------------------------------------------

/// Shifts rows by round(ratio * sin(j / yDiv)) and columns by round(ratio * sin(d / xDiv)).
/// Without `wrap` pixels shifted in from outside are white; with it they are folded back in.
/// Nothing happens when xDiv or yDiv is 0.
void Wave(TfcBitmap &store, long double xDiv, long double yDiv, long double ratio, bool wrap);
/// Turns the picture clockwise by `angle` degrees about `centre`, without interpolation; the
/// uncovered corners take the colour of the top-left pixel. The size stays.
void Rotate(TfcBitmap &store, Point centre, long double angle);

} // namespace vq::imaging
