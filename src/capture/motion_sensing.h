#pragma once
// Motion compare of raw camera frames: the share of bytes that stayed the same between two
// samples, against the "Motion detection Sensibility" threshold. A byte counts as unchanged
// within a small tolerance: every real sensor has noise, and exact equality could not tell a
// still scene from a moving one.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vq::capture {

/// Bytes of a motion sample: the 24-bit bottom-up pixel area of a W x H frame, rows padded to 4.
std::size_t motionSampleSize(int width, int height);

/// The largest difference between two samples' bytes that still counts as unchanged.
inline constexpr int kMotionTolerance = 16;

/// Byte positions at which the buffers differ by at most `tolerance`, over the shorter length.
std::uint64_t countUnchangedBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  int tolerance = kMotionTolerance);

/// unchanged / (unchanged + size) x 100, stored as a float: two identical samples give 50 and
/// samples without one unchanged byte give 0. Stored thresholds are tuned to this scale.
float motionPercent(std::uint64_t unchanged, std::uint64_t size);

/// Motion when the sensibility is strictly greater than the percentage of the two samples.
/// Samples of different sizes are not compared (false).
bool detectMotion(std::span<const std::uint8_t> current, std::span<const std::uint8_t> previous,
                  int sensibility);

/// The sampling cadence: a sample on every third composition with sensing active (the 1st, 4th,
/// 7th, ...), compared with the previous sample when both have the same size. The previous sample
/// survives pauses; a size change replaces it without a comparison. Main thread.
class MotionSampler {
public:
    struct Step {
        bool sampled = false;  ///< this composition took a sample
        bool compared = false; ///< it was compared with the previous one
        bool motion = false;
    };

    /// One composition with sensing active. `frame` is the current sample's bytes; it is only
    /// read when this step samples.
    Step step(std::span<const std::uint8_t> frame, int sensibility);

    int counter() const { return counter_; }
    bool hasPrevious() const { return hasPrevious_; }
    std::size_t previousSize() const { return previous_.size(); }
    /// Frees the previous sample (shut-down).
    void clear();

private:
    int counter_ = 0;
    bool hasPrevious_ = false;
    std::vector<std::uint8_t> previous_;
};

} // namespace vq::capture
