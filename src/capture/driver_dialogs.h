#pragma once
// The driver dialogs of the capture window: the format (the formats, sizes and rates the device
// lists), the source (its controls, applied live), the compression of recordings (codec and JPEG
// quality). The device has no display dialog. What a dialog shows and how its answer is applied
// is decided here; a DialogRunner only shows it, so tests script the answers.
#include "platform/capture/capture_window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace vq::capture {

/// Shows one dialog and returns the user's answer. Main thread; each call is modal.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    /// The chosen entry, or -1 when cancelled. `current` is the entry to select first (-1: none).
    virtual int chooseEntry(const std::string &title, const std::vector<std::string> &entries, int current) = 0;
    /// The controls with their values; `apply(index, value)` sets one at once and returns false
    /// when the device refused. True when closed with OK.
    virtual bool editControls(const std::string &title, const std::vector<Control> &controls,
                              const std::function<bool(std::size_t index, int value)> &apply) = 0;
    /// `codec` indexes `codecs`. True when closed with OK; the values are then the answer.
    virtual bool chooseCompression(const std::string &title, const std::vector<std::string> &codecs,
                                   int &codec, int &quality) = 0;
};

/// The entry text of a format choice: "YUY2 640 x 480, 30 fps" ("BGR" for 24-bit).
std::string formatChoiceText(const FormatChoice &choice);
/// The entry of `current` (first choice of its format and size), or -1.
int currentChoice(const std::vector<FormatChoice> &choices, const Format &current);

inline constexpr const char *kCodecMotionJpeg = "Motion JPEG";
inline constexpr const char *kCodecUncompressed = "Uncompressed 24-bit";

/// The capture window's dialogs over a runner.
class DriverDialogHost final : public DialogHost {
public:
    explicit DriverDialogHost(std::shared_ptr<DialogRunner> runner) : runner_(std::move(runner)) {}

    bool videoFormat(const std::vector<FormatChoice> &choices, const Format &current, FormatChoice &chosen) override;
    /// Cancel puts every control back to the value it had when the dialog opened.
    bool videoSource(const std::vector<Control> &controls,
                     const std::function<bool(std::uint32_t id, int value)> &apply) override;
    bool videoDisplay() override { return false; }
    bool videoCompression(CompressionSettings &settings) override;

private:
    std::shared_ptr<DialogRunner> runner_;
};

/// The program's runner: Qt dialogs over `parent`.
std::shared_ptr<DialogRunner> makeQtDialogRunner(QWidget *parent);

} // namespace vq::capture
