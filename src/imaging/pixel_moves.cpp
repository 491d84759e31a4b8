#include "imaging/pixel_moves.h"

#include <cstring>

#include "imaging/effects_avx2.h"
#include "imaging/effects_fast.h"
#include "imaging/effects_fused.h"
#include "imaging/thread_pool.h"

namespace vq::imaging::fast {

namespace {
// Wave paints white: as an index, it stands for "white". Larger pictures take the kernels.
constexpr std::int64_t kWhiteIndex = 0xFFFFFF;
} // namespace

void runMoves(PixelSpan p, const Moves &m, ThreadPool *pool)
{
    flip(p, m.flipHorizontal, m.flipVertical, pool);
    if (m.waveOn())
        wave(p, m.waveXDiv, m.waveYDiv, m.waveRatio, m.waveWrap, pool);
    if (m.angle != 0)
        rotate(p, m.centre, m.angle, pool);
}

void PixelMoves::run(PixelSpan p, const Moves &moves, ThreadPool *pool)
{
    if (p.empty())
        return;
    if (moves == last_ && p.width == lastW_ && p.height == lastH_) {
        runs_ += runs_ < 2 ? 1 : 0;
    } else {
        last_ = moves;
        lastW_ = p.width;
        lastH_ = p.height;
        runs_ = 1;
        tableOn_ = false;
        // A table for other steps or another size is not kept (a full frame of offsets).
        std::vector<std::int32_t>().swap(from_);
        std::vector<std::uint8_t>().swap(source_);
    }
    // The flips alone are cheaper than a gather. Steps seen once (a slider being dragged
    // changes them every frame) are not worth a table.
    if (!moves.waveOn() && moves.angle == 0) {
        flip(p, moves.flipHorizontal, moves.flipVertical, pool);
        return;
    }
    if (runs_ == 2 && !tableOn_)
        tableOn_ = build(p.width, p.height, moves, pool);
    if (tableOn_)
        gather(p, pool);
    else
        runMoves(p, moves, pool);
    if (runs_ == 2 && !tableOn_)
        runs_ = 3; // too large for the table: do not try again
}

bool PixelMoves::build(std::int32_t w, std::int32_t h, const Moves &moves, ThreadPool *pool)
{
    const std::int64_t W = w, count = W * h;
    if (count >= kWhiteIndex)
        return false;
    // A picture whose pixels hold their own index: the kernels move the indices exactly as they
    // would move colours, so afterwards each pixel names the one it comes from.
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(3 * count));
    const PixelSpan s{indices.data(), w, h, 3 * W};
    forRows(pool, h, w, [&](std::int64_t y0, std::int64_t y1) {
        for (std::int64_t i = y0 * W; i < y1 * W; ++i) {
            indices[3 * i] = static_cast<std::uint8_t>(i);
            indices[3 * i + 1] = static_cast<std::uint8_t>(i >> 8);
            indices[3 * i + 2] = static_cast<std::uint8_t>(i >> 16);
        }
    });
    runMoves(s, moves, pool);
    from_.resize(static_cast<std::size_t>(count));
    forRows(pool, h, w, [&](std::int64_t y0, std::int64_t y1) {
        for (std::int64_t i = y0 * W; i < y1 * W; ++i) {
            const std::int64_t index = indices[3 * i] | indices[3 * i + 1] << 8 | indices[3 * i + 2] << 16;
            from_[i] = static_cast<std::int32_t>(3 * (index == kWhiteIndex ? count : index));
        }
    });
    source_.assign(static_cast<std::size_t>(3 * count + 4), 255);
    return true;
}

void PixelMoves::gather(PixelSpan p, ThreadPool *pool)
{
    const std::int64_t W = p.width, rowLength = 3 * W;
    std::uint8_t *source = source_.data();
    forRows(pool, p.height, W, [&](std::int64_t y0, std::int64_t y1) {
        for (std::int64_t y = y0; y < y1; ++y)
            std::memcpy(source + y * rowLength, p.row(y), static_cast<std::size_t>(rowLength));
    });
    // Four bytes a pixel (the source has a spare byte at its end); the fourth is the next
    // pixel's first, written again right after, and the last pixel of a row takes three.
    const bool vectors = avx2Enabled();
    forRows(pool, p.height, W, [&](std::int64_t y0, std::int64_t y1) {
        for (std::int64_t y = y0; y < y1; ++y) {
            std::uint8_t *out = p.row(y);
            const std::int32_t *from = from_.data() + y * W;
            for (std::int64_t x = vectors ? avx2::gatherPixels(out, source, from, W) : 0; x < W - 1; ++x) {
                std::uint32_t v;
                std::memcpy(&v, source + from[x], 4);
                std::memcpy(out + 3 * x, &v, 4);
            }
            std::memcpy(out + 3 * (W - 1), source + from[W - 1], 3);
        }
    });
}

} // namespace vq::imaging::fast
