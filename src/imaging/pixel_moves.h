#pragma once
// The chain's last steps (the flips, Wave and Rotate) only move pixels or paint them white: all
// together they are one table of where each pixel comes from. A live imager runs the same steps
// frame after frame, so the table is kept until they or the picture size change, and each frame
// becomes one copy and one gather.
#include <cstdint>
#include <vector>

#include "imaging/reference.h"

namespace vq::imaging {

class ThreadPool;

namespace fast {

/// The moving steps of one run; Wave is off while any of its three values is 0, Rotate at 0.
struct Moves {
    bool flipHorizontal = false, flipVertical = false;
    std::int32_t waveXDiv = 0, waveYDiv = 0, waveRatio = 0;
    bool waveWrap = false;
    std::int32_t angle = 0;
    Point centre;

    bool waveOn() const { return waveRatio != 0 && waveXDiv != 0 && waveYDiv != 0; }
    bool operator==(const Moves &o) const
    {
        return flipHorizontal == o.flipHorizontal && flipVertical == o.flipVertical &&
               waveXDiv == o.waveXDiv && waveYDiv == o.waveYDiv && waveRatio == o.waveRatio &&
               waveWrap == o.waveWrap && angle == o.angle && centre.x == o.centre.x &&
               centre.y == o.centre.y;
    }
};

/// Runs the steps through the flip, wave and rotate kernels, or through a kept table once the
/// same steps come a second time: the same bytes either way. One thread at a time.
class PixelMoves {
public:
    void run(PixelSpan p, const Moves &moves, ThreadPool *pool);

private:
    bool build(std::int32_t w, std::int32_t h, const Moves &moves, ThreadPool *pool);
    void gather(PixelSpan p, ThreadPool *pool);

    Moves last_;                       // the previous run's steps and size
    std::int32_t lastW_ = 0, lastH_ = 0;
    int runs_ = 0;                     // runs in a row with them
    bool tableOn_ = false;             // the table holds last_ at lastW_ x lastH_
    std::vector<std::int32_t> from_;   // per output pixel, the byte offset in source_
    std::vector<std::uint8_t> source_; // the picture packed, then a white pixel and a spare byte
};

/// The steps one kernel after another.
void runMoves(PixelSpan p, const Moves &moves, ThreadPool *pool);

} // namespace fast
} // namespace vq::imaging
