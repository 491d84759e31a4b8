// The main window's live picture: the composition handler, the watermark loader and chooser, and
// the handlers of the caption, watermark and picture size options.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <exception>

#include "capture/caption_options.h"
#include "capture/capture_size.h"
#include "capture/composition.h"
#include "capture/composition_imager.h"
#include "capture/composition_options.h"
#include "capture/frame_path.h"
#include "capture/idle_picture.h"
#include "capture/motion_sensing.h"
#include "capture/preview.h"
#include "capture/recorder.h"
#include "capture/watermark.h"
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "imaging/imager_widget.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/file_chooser.h"

using namespace vq::capture;

struct TFormGhost::CompositionState {
    LiveComposer composer;
    StretchingImager panelImager;
    std::unique_ptr<ImagerModelLive> liveImager; // over ImageMain's model once it is an imager
    MotionSampler motion;
    LocaleSettings locale = LocaleSettings::fromQLocale(QLocale::system());
    bool idlePictureMade = false;
};

void TFormGhost::CompositionStateDeleter::operator()(CompositionState *state) const { delete state; }

namespace {

const TwwInspectorItem *find(const TwwDataInspector &options, const char *tagString)
{
    return options.FindItemByTagString(QLatin1String(tagString));
}

bool isOn(const TwwDataInspector &options, const char *tagString)
{
    const TwwInspectorItem *item = find(options, tagString);
    return item && item->IsOptionOn();
}

QString text(const TwwDataInspector &options, const char *tagString)
{
    const TwwInspectorItem *item = find(options, tagString);
    return item ? item->EditText() : QString();
}

constexpr const char *kWatermarkFilter =
    "All supported files (*.bmp *.jpg *.jpeg *.gif *.png *.tif *.tiff *.ico);;Bitmaps (*.bmp);;"
    "Jpeg (*.jpg *.jpeg);;Gif (*.gif);;Png (*.png);;Tiff (*.tif *.tiff);;Icon (*.ico)";

// A bare or relative name, as a hand-edited settings file may hold, lies in the program folder.
QString watermarkPath(const QString &programFolder, const QString &path)
{
    return QFileInfo(path).isRelative() ? QDir(programFolder).filePath(path) : path;
}

// A spin editor's value truncated toward zero, within the given range.
int spin(const TwwDataInspector &options, const char *tagString, int lo, int hi, int fallback = 0)
{
    const TwwInspectorItem *item = find(options, tagString);
    if (!item)
        return fallback;
    const double v = item->spinValue();
    if (std::isnan(v))
        return fallback;
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(lo), static_cast<double>(hi)));
}

double spinValue(const TwwDataInspector &options, const char *tagString)
{
    const TwwInspectorItem *item = find(options, tagString);
    return item ? item->spinValue() : 0.0;
}

struct CaptionKeys {
    const char *ownOn, *timeOn, *ownText, *format, *gmt, *font, *size, *colour, *shadow, *x, *y;
};

CaptionSettings readCaption(const TwwDataInspector &o, const CaptionKeys &k)
{
    CaptionSettings c;
    c.ownTextOn = isOn(o, k.ownOn);
    c.timeOn = isOn(o, k.timeOn);
    c.ownText = text(o, k.ownText);
    if (const TwwInspectorItem *format = find(o, k.format))
        c.pattern = format->editorText();
    c.gmtHours = spin(o, k.gmt, -12, 12);
    if (const TwwInspectorItem *font = find(o, k.font))
        c.style.fontFamily = font->fontFamily();
    c.style.fontPoints = spin(o, k.size, 1, 72, 8);
    if (const TwwInspectorItem *colour = find(o, k.colour))
        c.style.colour = colour->colour();
    if (const TwwInspectorItem *shadow = find(o, k.shadow))
        c.style.shadow = shadow->colour();
    c.style.x = placementFromValue(spinValue(o, k.x));
    c.style.y = placementFromValue(spinValue(o, k.y));
    return c;
}

void setPlacement(TwwDataInspector &options, const char *tagString, float kept)
{
    TwwInspectorItem *item = options.FindItemByTagString(QLatin1String(tagString));
    if (!item)
        return;
    const int value = placementFromValue(kept);
    item->setEditText(QString::number(value));
    if (item->spinValue() != value) {
        item->setSpinValue(value);
        item->OnEditorChanged(); // the editor's change recomposes
    }
}

} // namespace

CompositionSettings vq::capture::readCompositionSettings(const TwwDataInspector &o)
{
    CompositionSettings s;
    s.textCaption = readCaption(o, {"Enable text/text stamp", "Enable text/time stamp", "Text/Text", "Text Format",
                                    "GMTText", "Font Text Stamp", "Text Font Size", "Color Text Stamp",
                                    "Shadow Color Text Stamp", "Text horisontal placement", "Text vertical placement"});
    s.timeCaption = readCaption(o, {"Enable time/text stamp", "Enable time/time stamp", "Text/Time", "Time Format",
                                    "GMTTime", "Font Time Stamp", "Time Font Size", "Color Time Stamp",
                                    "Shadow Color Time Stamp", "Time horisontal placement", "Time vertical placement"});
    s.watermark.enabled = isOn(o, "Enable picture stamp");
    s.watermark.placement = {spinValue(o, "Picture horisontal placement"), spinValue(o, "Picture vertical placement")};
    s.watermark.transparencyOn = isOn(o, "Enable picture transparency");
    s.watermark.transparency = spin(o, "Picture transperarency", 0, 100, 70);
    if (const TwwInspectorItem *charset = find(o, "Charset"))
        s.charset = charsetForName(charset->editorText());
    s.motionDetection = isOn(o, "Enable motion detection");
    s.motionSensibility = spin(o, "Motion detection Sensibility", 1, 100, 20);
    return s;
}

// ---- composition ----

void TFormGhost::ComposePicture(bool force)
{
    const bool sensing = motionSensingActive(isOn(*InspectorOptions, "Enable motion detection"), Connected);
    if (!compositionAllowed(ComposeBusy, Minimized, force, sensing))
        return;
    ComposeBusy = true;
    CompositionState &state = *composition_;
    try {
        if (!state.idlePictureMade) {
            IdlePicture = makeIdlePicture();
            state.idlePictureMade = true;
        }
        const CompositionSettings settings = readCompositionSettings(*InspectorOptions);
        const CompositionFlags flags{Connected, Minimized, MainImageFrozen, FtpUsesPicture, LocalUsesPicture};
        CompositionSources sources;
        sources.frame = FrameBitmapSource ? FrameBitmapSource() : nullptr;
        sources.idle = &IdlePicture;
        sources.watermark = &Watermark;
        sources.watermarkLoading = WatermarkLoading;
        sources.panelWidth = VideoWidth;
        sources.panelHeight = VideoHeight;
        // ImageMain renders through the live effects; without it the picture is only stretched.
        LiveImager *imager = LiveImage;
        if (auto *widget = qobject_cast<vq::imaging::ImagerWidget *>(ImageMain); !imager && widget) {
            if (!state.liveImager || &state.liveImager->model() != &widget->model())
                state.liveImager = std::make_unique<ImagerModelLive>(widget->model());
            imager = state.liveImager.get();
        }
        if (!imager) {
            state.panelImager.setSize(VideoWidth, VideoHeight);
            imager = &state.panelImager;
        }
        const HandOver handOver = state.composer.compose(
            settings, flags, sources, NaiveDateTime::fromQDateTime(QDateTime::currentDateTime()), state.locale,
            *imager, OutputPicture);
        // One composition in three takes a motion sample from the camera frame as it is now.
        const FrameBitmap24 *frame = FrameBitmapSource ? FrameBitmapSource() : nullptr;
        if (handOver != HandOver::NoPicture && frame
            && motionSensingActive(isOn(*InspectorOptions, "Enable motion detection"), Connected)) {
            const MotionSampler::Step step = state.motion.step(frame->pixels, settings.motionSensibility);
            MotionFrameCounter = state.motion.counter();
            if (step.motion) {
                setMotionButtonColour(kButtonBusy);
                DataModule.TimerMotion->setEnabled(true);
                // Motion extends a motion period, never a movie: a movie pushed back by every
                // motion would last as long as the scene moves, and take each motion event for
                // itself (recording only, no picture uploaded or saved).
                if (!DataModule.ActionMovie->isChecked()) {
                    DataModule.TimerMovie->setEnabled(false);
                    DataModule.TimerMovie->setInterval(spin(*InspectorOptions, "Motion detection Capture video (sec)", 0, 180, 5) * 1000);
                    DataModule.TimerMovie->setEnabled(true);
                }
            }
        }
    } catch (...) {
        WriteErrorLog(QStringLiteral("Refreshing main image failed"));
    }
    ComposeBusy = false;
}

// ---- watermark ----

void TFormGhost::LoadWatermark()
{
    // A path of blanks, as a hand-edited settings file may hold, is no file at all.
    const QString path = text(*InspectorOptions, "Picture file").trimmed();
    if (path.isEmpty())
        return;
    WatermarkLoading = true;
    WatermarkHasAlpha = false;
    Watermark = {};
    WatermarkLoadResult result = loadWatermarkFile(watermarkPath(ProgramFolder, path));
    switch (result.status) {
    case WatermarkLoadStatus::Loaded:
        Watermark = std::move(result.image);
        WatermarkHasAlpha = Watermark.hasAlpha;
        WatermarkLoading = false;
        break;
    case WatermarkLoadStatus::Missing: // stays off until a later load succeeds
        break;
    case WatermarkLoadStatus::Failed:
        WriteErrorLog(QStringLiteral("Load watermark file failed"));
        WatermarkLoading = false;
        break;
    }
    InspectorOptionsItems4Items2ItemChanged(QStringLiteral("0"));
}

void TFormGhost::InspectorOptionsItems4Items2ItemChanged(const QString &)
{
    // A watermark with its own alpha ignores the uniform transparency.
    if (TwwInspectorItem *item = InspectorOptions->FindItemByTagString(QStringLiteral("Picture transperarency")))
        item->setVisible(isOn(*InspectorOptions, "Enable picture transparency") && !WatermarkHasAlpha);
}

void TFormGhost::InspectorOptionsItems4Items3ItemChanged(const QString &value)
{
    InspectorOptionsItems4Items2ItemChanged(value);
}

void TFormGhost::InspectorOptionsItems4Items0ItemChanged(const QString &)
{
    if (vq::forms::TagAction *mark = DataModule.action(QStringLiteral("ActionMark")))
        mark->setChecked(isOn(*InspectorOptions, "Enable picture stamp"));
    ComposePicture(false);
}

void TFormGhost::wwDBComboDlgPictureStampCustomDlg(QObject *)
{
    TwwInspectorItem *item = InspectorOptions->FindItemByTagString(QStringLiteral("Picture file"));
    if (!item)
        return;
    const QString currentDir = QDir::currentPath();
    const QString current = item->EditText().trimmed();
    const QFileInfo shown(current.isEmpty() ? QString() : watermarkPath(ProgramFolder, current));
    const std::optional<QString> chosen =
        Services.files ? Services.files->openFile(QStringLiteral("Select picture"),
                                                  current.isEmpty() ? ProgramFolder : shown.absolutePath(),
                                                  shown.fileName(), QString::fromLatin1(kWatermarkFilter))
                       : std::nullopt;
    if (chosen && !chosen->isEmpty() && QFileInfo::exists(*chosen)) {
        item->setEditorText(*chosen);
        item->setEditText(item->editorText());
        LoadWatermark();
    }
    InspectorOptions->SuspendRedraw();
    InspectorOptions->ResumeRedraw(true);
    QDir::setCurrent(currentDir);
}

// ---- caption and size options ----

void TFormGhost::InspectorOptionsItems3Items0ItemChanged(const QString &) { ComposePicture(false); }

void TFormGhost::InspectorOptionsItems0Items5ItemChanged(const QString &)
{
    const QString sizeText = text(*InspectorOptions, "Video Window Size");
    const QSize old(VideoWidth, VideoHeight);
    // Both numbers are checked before anything changes, so a bad stored text leaves no half-set
    // size; a text without an "x" keeps the size and goes on.
    std::optional<QSize> size = sizeText.contains(u'x') ? parseVideoSize(sizeText) : std::optional<QSize>(old);
    if (!size) {
        if (Services.errors)
            Services.errors->show(QStringLiteral("'%1' is not a valid video size").arg(sizeText));
        return;
    }
    VideoWidth = size->width();
    VideoHeight = size->height();
    const KeptPlacements k = rescalePlacements(
        {TextStampX, TextStampY, TimeStampX, TimeStampY, PictureStampX, PictureStampY}, old, *size);
    TextStampX = k.textX;
    TextStampY = k.textY;
    TimeStampX = k.timeX;
    TimeStampY = k.timeY;
    PictureStampX = k.pictureX;
    PictureStampY = k.pictureY;
    TwwDataInspector &opts = *InspectorOptions;
    setPlacement(opts, "Text horisontal placement", TextStampX);
    setPlacement(opts, "Text vertical placement", TextStampY);
    setPlacement(opts, "Time horisontal placement", TimeStampX);
    setPlacement(opts, "Time vertical placement", TimeStampY);
    setPlacement(opts, "Picture horisontal placement", PictureStampX);
    setPlacement(opts, "Picture vertical placement", PictureStampY);
    opts.SuspendRedraw();
    opts.ResumeRedraw(true);
    if (!SkipRelayout)
        ArrangeControls();
    ComposePicture(false);
    if (isOn(opts, "Enable HTTP Server")) {
        stopHttpServer();
        opts.callItemChanged(QStringLiteral("Enable HTTP Server"));
    }
}

void TFormGhost::bindCompositionHandlers()
{
    composition_.reset(new CompositionState);
    TwwDataInspector &opts = *InspectorOptions;
    const auto item = [this](void (TFormGhost::*handler)(const QString &)) {
        return [this, handler](TwwDataInspector &, TwwInspectorItem &, const QString &value) { (this->*handler)(value); };
    };
    opts.registerItemChanged(QStringLiteral("Enable time/time stamp"), item(&TFormGhost::InspectorOptionsItems3Items0ItemChanged));
    opts.registerItemChanged(QStringLiteral("Enable picture stamp"), item(&TFormGhost::InspectorOptionsItems4Items0ItemChanged));
    opts.registerItemChanged(QStringLiteral("Enable picture transparency"),
                             item(&TFormGhost::InspectorOptionsItems4Items3ItemChanged));
    // The apply-all routine reaches the transparency visibility rule through this item.
    opts.registerItemChanged(QStringLiteral("Picture transperarency"), item(&TFormGhost::InspectorOptionsItems4Items2ItemChanged));
    // A size picked in the table is asked of the camera too: recordings hold the camera's frames,
    // so they would otherwise keep the former size.
    opts.registerItemChanged(QStringLiteral("Video Window Size"), [this](TwwDataInspector &, TwwInspectorItem &, const QString &value) {
        InspectorOptionsItems0Items5ItemChanged(value);
        if (Connected && cameraDeliversOtherSize(previewHost().window(), VideoWidth, VideoHeight))
            applyVideoSizeToCamera();
    });
    opts.registerCustomDlg(QStringLiteral("Picture file"),
                           [this](TwwDataInspector &, TwwInspectorItem &) { wwDBComboDlgPictureStampCustomDlg(nullptr); });
    // Editors whose every change recomposes at once.
    for (const char *tag : {"Text horisontal placement", "Text vertical placement", "Time horisontal placement",
                            "Time vertical placement", "Text Font Size", "Time Font Size", "Text Format",
                            "Time Format", "Picture horisontal placement", "Picture vertical placement",
                            "Picture transperarency"})
        opts.registerEditorChanged(QLatin1String(tag), [this](TwwDataInspector &, TwwInspectorItem &) { ComposePicture(false); });
}
