#pragma once
// The live picture's clockwork, without widgets: the preview grab, the driver dialog sequence
// with its streaming capture while the dialog is open, the streaming capture settings and the
// video size cycle. The main window's handlers (src/capture/form_ghost_preview.cpp,
// data_module_preview.cpp) give these routines a PreviewHost and do the widget work around them.
#include "platform/capture/capture_window.h"

#include <chrono>
#include <string>
#include <vector>

namespace vq::capture {

/// What the routines need of the main window. Main thread. window() is asked again after every
/// pump(): a pump may run a disconnect that destroys the capture window.
class PreviewHost {
public:
    virtual ~PreviewHost() = default;
    /// The capture window, or null when none exists.
    virtual CaptureWindow *window() = 0;
    virtual bool connected() = 0;
    virtual bool minimized() = 0;
    virtual bool &previewBusy() = 0;
    /// Lets the message loop run the pending events once.
    virtual void pump() = 0;
    virtual void setPreviewTimer(bool on) = 0;
    /// The one-shot timer that starts the streaming capture 500 ms into a driver dialog.
    virtual void setDelayPreviewTimer(bool on) = 0;
    virtual void compose(bool force) = 0;
    virtual void clearComposeBusy() = 0;
    /// SetupFrameFormat, then UpdateCaptureSize.
    virtual void setupFrameFormat() = 0;
    virtual void updateCaptureSize() = 0;
    virtual void log(const std::string &text) = 0;
    /// How long a running streaming capture may take to end: longer while a recording runs.
    virtual std::chrono::milliseconds captureStopBound() { return std::chrono::milliseconds(2000); }
    /// A recording to a file runs: its stream delivers the frames.
    virtual bool recording() { return false; }
};

/// The options the streaming capture reads.
struct StreamingOptions {
    double frameRate = 10;        ///< "Frame Rate"
    bool captureAudio = false;    ///< "Capture Audio"
    double lengthSec = 5;         ///< "Motion detection Capture video (sec)"
};

/// The preview timer's interval for a preview rate: trunc(1000 / rate) ms. A rate below 1 (or
/// not a number) counts as 1, above 1000 as 1000.
int previewIntervalMs(double rate);

/// Pumps while the window reports a streaming capture, at most `bound`. At the bound the
/// capture is aborted, "Capture did not stop" logged and false returned.
bool waitWhileCapturing(PreviewHost &host, std::chrono::milliseconds bound);

/// One preview tick: a frame grab (the frame callback composes inside it), and the timer again
/// while connected. While a grab, the source dialog or the tray menu is active, only aborts.
/// During a recording nothing is grabbed, aborted or waited for; minimised, it composes.
void previewTick(PreviewHost &host);

enum class DriverDialog { Format = 0, Source = 1, Display = 2, Compression = 3 };

/// The Tag of the "Video Options" action for each dialog; any other Tag opens nothing.
bool driverDialogForTag(int tag, DriverDialog &dialog);

/// One driver dialog: preview off, the delayed streaming armed, the dialog, the format set up
/// again, the streaming stopped and waited for, preview on. Returns whether the dialog showed.
bool showDriverDialog(PreviewHost &host, DriverDialog dialog);

/// TimerDelayPreview's tick: the streaming capture without a file while the dialog is open.
void delayedStreamingTick(PreviewHost &host, const StreamingOptions &options);

/// The driver's sequence setup with the program's fields: the frame period from the rate,
/// yield, 30 % drop limit, no user abort, no MCI, audio as asked, a time limit only with a file.
SequenceSetup sequenceSetupFor(SequenceSetup driver, const StreamingOptions &options, bool toFile);

/// StartSequenceCapture: nothing while not connected or when the setup cannot be read or set.
/// Returns whether a capture started.
bool startSequenceCapture(PreviewHost &host, const StreamingOptions &options, bool toFile);

/// The next "Video Window Size" text: the entry after the current one, the first after the last
/// one or when the text is not in the list. Empty for an empty list.
std::string nextVideoWindowSize(const std::vector<std::string> &picks, const std::string &current);

} // namespace vq::capture
