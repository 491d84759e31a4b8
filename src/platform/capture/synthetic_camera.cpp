#include "platform/capture/synthetic_camera.h"

#include "platform/jpeg/jpeg_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vq::capture {

namespace {

constexpr std::uint32_t kControlBrightness = 1;
constexpr std::uint32_t kControlContrast = 2;
constexpr std::uint32_t kControlPattern = 3;
constexpr std::uint32_t kControlMotion = 4;
constexpr std::uint32_t kControlSpeed = 5;

std::uint8_t clampByte(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

void basePixel(const SyntheticConfig &c, int x, int y, int w, int h, std::uint8_t *px)
{
    const int s = static_cast<int>(c.seed % 256);
    switch (c.pattern) {
    case SyntheticPattern::Bars: {
        static constexpr std::uint8_t kBars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0},
                                                     {0, 255, 0},     {255, 0, 255}, {0, 0, 255},
                                                     {255, 0, 0},     {0, 0, 0}};
        const int bar = std::min(7, x * 8 / std::max(1, w));
        px[0] = kBars[bar][0];
        px[1] = kBars[bar][1];
        px[2] = kBars[bar][2];
        return;
    }
    case SyntheticPattern::Gradient:
        px[0] = px[1] = px[2] = static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1));
        return;
    case SyntheticPattern::Checkerboard: {
        const std::uint8_t v = ((x / 16 + y / 16) % 2) ? 230 : 25;
        px[0] = px[1] = px[2] = v;
        return;
    }
    case SyntheticPattern::Solid:
        px[0] = static_cast<std::uint8_t>(s);
        px[1] = static_cast<std::uint8_t>(128 + s / 2);
        px[2] = static_cast<std::uint8_t>(255 - s);
        return;
    case SyntheticPattern::MovingBox:
    default:
        px[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1));
        px[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1));
        px[2] = static_cast<std::uint8_t>((s * 53 + 96) & 0xFF);
        return;
    }
}

void fillRect(std::vector<std::uint8_t> &bgr, int w, int h, int x0, int y0, int rw, int rh,
              std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    for (int y = std::max(0, y0); y < std::min(h, y0 + rh); ++y) {
        for (int x = std::max(0, x0); x < std::min(w, x0 + rw); ++x) {
            std::uint8_t *px = &bgr[(static_cast<std::size_t>(y) * w + x) * 3];
            px[0] = b;
            px[1] = g;
            px[2] = r;
        }
    }
}

std::vector<std::uint8_t> renderFrame(const SyntheticConfig &c, int w, int h, std::uint64_t n,
                                      bool decorate)
{
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            basePixel(c, x, y, w, h, &bgr[(static_cast<std::size_t>(y) * w + x) * 3]);
    if (!decorate)
        return bgr;
    if (c.pattern == SyntheticPattern::MovingBox) {
        const int bw = std::max(1, w / 6);
        const int bh = std::max(1, h / 6);
        const std::uint64_t travel = static_cast<std::uint64_t>(std::max(1, w - bw));
        const std::uint64_t pos = (n * static_cast<std::uint64_t>(std::max(1, c.speed))) % (2 * travel);
        const int bx = static_cast<int>(pos < travel ? pos : 2 * travel - pos);
        fillRect(bgr, w, h, bx, (h - bh) / 2, bw, bh, 255, 255, 255);
    }
    // The frame number as 16 blocks along the top edge: white for a one bit.
    const int block = std::max(1, std::min(8, w / 16));
    for (int bit = 0; bit < 16; ++bit) {
        const std::uint8_t v = ((n >> (15 - bit)) & 1) ? 255 : 0;
        fillRect(bgr, w, h, bit * block, 0, block, block, v, v, v);
    }
    return bgr;
}

void bgrToYuv(const std::uint8_t *px, int &y, int &u, int &v)
{
    const int b = px[0], g = px[1], r = px[2];
    y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
    u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
    v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}

// Footage frame n at w x h: as it is at its own size, else picked nearest.
std::vector<std::uint8_t> footageBgr(FootageSource &footage, int w, int h, std::uint64_t n)
{
    std::vector<std::uint8_t> frame = footage.frame(n);
    const int fw = footage.width(), fh = footage.height();
    if ((fw == w && fh == h) || frame.empty())
        return frame;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *row = &frame[static_cast<std::size_t>(y) * fh / h * fw * 3];
        for (int x = 0; x < w; ++x)
            std::memcpy(&out[(static_cast<std::size_t>(y) * w + x) * 3], row + static_cast<std::size_t>(x) * fw / w * 3, 3);
    }
    return out;
}

} // namespace

SyntheticConfig footageCameraConfig(std::shared_ptr<FootageSource> footage)
{
    SyntheticConfig config;
    config.name = "Test Footage Camera";
    const SyntheticSize size{footage->width(), footage->height()};
    config.sizes = {size};
    config.initialSize = size;
    config.stickySize = size;
    config.usPerFrame = footage->usPerFrame();
    config.footage = std::move(footage);
    return config;
}

std::vector<std::uint8_t> renderSyntheticBgr(const SyntheticConfig &c, int w, int h, std::uint64_t n)
{
    if (w <= 0 || h <= 0)
        return {};
    if (c.footage)
        return footageBgr(*c.footage, w, h, n);
    switch (c.motion) {
    case SyntheticMotion::Identical:
        return renderFrame(c, w, h, 0, true);
    case SyntheticMotion::AllChanged: {
        std::vector<std::uint8_t> bgr = renderFrame(c, w, h, 0, false);
        const auto shift = static_cast<std::uint8_t>((n * 101) & 0xFF);
        for (std::uint8_t &b : bgr)
            b = static_cast<std::uint8_t>(b + shift);
        return bgr;
    }
    case SyntheticMotion::Fraction: {
        std::vector<std::uint8_t> bgr = renderFrame(c, w, h, 0, false);
        const double fraction = std::clamp(c.changedFraction, 0.0, 1.0);
        const auto changed = static_cast<std::size_t>(fraction * static_cast<double>(bgr.size()));
        std::fill(bgr.begin(), bgr.begin() + static_cast<std::ptrdiff_t>(changed),
                  (n & 1) ? std::uint8_t{0x40} : std::uint8_t{0xC0});
        return bgr;
    }
    case SyntheticMotion::Normal:
    default:
        return renderFrame(c, w, h, n, true);
    }
}

Format syntheticFormat(const SyntheticConfig &c, std::uint32_t code, int w, int h)
{
    Format f;
    f.fourcc = code;
    f.width = w;
    f.height = h;
    f.topDown = true;
    const int pairs = (w + 1) / 2;
    if (code == kFourccBgr24) {
        f.bytesPerLine = w * 3;
    } else if (code == kFourccYuy2 || code == kFourccUyvy) {
        f.bytesPerLine = pairs * 4 + c.rowPadding;
    } else if (code == kFourccY800) {
        f.bytesPerLine = w + c.rowPadding;
    } else if (code == kFourccNv12) {
        f.bytesPerLine = pairs * 2;
    } else {
        f.bytesPerLine = 0;
    }
    if (code == kFourccNv12)
        f.sizeImage = static_cast<std::uint32_t>(f.bytesPerLine * h + f.bytesPerLine * ((h + 1) / 2));
    else if (code == kFourccMjpg || f.bytesPerLine == 0)
        f.sizeImage = static_cast<std::uint32_t>(w * h * 3 / 2 + 4096);
    else
        f.sizeImage = static_cast<std::uint32_t>(f.bytesPerLine) * static_cast<std::uint32_t>(h);
    return f;
}

std::vector<std::uint8_t> stripJpegHuffmanTables(const std::vector<std::uint8_t> &jpeg)
{
    std::vector<std::uint8_t> out;
    out.reserve(jpeg.size());
    std::size_t i = 0;
    if (jpeg.size() < 2)
        return jpeg;
    out.push_back(jpeg[0]);
    out.push_back(jpeg[1]);
    i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const std::uint8_t marker = jpeg[i + 1];
        const std::size_t length = static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (marker == 0xDA || i + 2 + length > jpeg.size())
            break;  // start of scan: the rest is entropy-coded data
        if (marker != 0xC4)
            out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i),
                       jpeg.begin() + static_cast<std::ptrdiff_t>(i + 2 + length));
        i += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
    return out;
}

std::vector<std::uint8_t> syntheticFrame(const SyntheticConfig &c, const Format &f, std::uint64_t n)
{
    const int w = f.width, h = f.height;
    const std::vector<std::uint8_t> bgr = renderSyntheticBgr(c, w, h, n);
    if (bgr.empty())
        return {};
    const auto pixel = [&](int x, int y) { return &bgr[(static_cast<std::size_t>(y) * w + x) * 3]; };
    std::vector<std::uint8_t> out;
    if (f.fourcc == kFourccBgr24)
        return bgr;
    if (f.fourcc == kFourccYuy2 || f.fourcc == kFourccUyvy) {
        out.assign(static_cast<std::size_t>(f.bytesPerLine) * h, 0);
        const bool yuyv = f.fourcc == kFourccYuy2;
        for (int y = 0; y < h; ++y) {
            std::uint8_t *row = &out[static_cast<std::size_t>(y) * f.bytesPerLine];
            for (int x = 0; x < w; x += 2) {
                int y0, u0, v0, y1, u1, v1;
                bgrToYuv(pixel(x, y), y0, u0, v0);
                bgrToYuv(pixel(std::min(x + 1, w - 1), y), y1, u1, v1);
                std::uint8_t *q = row + x * 2;
                const auto u = clampByte((u0 + u1 + 1) / 2), v = clampByte((v0 + v1 + 1) / 2);
                if (yuyv) {
                    q[0] = clampByte(y0), q[1] = u, q[2] = clampByte(y1), q[3] = v;
                } else {
                    q[0] = u, q[1] = clampByte(y0), q[2] = v, q[3] = clampByte(y1);
                }
            }
        }
        return out;
    }
    if (f.fourcc == kFourccY800) {
        out.assign(static_cast<std::size_t>(f.bytesPerLine) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int yy, u, v;
                bgrToYuv(pixel(x, y), yy, u, v);
                out[static_cast<std::size_t>(y) * f.bytesPerLine + x] = clampByte(yy);
            }
        return out;
    }
    if (f.fourcc == kFourccNv12) {
        out.assign(f.sizeImage, 128);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int yy, u, v;
                bgrToYuv(pixel(x, y), yy, u, v);
                out[static_cast<std::size_t>(y) * f.bytesPerLine + x] = clampByte(yy);
                if ((x % 2) == 0 && (y % 2) == 0) {
                    std::uint8_t *uv = &out[static_cast<std::size_t>(f.bytesPerLine) * h +
                                            static_cast<std::size_t>(y / 2) * f.bytesPerLine + x];
                    uv[0] = clampByte(u);
                    uv[1] = clampByte(v);
                }
            }
        return out;
    }
    if (f.fourcc == kFourccMjpg) {
        jpeg::ImageView view{bgr.data(), w, h, w * 3, jpeg::PixelLayout::Bgr24};
        if (!jpeg::encode(view, c.jpegQuality, out))
            return {};
        return c.mjpegWithoutDht ? stripJpegHuffmanTables(out) : out;
    }
    // A format the layer cannot decode: bytes that look like nothing in particular.
    out.resize(std::min<std::size_t>(f.sizeImage, bgr.size()));
    std::copy(bgr.begin(), bgr.begin() + static_cast<std::ptrdiff_t>(out.size()), out.begin());
    return out;
}

// ---- SyntheticCamera ----

SyntheticConfig SyntheticCamera::config() const
{
    std::lock_guard lock(mutex_);
    return config_;
}

void SyntheticCamera::setPattern(SyntheticPattern pattern)
{
    std::lock_guard lock(mutex_);
    config_.pattern = pattern;
}

void SyntheticCamera::setMotion(SyntheticMotion motion, double fraction)
{
    std::lock_guard lock(mutex_);
    config_.motion = motion;
    config_.changedFraction = fraction;
}

void SyntheticCamera::injectError(int id, std::string text)
{
    std::lock_guard lock(mutex_);
    pendingError_ = std::make_pair(id, std::move(text));
}

void SyntheticCamera::changeSizeBehindBack(int width, int height)
{
    std::lock_guard lock(mutex_);
    pendingSize_ = SyntheticSize{width, height};
}

std::optional<std::pair<int, std::string>> SyntheticCamera::takeError()
{
    std::lock_guard lock(mutex_);
    return std::exchange(pendingError_, std::nullopt);
}

std::optional<SyntheticSize> SyntheticCamera::takeSizeChange()
{
    std::lock_guard lock(mutex_);
    return std::exchange(pendingSize_, std::nullopt);
}

// ---- SyntheticDevice ----

class SyntheticDevice final : public CaptureDevice {
public:
    SyntheticDevice(std::shared_ptr<SyntheticCamera> camera, std::shared_ptr<Clock> clock)
        : camera_(std::move(camera)), clock_(std::move(clock))
    {
        const SyntheticConfig c = camera_->config();
        const SyntheticSize size = c.stickySize.value_or(c.initialSize);
        format_ = syntheticFormat(c, c.fourccs.empty() ? kFourccBgr24 : c.fourccs.front(), size.width,
                                  size.height);
        format_.serial = 1;
        t0Us_ = clock_->nowUs();
    }

    ~SyntheticDevice() override { stopStream(); }

    bool getCaps(Caps &caps) override
    {
        const SyntheticConfig c = camera_->config();
        if (c.failCaps)
            return false;
        caps = c.caps;
        return true;
    }

    bool getFormat(Format &format) override
    {
        std::lock_guard lock(formatMutex_);
        format = format_;
        return true;
    }

    bool setFormat(int width, int height) override
    {
        const SyntheticConfig c = camera_->config();
        SyntheticSize size{width, height};
        if (c.stickySize) {
            size = *c.stickySize;
        } else if (std::find(c.sizes.begin(), c.sizes.end(), size) == c.sizes.end() && !c.sizes.empty()) {
            const auto distance = [&](const SyntheticSize &s) {
                return std::llabs(static_cast<long long>(s.width) * s.height -
                                  static_cast<long long>(width) * height);
            };
            size = *std::min_element(c.sizes.begin(), c.sizes.end(),
                                     [&](const auto &a, const auto &b) { return distance(a) < distance(b); });
        }
        std::lock_guard lock(formatMutex_);
        replaceFormat(c, format_.fourcc, size.width, size.height);
        return true;
    }

    std::vector<FormatChoice> formatChoices() override
    {
        const SyntheticConfig c = camera_->config();
        std::vector<FormatChoice> choices;
        for (std::uint32_t code : c.fourccs)
            for (const SyntheticSize &s : c.sizes)
                choices.push_back({code, s.width, s.height, c.usPerFrame});
        return choices;
    }

    bool applyFormatChoice(const FormatChoice &choice) override
    {
        const SyntheticConfig c = camera_->config();
        if (streaming_) // like a real camera, which answers a new format with "busy" while streaming
            return false;
        if (std::find(c.fourccs.begin(), c.fourccs.end(), choice.fourcc) == c.fourccs.end())
            return false;
        std::lock_guard lock(formatMutex_);
        const SyntheticSize size = c.stickySize.value_or(SyntheticSize{choice.width, choice.height});
        replaceFormat(c, choice.fourcc, size.width, size.height);
        return true;
    }

    std::vector<Control> controls() override
    {
        const SyntheticConfig c = camera_->config();
        std::lock_guard lock(formatMutex_);
        return {{kControlBrightness, "Brightness", 0, 255, 1, 128, brightness_},
                {kControlContrast, "Contrast", 0, 255, 1, 128, contrast_},
                {kControlPattern, "Pattern", 0, 4, 1, 0, static_cast<int>(c.pattern),
                 {{0, "Moving box"}, {1, "Bars"}, {2, "Gradient"}, {3, "Checkerboard"}, {4, "Solid"}}},
                {kControlMotion, "Motion", 0, 1, 1, 1, c.motion == SyntheticMotion::Identical ? 0 : 1},
                {kControlSpeed, "Speed", 1, 16, 1, 4, c.speed}};
    }

    bool setControl(std::uint32_t id, int value) override
    {
        switch (id) {
        case kControlBrightness:
        case kControlContrast: {
            if (value < 0 || value > 255)
                return false;
            std::lock_guard lock(formatMutex_);
            (id == kControlBrightness ? brightness_ : contrast_) = value;
            return true;
        }
        case kControlPattern:
            if (value < 0 || value > 4)
                return false;
            camera_->setPattern(static_cast<SyntheticPattern>(value));
            return true;
        case kControlMotion:
            if (value < 0 || value > 1)
                return false;
            camera_->setMotion(value ? SyntheticMotion::Normal : SyntheticMotion::Identical);
            return true;
        default:
            return false;
        }
    }

    bool hasDisplayDialog() const override { return camera_->config().caps.hasDlgDisplay; }

    bool grab(const FrameFn &fn) override
    {
        if (lost_ || streaming_ || camera_->grabFails)
            return false;
        const SyntheticConfig c = camera_->config();
        const std::int64_t period = std::max<std::uint32_t>(1, c.usPerFrame);
        auto n = (clock_->nowUs() - t0Us_) / period;
        if (n <= lastGrab_) {
            n = lastGrab_ + 1;
            clock_->sleepUntilUs(t0Us_ + n * period, stop_);
        }
        lastGrab_ = n;
        return deliver(c, static_cast<std::uint64_t>(n), [&](const FrameHeader &h) {
            fn(h);
            return true;
        });
    }

    bool startStream(StreamSink *sink) override
    {
        if (lost_ || streaming_ || !sink)
            return false;
        if (thread_.joinable())
            thread_.join();
        stop_ = false;
        streaming_ = true;
        thread_ = std::thread([this, sink] { streamLoop(sink); });
        return true;
    }

    void stopStream() override
    {
        stop_ = true;
        // Asked from a stream callback: the loop ends after this frame.
        if (captureThread_.load() == std::this_thread::get_id())
            return;
        if (thread_.joinable())
            thread_.join();
    }

    bool streaming() const override { return streaming_ || stuck_; }
    bool lost() const override { return lost_; }

private:
    void replaceFormat(const SyntheticConfig &c, std::uint32_t code, int w, int h)
    {
        const std::uint64_t serial = format_.serial + 1;
        format_ = syntheticFormat(c, code, w, h);
        format_.serial = serial;
    }

    template <typename Fn> bool deliver(const SyntheticConfig &c, std::uint64_t n, Fn &&fn)
    {
        if (auto error = camera_->takeError())
            reportError(error->first, error->second);
        Format format;
        {
            std::lock_guard lock(formatMutex_);
            if (auto size = camera_->takeSizeChange())
                replaceFormat(c, format_.fourcc, size->width, size->height);
            format = format_;
        }
        const std::uint64_t limit = camera_->loseAfterFrames;
        if (limit != 0 && delivered_ >= limit) {
            lost_ = true;
            reportError(kErrorDeviceLost, "Video device lost");
            return false;
        }
        std::vector<std::uint8_t> bytes = syntheticFrame(c, format, n);
        FrameHeader header;
        header.bufferLength = std::max<std::size_t>(bytes.size(), format.sizeImage);
        header.bytesUsed = bytes.size();
        if (camera_->shortFrames)
            header.bytesUsed /= 2;
        if (camera_->corruptMjpeg && format.fourcc == kFourccMjpg && bytes.size() > 64)
            std::fill(bytes.begin() + 2, bytes.begin() + 64, std::uint8_t{0x5A});
        bytes.resize(header.bufferLength, 0);
        header.data = bytes.data();
        header.timestampUs = t0Us_ + static_cast<std::int64_t>(n) * std::max<std::uint32_t>(1, c.usPerFrame);
        header.formatSerial = format.serial;
        header.sequence = n;
        ++delivered_;
        return fn(header);
    }

    void streamLoop(StreamSink *sink)
    {
        captureThread_ = std::this_thread::get_id();
        const std::int64_t start = clock_->nowUs();
        for (std::uint64_t k = 0; !stop_; ++k) {
            const SyntheticConfig c = camera_->config();
            const std::int64_t period = std::max<std::uint32_t>(1, c.usPerFrame);
            const std::int64_t due = start + static_cast<std::int64_t>(k) * period;
            clock_->sleepUntilUs(due, stop_);
            if (stop_)
                break;
            const auto n = static_cast<std::uint64_t>((due - t0Us_) / period);
            if (!deliver(c, n, [&](const FrameHeader &h) { return sink->onStreamFrame(h); }))
                break;
            std::this_thread::yield();
        }
        sink->onStreamEnd();
        if (camera_->capturingNeverClears)
            stuck_ = true;
        captureThread_ = std::thread::id();
        streaming_ = false;
    }

    std::shared_ptr<SyntheticCamera> camera_;
    std::shared_ptr<Clock> clock_;
    std::mutex formatMutex_;
    Format format_;
    int brightness_ = 128;
    int contrast_ = 128;
    std::int64_t t0Us_ = 0;
    std::int64_t lastGrab_ = -1;
    std::atomic<std::uint64_t> delivered_{0};
    std::atomic<bool> lost_{false};
    std::atomic<bool> streaming_{false};
    std::atomic<bool> stuck_{false};
    std::atomic<bool> stop_{false};
    std::atomic<std::thread::id> captureThread_{};
    std::thread thread_;
};

// ---- SyntheticBackend ----

std::vector<DriverInfo> SyntheticBackend::drivers()
{
    std::vector<DriverInfo> list;
    for (std::size_t i = 0; i < cameras_.size(); ++i) {
        const SyntheticConfig c = cameras_[i]->config();
        list.push_back({c.name, c.version, "synthetic:" + std::to_string(i)});
    }
    return list;
}

std::unique_ptr<CaptureDevice> SyntheticBackend::open(const DriverInfo &driver)
{
    for (std::size_t i = 0; i < cameras_.size(); ++i) {
        if (driver.id != "synthetic:" + std::to_string(i))
            continue;
        const SyntheticConfig c = cameras_[i]->config();
        if (c.failConnect || c.name != driver.name || c.version != driver.version)
            return nullptr;
        return std::make_unique<SyntheticDevice>(cameras_[i], clock_);
    }
    return nullptr;
}

} // namespace vq::capture
