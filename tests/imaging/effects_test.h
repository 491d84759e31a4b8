#pragma once
// Small pictures for the effect tests: one value per pixel put into blue, green and red alike,
// with every padding byte set to a sentinel that no routine may change.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/effects.h"

namespace vq::imaging::testing {

using Grid = std::vector<std::vector<int>>;

inline constexpr std::uint8_t kPaddingSentinel = 0xA5;

/// 4 x 3 picture with distinct values and sharp edges.
inline const Grid kPictureP = {{10, 200, 30, 90}, {250, 0, 120, 60}, {40, 80, 160, 220}};
/// 4 x 4 ramp 0 .. 15, row by row.
inline const Grid kRampR = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}};

inline void setPadding(TfcBitmap &store)
{
    if (store.isBlank())
        return;
    std::uint8_t *base = store.writablePixels();
    for (std::int32_t y = 0; y < store.height(); ++y)
        for (std::int32_t i = 3 * store.width(); i < store.rowBytes(); ++i)
            base[std::int64_t{y} * store.rowBytes() + i] = kPaddingSentinel;
}

inline bool paddingIntact(const TfcBitmap &store)
{
    for (std::int32_t y = 0; y < store.height(); ++y)
        for (std::int32_t i = 3 * store.width(); i < store.rowBytes(); ++i)
            if (store.row(y)[i] != kPaddingSentinel)
                return false;
    return true;
}

/// Store of grid[y][x] in all three channels.
inline void fillGray(TfcBitmap &store, const Grid &grid)
{
    const auto h = static_cast<std::int32_t>(grid.size());
    const auto w = static_cast<std::int32_t>(grid.empty() ? 0 : grid[0].size());
    store.resizeBlank(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const auto v = static_cast<std::uint8_t>(grid[y][x]);
            store.setPixel(x, y, Pixel{v, v, v});
        }
    setPadding(store);
}

/// Channel `k` (0 blue, 1 green, 2 red) of every pixel.
inline Grid channel(const TfcBitmap &store, int k = 0)
{
    Grid grid(static_cast<std::size_t>(store.height()));
    for (std::int32_t y = 0; y < store.height(); ++y)
        for (std::int32_t x = 0; x < store.width(); ++x)
            grid[y].push_back(store.row(y)[3 * x + k]);
    return grid;
}

/// Whole pixel bytes (padding left out), for comparing two stores.
inline std::vector<std::uint8_t> pixelBytes(const TfcBitmap &store)
{
    std::vector<std::uint8_t> bytes;
    for (std::int32_t y = 0; y < store.height(); ++y)
        bytes.insert(bytes.end(), store.row(y), store.row(y) + 3 * store.width());
    return bytes;
}

/// Deterministic colourful picture.
inline void fillNoise(TfcBitmap &store, std::int32_t w, std::int32_t h, std::uint64_t seed)
{
    store.resizeBlank(w, h);
    std::uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t i = 0; i < 3 * w; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            store.writableRow(y)[i] = static_cast<std::uint8_t>(state >> 56);
        }
    setPadding(store);
}

/// Gray picture check: every pixel has B = G = R, then the grid of values.
inline Grid grayResult(const TfcBitmap &store)
{
    const Grid b = channel(store, 0);
    EXPECT_EQ(b, channel(store, 1));
    EXPECT_EQ(b, channel(store, 2));
    EXPECT_TRUE(paddingIntact(store));
    return b;
}

} // namespace vq::imaging::testing
