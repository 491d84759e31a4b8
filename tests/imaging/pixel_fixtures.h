#pragma once
// Small pictures for the imaging tests.
#include <cstdint>
#include <vector>

#include "imaging/pixel_store.h"

namespace vq::imaging::testing {

/// A store whose pixels take one value per pixel in all three channels, rows top-down.
inline void setGray(TfcBitmap &s, std::int32_t w, std::int32_t h, const std::vector<int> &values)
{
    s.resizeBlank(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const auto v = static_cast<std::uint8_t>(values[static_cast<std::size_t>(y * w + x)]);
            s.setPixel(x, y, Pixel{v, v, v});
        }
}

/// The blue channel of every pixel, rows top-down.
inline std::vector<int> blues(const TfcBitmap &s)
{
    std::vector<int> out;
    for (std::int32_t y = 0; y < s.height(); ++y)
        for (std::int32_t x = 0; x < s.width(); ++x)
            out.push_back(s.pixel(x, y).b);
    return out;
}

/// Distinct colours per pixel: b = x * 7 + 1, g = y * 11 + 2, r = (x + 3 * y) * 5 + 3.
inline void setPattern(TfcBitmap &s, std::int32_t w, std::int32_t h)
{
    s.resizeBlank(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            s.setPixel(x, y, Pixel{static_cast<std::uint8_t>(x * 7 + 1), static_cast<std::uint8_t>(y * 11 + 2),
                                   static_cast<std::uint8_t>((x + 3 * y) * 5 + 3)});
}

/// Every pixel byte of the store, row by row, padding left out.
inline std::vector<std::uint8_t> pixelBytes(const TfcBitmap &s)
{
    std::vector<std::uint8_t> out;
    for (std::int32_t y = 0; y < s.height(); ++y)
        out.insert(out.end(), s.row(y), s.row(y) + 3 * s.width());
    return out;
}

/// Counts notifications of a store.
struct NotifyCounter {
    explicit NotifyCounter(TfcBitmap &s) : store(s)
    {
        id = s.addChangeListener([this](TfcBitmap &) { ++count; });
    }
    ~NotifyCounter() { store.removeChangeListener(id); }
    TfcBitmap &store;
    TfcBitmap::ListenerId id;
    int count = 0;
};

} // namespace vq::imaging::testing
