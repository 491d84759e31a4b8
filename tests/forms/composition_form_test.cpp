// The live picture through the real main window: what a composition publishes, its gates, its
// failure, the motion cadence, the watermark loader and the size handler with its placements.
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

#include "form_fixture.h"

#include "capture/composition.h"
#include "capture/composition_options.h"
#include "capture/frame_path.h"
#include "imaging/imager_widget.h"

namespace {

using vq::capture::FrameBitmap24;

FrameBitmap24 solidFrame(int w, int h, std::uint8_t value)
{
    FrameBitmap24 f;
    f.width = w;
    f.height = h;
    f.stride = (w * 3 + 3) & ~3;
    f.pixels.assign(static_cast<std::size_t>(f.stride) * h, value);
    return f;
}

class ThrowingImager final : public vq::capture::LiveImager {
public:
    void render(const vq::imaging::PixelStore &) override { throw std::runtime_error("effects failed"); }
    const vq::imaging::PixelStore &workBitmap() const override { return empty; }
    vq::imaging::PixelStore empty;
};

class CompositionForm : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form->VideoWidth = 320;
        form->VideoHeight = 240;
        form->FrameBitmapSource = [this]() -> const FrameBitmap24 * { return &frame; };
    }

    FrameBitmap24 frame = solidFrame(160, 120, 77);
};

TEST_F(CompositionForm, IdlePicturePublishedAtThePanelSize)
{
    ASSERT_EQ(form->OutputPicture.take(), nullptr);
    form->ComposePicture(false);
    const auto picture = form->OutputPicture.take();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->picture().width, 320);
    EXPECT_EQ(picture->picture().height, 240);
    EXPECT_FALSE(form->ComposeBusy);
    EXPECT_EQ(form->IdlePicture.width, 640) << "the program's own idle picture";
}

TEST_F(CompositionForm, CameraFrameScaledToThePanel)
{
    form->Connected = true;
    form->ComposePicture(false);
    const auto picture = form->OutputPicture.take();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->picture().width, 320);
    EXPECT_EQ(picture->picture().row(200)[300 * 3], 77);
}

TEST_F(CompositionForm, ImageMainRendersThePublishedPicture)
{
    if (!qobject_cast<vq::imaging::ImagerWidget *>(form->ImageMain)) {
        auto *imager = new vq::imaging::ImagerWidget(form->fcPanel1);
        imager->applyPreset(*vq::imaging::findImagerPreset("ImageMain"));
        form->ImageMain = imager;
    }
    auto *imager = qobject_cast<vq::imaging::ImagerWidget *>(form->ImageMain);
    imager->setControlGeometry(QRect(0, 0, 200, 150));
    imager->model().options().setInverted(true);
    form->Connected = true;
    form->ComposePicture(false);
    const auto picture = form->OutputPicture.take();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->picture().width, 200);
    EXPECT_EQ(picture->picture().height, 150);
    EXPECT_EQ(picture->picture().row(140)[190 * 3], 255 - 77);
}

TEST_F(CompositionForm, GatesOfBusyAndMinimised)
{
    form->ComposeBusy = true;
    form->ComposePicture(true);
    EXPECT_EQ(generation(), 0u);
    form->ComposeBusy = false;
    form->Minimized = true;
    form->ComposePicture(false);
    EXPECT_EQ(generation(), 0u) << "minimised: only forced";
    form->ComposePicture(true);
    EXPECT_EQ(generation(), 1u);
    form->Connected = true;
    set("Enable motion detection", QStringLiteral("True"));
    form->ComposePicture(false);
    EXPECT_EQ(generation(), 2u) << "motion is sensed from the tray";
}

// Catches: a failure that leaves ComposeBusy set (the picture would freeze for good) or is silent.
TEST_F(CompositionForm, FailureIsLoggedAndTheNextCompositionRuns)
{
    form->ComposePicture(false);
    const std::uint64_t before = generation();
    ThrowingImager broken;
    form->LiveImage = &broken;
    form->ComposePicture(false);
    EXPECT_FALSE(form->ComposeBusy);
    EXPECT_EQ(generation(), before);
    EXPECT_TRUE(logText().contains(QStringLiteral("  Refreshing main image failed"))) << logText().toStdString();
    form->LiveImage = nullptr;
    form->ComposePicture(false);
    EXPECT_EQ(generation(), before + 1);
}

TEST_F(CompositionForm, MotionSampledEveryThirdCompositionAndStartsTheTimers)
{
    form->Connected = true;
    set("Enable motion detection", QStringLiteral("True"));
    module->TimerMotion->setEnabled(false);
    std::vector<int> counters;
    for (int n = 0; n < 4; ++n) {
        frame = solidFrame(160, 120, static_cast<std::uint8_t>(n * 50)); // every byte changes
        form->ComposePicture(false);
        counters.push_back(form->MotionFrameCounter);
    }
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_TRUE(module->TimerMotion->enabled()) << "the 4th composition compares with the 1st";
    EXPECT_EQ(module->TimerMovie->interval(), 5000);
    EXPECT_EQ(form->fcShapeBtnMotion->property("colour").toUInt(), 0x00FFFFu) << "yellow for the motion period";
}

TEST_F(CompositionForm, ReadersFlagKeepsTheOutputPicture)
{
    form->ComposePicture(false);
    const auto held = form->OutputPicture.take();
    form->LocalUsesPicture = true;
    form->ComposePicture(false);
    EXPECT_EQ(form->OutputPicture.take(), held);
    form->LocalUsesPicture = false;
    form->MainImageFrozen = true;
    form->ComposePicture(false);
    EXPECT_EQ(form->OutputPicture.take(), held);
}

TEST_F(CompositionForm, OptionsAreReadFromTheirEditors)
{
    item("Text horisontal placement").setSpinValue(-10.7);
    item("Time Font Size").setSpinValue(500);
    item("GMTTime").setSpinValue(-12.9);
    item("Text Format").setEditorText(QStringLiteral("HH:mm"));
    set("Text/Text", QStringLiteral("  Varnolt Software  "));
    const vq::capture::CompositionSettings s = vq::capture::readCompositionSettings(*form->InspectorOptions);
    EXPECT_EQ(s.textCaption.style.x, -10);
    EXPECT_EQ(s.textCaption.style.y, 5);
    EXPECT_EQ(s.timeCaption.style.x, 190);
    EXPECT_EQ(s.timeCaption.style.fontPoints, 72);
    EXPECT_EQ(s.timeCaption.gmtHours, -12);
    EXPECT_EQ(s.textCaption.pattern, QStringLiteral("HH:mm"));
    EXPECT_TRUE(s.textCaption.ownTextOn);
    EXPECT_FALSE(s.textCaption.timeOn);
    EXPECT_TRUE(s.timeCaption.timeOn);
    EXPECT_EQ(s.textCaption.style.colour, 0xFFFF00u);
    EXPECT_EQ(s.textCaption.style.shadow, vq::imaging::kNoColour);
    EXPECT_FALSE(s.watermark.enabled);
    EXPECT_EQ(s.watermark.transparency, 70);
}

TEST_F(CompositionForm, RecomposingEditorsAndItemsAreBound)
{
    for (const char *tag : {"Text Font Size", "Time Format", "Picture transperarency", "Time vertical placement"}) {
        const std::uint64_t before = generation();
        EXPECT_TRUE(item(tag).OnEditorChanged()) << tag;
        EXPECT_EQ(generation(), before + 1) << tag;
    }
    const std::uint64_t before = generation();
    EXPECT_TRUE(form->InspectorOptions->callItemChanged(QStringLiteral("Enable time/time stamp")));
    EXPECT_TRUE(form->InspectorOptions->callItemChanged(QStringLiteral("Enable picture stamp")));
    EXPECT_EQ(generation(), before + 2);
}

// ---- watermark ----

class WatermarkForm : public CompositionForm {
protected:
    QString file(const char *name, const QImage &image, const char *format)
    {
        const QString p = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(p, format));
        return p;
    }
    static QImage filled(int w, int h, QColor c, QImage::Format f = QImage::Format_RGB32)
    {
        QImage i(w, h, f);
        i.fill(c);
        return i;
    }
    bool transparencyVisible() const { return item("Picture transperarency").Visible(); }
};

TEST_F(WatermarkForm, PngWithAlphaHidesTheTransparencyItem)
{
    set("Enable picture transparency", QStringLiteral("True"));
    set("Picture file", file("mark.png", filled(8, 4, QColor(200, 100, 50, 128), QImage::Format_ARGB32), "png"));
    form->LoadWatermark();
    EXPECT_FALSE(form->WatermarkLoading);
    EXPECT_TRUE(form->WatermarkHasAlpha);
    EXPECT_EQ(form->Watermark.width, 8);
    EXPECT_FALSE(transparencyVisible());

    set("Picture file", file("mark.bmp", filled(8, 4, QColor(1, 2, 3)), "bmp"));
    form->LoadWatermark();
    EXPECT_FALSE(form->WatermarkHasAlpha);
    EXPECT_TRUE(transparencyVisible());
    set("Enable picture transparency", QStringLiteral("False"));
    form->InspectorOptions->callItemChanged(QStringLiteral("Enable picture transparency"));
    EXPECT_FALSE(transparencyVisible());
}

TEST_F(WatermarkForm, MissingBrokenAndEmptyPaths)
{
    set("Picture file", file("mark.bmp", filled(8, 4, QColor(1, 2, 3)), "bmp"));
    form->LoadWatermark();
    ASSERT_FALSE(form->Watermark.empty());

    set("Picture file", QString());
    form->LoadWatermark();
    EXPECT_FALSE(form->Watermark.empty()) << "an empty path keeps the previous watermark";

    set("Picture file", folder.filePath(QStringLiteral("gone.png")));
    form->LoadWatermark();
    EXPECT_TRUE(form->Watermark.empty());
    EXPECT_TRUE(form->WatermarkLoading) << "a missing file leaves the watermark off";
    EXPECT_FALSE(logText().contains(QStringLiteral("Load watermark file failed")));

    const QString broken = folder.filePath(QStringLiteral("broken.png"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n garbage");
    f.close();
    set("Picture file", broken);
    form->LoadWatermark();
    EXPECT_TRUE(form->Watermark.empty());
    EXPECT_FALSE(form->WatermarkLoading);
    EXPECT_TRUE(logText().contains(QStringLiteral("  Load watermark file failed")));
    EXPECT_TRUE(errors.shown.isEmpty()) << "nothing is shown to the user";
}

TEST_F(WatermarkForm, BareFileNameLiesInTheProgramFolder)
{
    file("logo.png", filled(8, 4, QColor(1, 2, 3)), "png");
    set("Picture file", QStringLiteral(" logo.png "));
    form->LoadWatermark();
    EXPECT_FALSE(form->WatermarkLoading);
    EXPECT_EQ(form->Watermark.width, 8);
}

TEST_F(WatermarkForm, StampedIntoThePublishedPicture)
{
    set("Picture file", file("mark.bmp", filled(320, 240, QColor(255, 0, 0)), "bmp"));
    form->LoadWatermark();
    set("Enable text/text stamp", QStringLiteral("False"));
    set("Enable time/time stamp", QStringLiteral("False"));
    form->ComposePicture(false);
    const auto plain = form->OutputPicture.take();
    set("Enable picture stamp", QStringLiteral("True"));
    form->ComposePicture(false);
    const auto stamped = form->OutputPicture.take();
    ASSERT_NE(stamped, plain);
    const std::uint8_t *px = stamped->picture().row(120) + 160 * 3;
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[2], 255);
}

TEST_F(WatermarkForm, ChooserOpensBesideTheCurrentFileStoresThePathAndLoads)
{
    QDir(folder.path()).mkdir(QStringLiteral("marks"));
    set("Picture file", file("marks/old.png", filled(8, 4, QColor(9, 9, 9)), "png"));
    form->LoadWatermark();
    const QString p = file("chosen.png", filled(12, 4, QColor(9, 9, 9)), "png");
    files.answer = p;
    EXPECT_TRUE(form->InspectorOptions->callCustomDlg(QStringLiteral("Picture file")));
    ASSERT_EQ(files.asked.size(), 1);
    const QStringList asked = files.asked.front().split(QLatin1Char('|'));
    EXPECT_EQ(asked[0], folder.filePath(QStringLiteral("marks"))) << "the folder of the current file";
    EXPECT_EQ(asked[1], QStringLiteral("old.png"));
    for (const char *pattern : {"*.jpeg", "*.tiff", "*.bmp", "*.ico"})
        EXPECT_TRUE(asked[2].contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(item("Picture file").EditText(), p);
    EXPECT_EQ(form->Watermark.width, 12);

    files.answer.reset();
    form->wwDBComboDlgPictureStampCustomDlg(nullptr);
    EXPECT_EQ(item("Picture file").EditText(), p) << "cancel changes nothing";
    set("Picture file", QString());
    form->wwDBComboDlgPictureStampCustomDlg(nullptr);
    EXPECT_TRUE(files.asked.back().startsWith(folder.path() + QStringLiteral("||"))) << "no file yet: the program folder";
}

// Catches: cut-off files stamped into every published picture with nothing logged.
TEST_F(WatermarkForm, CutOffFilesLogAndStampNothing)
{
    set("Enable picture stamp", QStringLiteral("True"));
    for (const char *format : {"bmp", "jpeg", "png"}) {
        const QString whole = file("whole.pic", filled(64, 48, QColor(250, 0, 0)), format);
        QFile in(whole);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const QString cut = folder.filePath(QStringLiteral("cut.%1").arg(QLatin1String(format)));
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() * 2 / 3));
        out.close();
        QFile::remove(folder.filePath(QStringLiteral("vq.log")));
        set("Picture file", cut);
        form->LoadWatermark();
        EXPECT_TRUE(form->Watermark.empty()) << format;
        EXPECT_TRUE(logText().contains(QStringLiteral("  Load watermark file failed"))) << format;
        form->ComposePicture(false);
        const auto published = form->OutputPicture.take();
        ASSERT_NE(published, nullptr);
        EXPECT_NE(published->picture().row(10)[10 * 3 + 2], 250) << format << ": nothing stamped";
    }
}

TEST_F(WatermarkForm, PathOfBlanksIsNoFile)
{
    set("Picture file", file("mark.bmp", filled(8, 4, QColor(1, 2, 3)), "bmp"));
    form->LoadWatermark();
    set("Picture file", QStringLiteral("   "));
    form->LoadWatermark();
    EXPECT_EQ(form->Watermark.width, 8) << "kept, as for an empty path";
    EXPECT_FALSE(form->WatermarkLoading);
    EXPECT_FALSE(logText().contains(QStringLiteral("Load watermark file failed")));
}

// ---- size handler ----

TEST_F(CompositionForm, SizeChangeRescalesTheKeptPlacements)
{
    form->TextStampX = 30;
    form->TextStampY = 5;
    form->TimeStampX = 190;
    form->TimeStampY = 5;
    set("Video Window Size", QStringLiteral("640 x 480"));
    form->InspectorOptionsItems0Items5ItemChanged(QStringLiteral("0"));
    EXPECT_EQ(form->VideoWidth, 640);
    EXPECT_EQ(form->VideoHeight, 480);
    EXPECT_EQ(item("Text horisontal placement").EditText(), QStringLiteral("60"));
    EXPECT_EQ(item("Text vertical placement").spinValue(), 10);
    EXPECT_EQ(item("Time horisontal placement").EditText(), QStringLiteral("380"));
    EXPECT_EQ(item("Picture horisontal placement").EditText(), QStringLiteral("0"));
    const auto picture = form->OutputPicture.take();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->picture().width, 640);

    set("Video Window Size", QStringLiteral("176 x 144"));
    form->InspectorOptionsItems0Items5ItemChanged(QStringLiteral("0"));
    EXPECT_EQ(item("Text horisontal placement").EditText(), QStringLiteral("16"));
    item("Text horisontal placement").setSpinValue(50); // a user edit is overwritten by the kept value
    set("Video Window Size", QStringLiteral("320 x 240"));
    form->InspectorOptionsItems0Items5ItemChanged(QStringLiteral("0"));
    EXPECT_EQ(item("Text horisontal placement").EditText(), QStringLiteral("30"));
    EXPECT_EQ(form->TextStampX, 30.0f);
}

TEST_F(CompositionForm, BadSizeTextChangesNothing)
{
    for (const char *bad : {"abc x 240", "0 x 0", "100000 x 100000", "320 x abc"}) {
        set("Video Window Size", QString::fromLatin1(bad));
        form->InspectorOptionsItems0Items5ItemChanged(QStringLiteral("0"));
        EXPECT_EQ(form->VideoWidth, 320) << bad;
        EXPECT_EQ(form->VideoHeight, 240) << bad;
    }
    EXPECT_EQ(errors.shown.size(), 4);
    EXPECT_EQ(form->OutputPicture.take(), nullptr);
}

} // namespace
