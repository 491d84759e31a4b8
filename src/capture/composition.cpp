#include "capture/composition.h"

#include <cstring>

namespace vq::capture {

bool motionSensingActive(bool motionOption, bool connected)
{
    return motionOption && connected;
}

bool compositionAllowed(bool busy, bool minimized, bool force, bool motionActive)
{
    if (busy)
        return false;
    return !minimized || force || motionActive;
}

void StretchingImager::setSize(int width, int height)
{
    width_ = width;
    height_ = height;
}

void StretchingImager::render(const imaging::PixelStore &composed)
{
    if (composed.isBlank()) {
        work_.releaseImage();
        return;
    }
    const int w = width_ > 0 ? width_ : composed.width();
    const int h = height_ > 0 ? height_ : composed.height();
    if (w == composed.width() && h == composed.height()) {
        composed.copyInto(work_);
        return;
    }
    work_.resizeBlankIfChanged(w, h);
    if (work_.isBlank())
        throw imaging::InvalidImage("live picture size refused");
    imaging::stretchBilinear(composed, work_);
}

imaging::Picture24 toPicture24(const imaging::PixelStore &store)
{
    imaging::Picture24 p;
    if (store.isBlank())
        return p;
    p.width = store.width();
    p.height = store.height();
    p.stride = imaging::Picture24::strideFor(p.width);
    p.bgr.assign(static_cast<std::size_t>(p.stride) * static_cast<std::size_t>(p.height), 0);
    const std::size_t bytes = static_cast<std::size_t>(p.width) * 3;
    for (int y = 0; y < p.height; ++y)
        std::memcpy(p.row(y), store.row(y), bytes);
    return p;
}

namespace {

// The frame arrives bottom-up; the store keeps rows top-down.
void copyFrame(const FrameBitmap24 &frame, imaging::PixelStore &work)
{
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 3;
    if (frame.stride < 0 || static_cast<std::size_t>(frame.stride) < rowBytes
        || frame.pixels.size() < static_cast<std::size_t>(frame.stride) * static_cast<std::size_t>(frame.height))
        throw imaging::InvalidImage("frame bitmap is inconsistent");
    work.resizeBlank(frame.width, frame.height);
    if (work.isBlank())
        throw imaging::InvalidImage("frame size refused");
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(work.writableRow(y), frame.topRow(y), rowBytes);
}

void drawCaptions(imaging::PixelStore &work, const CompositionSettings &s, const NaiveDateTime &now,
                  const LocaleSettings &locale)
{
    const auto draw = [&](const CaptionSettings &c, bool timeFirst) {
        if (!c.ownTextOn && !c.timeOn)
            return;
        const CaptionParts parts{c.ownTextOn, c.timeOn, timeFirst, c.ownText,
                                 c.timeOn ? captionTimeText(now, c.gmtHours, c.pattern, locale) : QString()};
        if (const std::optional<QString> text = assembleCaption(parts))
            drawCaption(work, *text, c.style);
    };
    draw(s.textCaption, false);
    draw(s.timeCaption, true);
}

} // namespace

void LiveComposer::loadSource(imaging::PixelStore &work, const CompositionFlags &flags,
                              const CompositionSources &sources)
{
    if (flags.connected)
        copyFrame(*sources.frame, work);
    else
        idle_.copyInto(*sources.idle, sources.panelWidth, sources.panelHeight, work);
}

bool LiveComposer::composeInto(imaging::PixelStore &work, const CompositionSettings &settings,
                               const CompositionFlags &flags, const CompositionSources &sources,
                               const NaiveDateTime &now, const LocaleSettings &locale)
{
    // Before the first frame there is no picture to show; without a camera while the last
    // picture is being copied, nothing may change.
    if (flags.connected ? (!sources.frame || sources.frame->empty()) : (flags.mainImageFrozen || !sources.idle))
        return false;
    loadSource(work, flags, sources);
    const WatermarkSettings &wm = settings.watermark;
    if (wm.enabled && sources.watermark && !sources.watermarkLoading && !sources.watermark->empty())
        stampWatermark(work, *sources.watermark, wm.placement,
                       transparencyWeight(wm.transparencyOn, wm.transparency));
    drawCaptions(work, settings, now, locale);
    return true;
}

HandOver LiveComposer::compose(const CompositionSettings &settings, const CompositionFlags &flags,
                               const CompositionSources &sources, const NaiveDateTime &now,
                               const LocaleSettings &locale, LiveImager &imager,
                               imaging::OutputPictureStore &output)
{
    imaging::PixelStore work;
    if (!composeInto(work, settings, flags, sources, now, locale))
        return !flags.connected && flags.mainImageFrozen ? HandOver::Frozen : HandOver::NoPicture;
    if (flags.mainImageFrozen)
        return HandOver::Frozen;
    imager.render(work);
    // A reader of the output picture is never waited for: the next composition publishes.
    if (flags.ftpUsesPicture || flags.localUsesPicture)
        return HandOver::ReaderHeld;
    if (imager.workBitmap().isBlank())
        return HandOver::NoPicture;
    output.publish(toPicture24(imager.workBitmap()));
    return HandOver::Published;
}

} // namespace vq::capture
