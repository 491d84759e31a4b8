#pragma once
// The test pattern camera: deterministic frames (frame n is a pure function of the pattern, n and
// the seed) in every format the layer decodes, with faults that tests switch on. The program
// lists it only when VQ_SYNTHETIC_CAMERA is set.
#include "platform/capture/capture_device.h"
#include "platform/capture/footage_source.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vq::capture {

enum class SyntheticPattern { MovingBox = 0, Bars, Gradient, Checkerboard, Solid };

/// How consecutive frames differ.
enum class SyntheticMotion {
    Normal,      // the box moves, the counter counts
    Identical,   // every frame equals frame 0
    AllChanged,  // every byte differs from the previous frame's
    Fraction,    // exactly `changedFraction` of the bytes differ
};

struct SyntheticSize {
    int width = 0;
    int height = 0;
    bool operator==(const SyntheticSize &) const = default;
};

struct SyntheticConfig {
    std::string name = "Test Pattern Camera";
    std::string version = "synthetic:0";
    Caps caps{false, true, true, true, false};
    bool failConnect = false;
    bool failCaps = false;
    /// Offered formats in order of preference; the first is the initial one.
    std::vector<std::uint32_t> fourccs = {kFourccBgr24, kFourccYuy2, kFourccUyvy,
                                          kFourccY800,  kFourccMjpg, kFourccNv12};
    std::vector<SyntheticSize> sizes = {{160, 120}, {176, 144}, {320, 240}, {352, 288},
                                        {640, 480}, {1280, 720}, {1920, 1080}};
    SyntheticSize initialSize{320, 240};
    /// A camera that keeps this size whatever is asked.
    std::optional<SyntheticSize> stickySize;
    std::uint32_t usPerFrame = 33333;
    SyntheticPattern pattern = SyntheticPattern::MovingBox;
    SyntheticMotion motion = SyntheticMotion::Normal;
    double changedFraction = 0.0;
    std::uint32_t seed = 0;
    int speed = 4;  // box pixels per frame
    /// MJPEG frames without Huffman tables, as UVC cameras send them.
    bool mjpegWithoutDht = false;
    int jpegQuality = 90;
    /// Extra bytes per row of the packed YUV formats.
    int rowPadding = 0;
    /// Frames from a video file instead of the pattern (the motion modes then do nothing).
    std::shared_ptr<FootageSource> footage;
};

/// The test camera that plays `footage`: its size only, at the file's frame rate.
SyntheticConfig footageCameraConfig(std::shared_ptr<FootageSource> footage);

/// Renders frame `n` as top-down B, G, R rows of width * 3 bytes.
std::vector<std::uint8_t> renderSyntheticBgr(const SyntheticConfig &config, int width, int height,
                                             std::uint64_t n);
/// Frame `n` in the given format, as the camera delivers it. `format` gives size and stride.
std::vector<std::uint8_t> syntheticFrame(const SyntheticConfig &config, const Format &format,
                                         std::uint64_t n);
/// The layer's format for a code and size (stride and image size included).
Format syntheticFormat(const SyntheticConfig &config, std::uint32_t fourcc, int width, int height);
/// Removes every DHT segment from a JPEG file.
std::vector<std::uint8_t> stripJpegHuffmanTables(const std::vector<std::uint8_t> &jpeg);

/// One camera instance: its configuration and the faults a test switches on at run time.
/// Thread-safe.
class SyntheticCamera {
public:
    explicit SyntheticCamera(SyntheticConfig config) : config_(std::move(config)) {}

    SyntheticConfig config() const;
    void setPattern(SyntheticPattern pattern);
    void setMotion(SyntheticMotion motion, double fraction = 0.0);

    std::atomic<bool> grabFails{false};
    std::atomic<bool> shortFrames{false};
    std::atomic<bool> corruptMjpeg{false};
    /// Lose the device once this many frames were delivered (0: never).
    std::atomic<std::uint64_t> loseAfterFrames{0};
    std::atomic<bool> capturingNeverClears{false};

    /// Reported through the error callback at the next frame.
    void injectError(int id, std::string text);
    /// The driver switches to another size behind the program's back.
    void changeSizeBehindBack(int width, int height);

private:
    friend class SyntheticDevice;
    std::optional<std::pair<int, std::string>> takeError();
    std::optional<SyntheticSize> takeSizeChange();

    mutable std::mutex mutex_;
    SyntheticConfig config_;
    std::optional<std::pair<int, std::string>> pendingError_;
    std::optional<SyntheticSize> pendingSize_;
};

class SyntheticBackend final : public CaptureBackend {
public:
    explicit SyntheticBackend(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
    void addCamera(std::shared_ptr<SyntheticCamera> camera) { cameras_.push_back(std::move(camera)); }

    std::vector<DriverInfo> drivers() override;
    std::unique_ptr<CaptureDevice> open(const DriverInfo &driver) override;

private:
    std::shared_ptr<Clock> clock_;
    std::vector<std::shared_ptr<SyntheticCamera>> cameras_;
};

} // namespace vq::capture
