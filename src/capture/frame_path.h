#pragma once
// The frame path behind the main window's frame handlers: the frame format setup for the
// driver's current format, and the decision per frame between copying it as delivered and
// decoding it. Serves TFormGhost::SetupFrameFormat, TFormGhost::OnCaptureFrame and
// TFormGhost::OnCaptureStreamFrame (src/capture/form_ghost_capture.cpp).
//
// FrameBitmap always holds the last good frame: a frame is written into a spare buffer and
// swapped in only when it decoded completely, so a short or corrupt frame, or one from a format
// that has no decoder, never reaches it, also across a new setup.
#include "capture/frame_format.h"
#include "platform/capture/capture_types.h"
#include "platform/capture/frame_decoder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vq::capture {

/// A 24-bit frame: B, G, R rows stored bottom-up, `stride` bytes each (padding bytes 0).
struct FrameBitmap24 {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> pixels;
    bool empty() const { return width <= 0 || height <= 0; }
    /// Row `y` counted from the top of the picture.
    const std::uint8_t *topRow(int y) const
    {
        return pixels.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(stride);
    }
};

enum class FrameOutcome {
    Loaded,         // FrameBitmap holds the new frame: compose
    Dropped,        // not ready, short or undecodable: FrameBitmap unchanged
    FormatChanged,  // the driver changed its format since the setup: set the format up again
};

struct FrameResult {
    FrameOutcome outcome = FrameOutcome::Dropped;
    /// A line for the error history log, or empty. At most one per setup.
    std::string log;
};

struct SetupResult {
    bool ready = false;
    std::string log;
};

class FramePath {
public:
    /// Main thread. Rebuilds the frame file for `source` (the driver's current format).
    /// Every decoded format gets a 24-bit header; a BGR source is copied (rows reversed when it
    /// is top-down). Without a decoder the path is not ready and frames are dropped.
    SetupResult setup(const Format &source);

    /// Main thread. A grabbed frame: copy or decode, then swap into FrameBitmap.
    FrameResult loadFrame(const FrameHeader &frame);

    /// Capture thread. A streamed frame is decoded into the one-slot mailbox, replacing a frame
    /// that the main thread has not taken yet. `post` is true when the slot was empty: then
    /// post exactly one call of takeStreamFrame() to the main thread.
    struct StreamResult {
        bool post = false;
        std::string log;
    };
    StreamResult acceptStreamFrame(const FrameHeader &frame);

    /// Main thread. Swaps the newest streamed frame into FrameBitmap; false when the slot is
    /// empty or the frame belongs to an earlier setup.
    bool takeStreamFrame();

    // Main thread.
    const FrameBitmap24 &frameBitmap() const { return frameBitmap_; }
    const BitmapInfoHeader &videoFormat() const { return videoFormat_; }
    const Format &sourceFormat() const { return source_; }
    /// 0: decode each frame; 1: copy it as delivered.
    int frameMode() const { return frameMode_; }
    bool decompressorReady() const { return ready_ && frameMode_ == 0; }
    bool ready() const { return ready_; }
    /// The whole frame file: headers and the last good frame's pixels (zeros before the first).
    std::vector<std::uint8_t> frameStream() const;
    std::size_t frameStreamSize() const { return kPixelOffset + videoFormat_.biSizeImage; }
    /// Closes the decoder (shut-down).
    void close();

private:
    bool fill(const FrameHeader &frame, FrameBitmap24 &target, std::string &why);
    void shape(FrameBitmap24 &buffer) const;
    std::string noteFailure(const std::string &why);

    mutable std::mutex mutex_;
    Format source_;
    std::unique_ptr<FrameDecoder> decoder_;
    BitmapInfoHeader videoFormat_;
    int frameMode_ = 0;
    bool ready_ = false;
    bool failureLogged_ = false;
    std::uint64_t setupSerial_ = 0;

    FrameBitmap24 frameBitmap_;
    FrameBitmap24 spare_;
    FrameBitmap24 streamSpare_;
    FrameBitmap24 mailbox_;
    bool mailboxFull_ = false;
    std::uint64_t mailboxSerial_ = 0;
};

} // namespace vq::capture
