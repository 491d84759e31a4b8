#include "capture/motion_sensing.h"

#include <algorithm>
#include <cfloat>

namespace vq::capture {

static_assert(LDBL_MANT_DIG >= 64, "the percentage is evaluated in extended precision");

std::size_t motionSampleSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) >> 5) * 4;
    return stride * static_cast<std::size_t>(height);
}

std::uint64_t countUnchangedBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  int tolerance)
{
    if (tolerance < 0)
        return 0;
    const auto tol = static_cast<std::uint8_t>(std::min(tolerance, 255));
    // |x - y| in 8 bits without branches, so the loop vectorises.
    const auto unchanged = [tol](std::uint8_t x, std::uint8_t y) {
        const auto d = static_cast<std::uint8_t>(std::max(x, y) - std::min(x, y));
        return static_cast<std::uint8_t>(d <= tol);
    };
    const std::size_t size = std::min(a.size(), b.size());
    const std::uint8_t *pa = a.data();
    const std::uint8_t *pb = b.data();
    // 8-bit lane counters (vectorised by the compiler), flushed before they can overflow. The
    // total is 64-bit: a float count stops at 2^24 and made big frames look like motion.
    constexpr std::size_t kLanes = 32;
    constexpr std::size_t kBlock = kLanes * 255;
    std::uint64_t total = 0;
    std::size_t i = 0;
    while (size - i >= kLanes) {
        const std::size_t blockEnd = i + std::min(kBlock, (size - i) / kLanes * kLanes);
        std::uint8_t lanes[kLanes] = {};
        for (; i < blockEnd; i += kLanes)
            for (std::size_t j = 0; j < kLanes; ++j)
                lanes[j] = static_cast<std::uint8_t>(lanes[j] + unchanged(pa[i + j], pb[i + j]));
        for (std::uint8_t lane : lanes)
            total += lane;
    }
    for (; i < size; ++i)
        total += unchanged(pa[i], pb[i]);
    return total;
}

float motionPercent(std::uint64_t unchanged, std::uint64_t size)
{
    const long double e = static_cast<long double>(unchanged);
    const long double denominator = e + static_cast<long double>(size);
    if (denominator == 0)
        return 0.0f;
    // Evaluated in extended precision and then stored as a float: 29 of 100 is exactly 29 that
    // way, while a double gives 28.999999999999996 and a motion at sensibility 29.
    return static_cast<float>(e / denominator * 100.0L);
}

bool detectMotion(std::span<const std::uint8_t> current, std::span<const std::uint8_t> previous,
                  int sensibility)
{
    if (current.size() != previous.size())
        return false;
    const float pct = motionPercent(countUnchangedBytes(current, previous), current.size());
    return static_cast<float>(sensibility) > pct;
}

MotionSampler::Step MotionSampler::step(std::span<const std::uint8_t> frame, int sensibility)
{
    Step result;
    counter_ = counter_ > 1 ? 0 : counter_ + 1;
    if (counter_ != 1)
        return result;
    result.sampled = true;
    if (hasPrevious_ && previous_.size() == frame.size()) {
        result.compared = true;
        result.motion = detectMotion(frame, previous_, sensibility);
    }
    previous_.assign(frame.begin(), frame.end());
    hasPrevious_ = true;
    return result;
}

void MotionSampler::clear()
{
    previous_.clear();
    previous_.shrink_to_fit();
    hasPrevious_ = false;
}

} // namespace vq::capture
