#pragma once
// The composition of one live picture: the camera frame (or the idle picture), the watermark
// stamp, the text and time captions, and the hand-over to the live imager and the output
// picture. Widget-free: the window's handler reads the options into CompositionSettings and
// calls LiveComposer.
#include <QString>

#include "capture/caption.h"
#include "capture/date_time_format.h"
#include "capture/frame_path.h"
#include "capture/idle_picture.h"
#include "capture/watermark.h"
#include "capture/watermark_stamp.h"
#include "imaging/picture24.h"
#include "imaging/pixel_store.h"

namespace vq::capture {

/// One caption's options, as read at the start of a composition.
struct CaptionSettings {
    bool ownTextOn = false;
    bool timeOn = false;
    QString ownText; ///< trimmed when the caption is assembled
    QString pattern; ///< the format editor's text
    int gmtHours = 0;
    CaptionStyle style;
};

struct WatermarkSettings {
    bool enabled = false;
    StampPlacement placement;
    bool transparencyOn = false;
    int transparency = 70; ///< percent
};

/// Every option a composition reads, read afresh for each one.
struct CompositionSettings {
    CaptionSettings textCaption; ///< its own text first, then the time
    CaptionSettings timeCaption; ///< the time first, then its own text
    WatermarkSettings watermark;
    int charset = 0;             ///< the "Charset" value; Qt's text is Unicode, so it selects nothing
    bool motionDetection = false;
    int motionSensibility = 20;
};

/// The window's state that decides what a composition may do.
struct CompositionFlags {
    bool connected = false;
    bool minimized = false;
    bool mainImageFrozen = false; ///< the last picture is being copied: change nothing shown or published
    bool ftpUsesPicture = false;  ///< a reader holds the output picture: do not replace it
    bool localUsesPicture = false;
};

/// Motion sensing is active: the option on and a camera connected.
bool motionSensingActive(bool motionOption, bool connected);
/// Whether a composition starts. Never while one runs; while minimised only when forced or while
/// motion sensing is active (motion is sensed from the tray).
bool compositionAllowed(bool busy, bool minimized, bool force, bool motionActive);

/// What the composition renders through: the live imager, which takes a copy of the composed
/// picture, runs its effects and keeps the result at the live panel's size. Main thread.
class LiveImager {
public:
    virtual ~LiveImager() = default;
    virtual void render(const imaging::PixelStore &composed) = 0;
    /// The last rendered picture; empty before the first render.
    virtual const imaging::PixelStore &workBitmap() const = 0;
};

/// A live imager without effects: the picture stretched smoothly to a given size.
class StretchingImager final : public LiveImager {
public:
    void setSize(int width, int height);
    void render(const imaging::PixelStore &composed) override;
    const imaging::PixelStore &workBitmap() const override { return work_; }

private:
    int width_ = 0, height_ = 0;
    imaging::PixelStore work_;
};

/// What a composition draws from.
struct CompositionSources {
    const FrameBitmap24 *frame = nullptr;       ///< the camera frame, used while connected
    const imaging::Picture24 *idle = nullptr;   ///< used while not connected
    const WatermarkImage *watermark = nullptr;
    bool watermarkLoading = false;
    int panelWidth = 0;  ///< the live panel's size, to which the idle picture is stretched
    int panelHeight = 0;
};

enum class HandOver {
    Published,  ///< the imager rendered it and it became the output picture
    ReaderHeld, ///< the imager rendered it; a reader holds the output picture, which stays
    Frozen,     ///< neither the imager nor the output picture changed
    NoPicture,  ///< no frame has arrived yet: nothing was composed
};

/// A deep copy of a store's pixels as an output picture (same row layout).
imaging::Picture24 toPicture24(const imaging::PixelStore &store);

class LiveComposer {
public:
    /// Main thread. Composes into `work`: the source, the watermark, the captions. False when
    /// there is nothing to compose (connected before the first frame, or no camera while frozen).
    /// Throws on a failure, leaving `work` in any state.
    bool composeInto(imaging::PixelStore &work, const CompositionSettings &settings,
                     const CompositionFlags &flags, const CompositionSources &sources,
                     const NaiveDateTime &now, const LocaleSettings &locale);

    /// Main thread. One whole composition up to the hand-over. A failure throws before the
    /// imager or the output picture is touched.
    HandOver compose(const CompositionSettings &settings, const CompositionFlags &flags,
                     const CompositionSources &sources, const NaiveDateTime &now,
                     const LocaleSettings &locale, LiveImager &imager, imaging::OutputPictureStore &output);

private:
    void loadSource(imaging::PixelStore &work, const CompositionFlags &flags, const CompositionSources &sources);
    IdlePictureCache idle_;
};

} // namespace vq::capture
