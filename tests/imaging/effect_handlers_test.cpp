// The effect handlers of both option tables on the real option trees and headless imagers.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "forms/option_rows.h"
#include "imaging/bmp_codec.h"
#include "imaging/effect_handlers.h"
#include "imaging/qt_decoders.h"
#include "pixel_fixtures.h"

namespace vq::imaging {
namespace {

using testing::pixelBytes;
using testing::setPattern;

// Every effect property of one imager, so a case can compare all of them at once.
struct Settings {
    bool flags[5] = {};
    std::int32_t ints[6] = {0, -1, 0, 0, 0, 0};
    Colour color = kNoColour, tint = kNoColour;
    std::int32_t angle = 0, centerX = -1, centerY = -1;
    int amount = 0;
    bool blendTransparent = false, blendEmpty = true;
    std::int32_t ratio = 0, xDiv = 0, yDiv = 0;
    bool wrap = false;

    static Settings of(const EffectOptions &o)
    {
        Settings s;
        for (int i = 0; i < 5; ++i)
            s.flags[i] = o.flag(static_cast<BoolOption>(i));
        for (int i = 0; i < 6; ++i)
            s.ints[i] = o.intValue(static_cast<IntOption>(i));
        s.color = o.color();
        s.tint = o.tintColor();
        s.angle = o.rotation().angle();
        s.centerX = o.rotation().centerX();
        s.centerY = o.rotation().centerY();
        s.amount = o.alphaBlend().amount();
        s.blendTransparent = o.alphaBlend().transparent();
        s.blendEmpty = o.alphaBlend().bitmap().isBlank();
        s.ratio = o.wave().ratio();
        s.xDiv = o.wave().xDiv();
        s.yDiv = o.wave().yDiv();
        s.wrap = o.wave().wrap();
        return s;
    }
    bool &flag(BoolOption b) { return flags[static_cast<int>(b)]; }
    std::int32_t &value(IntOption i) { return ints[static_cast<int>(i)]; }
    friend bool operator==(const Settings &, const Settings &) = default;
    friend std::ostream &operator<<(std::ostream &os, const Settings &s)
    {
        os << "flags";
        for (bool f : s.flags)
            os << ' ' << f;
        os << " ints";
        for (int v : s.ints)
            os << ' ' << v;
        return os << " color " << s.color << " tint " << s.tint << " rotate " << s.angle << ',' << s.centerX
                  << ',' << s.centerY << " blend " << s.amount << ',' << s.blendTransparent << ','
                  << s.blendEmpty << " wave " << s.ratio << ',' << s.wrap << ',' << s.xDiv << ',' << s.yDiv;
    }
};

struct FakeChooser final : FileChooser {
    std::optional<QString> openFile(const QString &title, const QString &folder, const QString &name,
                                    const QString &filter) override
    {
        calls.push_back({title, folder, name, filter});
        return answer;
    }
    struct Call {
        QString title, folder, name, filter;
    };
    std::vector<Call> calls;
    std::optional<QString> answer;
};

// One table with its imager, chooser, log and recorded group openings.
struct TableRig {
    TableRig(std::unique_ptr<TwwDataInspector> t, EffectsTable which, const QString &folder)
        : table(std::move(t))
    {
        // As the settings file does: every number editor takes its item's text.
        for (TwwInspectorItem *item : table->allItems())
            if (item->editorKind() == vq::shell::EditorKind::Spin)
                item->setSpinValue(item->EditText().toDouble());
        imager.beginLoad();
        imager.moveResize(0, 0, 6, 4);
        imager.setDrawStyle(DrawStyle::Stretch);
        imager.setPreProcess(false);
        imager.afterLoad();
        imager.options().onChange = [this, chained = imager.options().onChange](EffectOptions &o) {
            ++renders;
            chained(o);
        };
        TfcBitmap picture;
        setPattern(picture, 6, 4);
        imager.setPicture(&picture);
        renders = 0;

        EffectHandlerDeps deps;
        deps.imager = [this] { return &imager; };
        deps.log = [this](const QString &line) { log.push_back(line); };
        deps.openGroup = [this](TwwDataInspector &t, const QString &group) {
            events.push_back((&t == table.get() ? "open " : "open other ") + group);
        };
        deps.setActionChecked = [this](bool on) { events.push_back(on ? "action on" : "action off"); };
        deps.chooser = &chooser;
        deps.programFolder = folder;
        handlers = std::make_unique<EffectHandlers>(*table, which, std::move(deps));
        handlers->registerAll();
    }

    TwwInspectorItem &item(const char *tag) const
    {
        TwwInspectorItem *i = table->FindItemByTagString(QString::fromLatin1(tag));
        EXPECT_NE(i, nullptr) << tag;
        return *i;
    }
    void on(const char *tag, bool v = true) { item(tag).SetOptionOn(v); }
    void spin(const char *tag, double v) { item(tag).setSpinValue(v); }
    Settings settings() const { return Settings::of(imager.options()); }

    std::unique_ptr<TwwDataInspector> table;
    ImagerModel imager;
    FakeChooser chooser;
    std::vector<QString> log;
    std::vector<QString> events;
    int renders = 0;
    std::unique_ptr<EffectHandlers> handlers;
};

class EffectHandlersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString writeBmpFile(const QString &name, int w, int h) const
    {
        TfcBitmap s;
        setPattern(s, w, h);
        const std::vector<std::uint8_t> bytes = writeBmp(s);
        return writeFile(name, QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size())));
    }
    QString writeQtFile(const QString &name, const char *format, int w, int h) const
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 90));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
        return writeFile(name, bytes);
    }

    QTemporaryDir dir;
    TableRig live{vq::forms::makeInspectorOptions(), EffectsTable::Live, dir.path()};
    TableRig viewer{vq::forms::makeInspectorImageEffects(), EffectsTable::Viewer, dir.path()};
};

// ---- the effect rule ----

struct RuleCase {
    Effect effect;
    const char *name;
    void (*expectOn)(Settings &); // what the effect's item defaults give while it is on
};

const RuleCase kRuleCases[] = {
    {Effect::Embossed, "Embossed", [](Settings &s) { s.flag(BoolOption::Embossed) = true; }},
    {Effect::HorizontallyFlipped, "HorizontallyFlipped", [](Settings &s) { s.flag(BoolOption::HorizontallyFlipped) = true; }},
    {Effect::VerticallyFlipped, "VerticallyFlipped", [](Settings &s) { s.flag(BoolOption::VerticallyFlipped) = true; }},
    {Effect::Rotation, "Rotation", [](Settings &s) { s.angle = 10; }},
    {Effect::AlphaBlend, "AlphaBlend", [](Settings &s) { s.amount = 75; }},
    {Effect::Color, "Color", [](Settings &s) { s.color = 0x0000FF; }},
    {Effect::TintColor, "TintColor", [](Settings &s) { s.tint = 0x0000FF; }},
    {Effect::Contrast, "Contrast", [](Settings &s) { s.value(IntOption::Contrast) = 80; }},
    {Effect::GrayScale, "GrayScale", [](Settings &s) { s.flag(BoolOption::GrayScale) = true; }},
    {Effect::Inverted, "Inverted", [](Settings &s) { s.flag(BoolOption::Inverted) = true; }},
    {Effect::Lightness, "Lightness", [](Settings &s) { s.value(IntOption::Lightness) = 60; }},
    {Effect::Saturation, "Saturation", [](Settings &s) { s.value(IntOption::Saturation) = 500; }},
    {Effect::Sharpen, "Sharpen", [](Settings &s) { s.value(IntOption::Sharpen) = 1; }},
    {Effect::Sponge, "Sponge", [](Settings &s) { s.value(IntOption::Sponge) = 10; }},
    {Effect::GaussianBlur, "GaussianBlur", [](Settings &s) { s.value(IntOption::GaussianBlur) = 2; }},
    {Effect::Wave, "Wave", [](Settings &s) { s.ratio = 5; s.xDiv = 20; s.yDiv = 15; }},
};

struct RuleParam {
    RuleCase rule;
    bool live;
    bool own;
    bool enable;
};

std::string ruleName(const ::testing::TestParamInfo<RuleParam> &info)
{
    const RuleParam &p = info.param;
    return std::string(p.rule.name) + (p.live ? "_live" : "_viewer") + (p.own ? "_ownOn" : "_ownOff")
           + (p.enable ? "_enableOn" : "_enableOff");
}

std::vector<RuleParam> ruleParams()
{
    std::vector<RuleParam> out;
    for (const RuleCase &r : kRuleCases)
        for (bool live : {true, false})
            for (bool own : {true, false})
                for (bool enable : {true, false})
                    out.push_back({r, live, own, enable});
    return out;
}

void PrintTo(const RuleParam &p, std::ostream *os) { *os << p.rule.name; }

class EffectRule : public EffectHandlersTest, public ::testing::WithParamInterface<RuleParam> {};

// Catches: an effect applied while its table's switch is off, an off value other than the one
// that takes the step out of the chain, or a handler that writes another effect's properties.
TEST_P(EffectRule, OwnItemAndTableSwitchTogether)
{
    const RuleParam &p = GetParam();
    TableRig &rig = p.live ? live : viewer;
    const QString own = effectTagString(p.rule.effect);
    TwwInspectorItem &item = rig.item(own.toLatin1().constData());
    auto setOwn = [&item](bool on) {
        if (item.editorKind() == vq::shell::EditorKind::Colour)
            item.setColour(on ? 0x0000FF : kNoColour); // a colour's own "switch" is its value
        else
            item.SetOptionOn(on);
    };
    // First fully on, so that an off value is really written afterwards.
    rig.on(kEnableImageEffects);
    setOwn(true);
    rig.handlers->runEffect(p.rule.effect);
    rig.on(kEnableImageEffects, p.enable);
    setOwn(p.own);
    rig.handlers->runEffect(p.rule.effect);
    Settings expected;
    if (p.own && p.enable)
        p.rule.expectOn(expected);
    EXPECT_EQ(rig.settings(), expected);
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectRule, ::testing::ValuesIn(ruleParams()), ruleName);

// ---- values ----

struct ValueCase {
    const char *name;
    Effect effect;
    const char *valueTag;
    double editor;
    bool live;
    std::int32_t (*read)(const EffectOptions &);
    std::int32_t expected;
};

std::int32_t lightness(const EffectOptions &o) { return o.lightness(); }
std::int32_t blur(const EffectOptions &o) { return o.gaussianBlur(); }
std::int32_t amount(const EffectOptions &o) { return o.alphaBlend().amount(); }
std::int32_t sponge(const EffectOptions &o) { return o.sponge(); }
std::int32_t saturation(const EffectOptions &o) { return o.saturation(); }
std::int32_t centerX(const EffectOptions &o) { return o.rotation().centerX(); }
std::int32_t contrast(const EffectOptions &o) { return o.contrast(); }
std::int32_t xDiv(const EffectOptions &o) { return o.wave().xDiv(); }

const ValueCase kValueCases[] = {
    {"TruncatesDown", Effect::Lightness, "Lightness Value", 2.9, true, lightness, 2},
    {"TruncatesTowardZero", Effect::Lightness, "Lightness Value", -2.9, true, lightness, -2},
    {"BlurClampedToTen", Effect::GaussianBlur, "Gaussian Blur Value", 1e6, true, blur, 10},
    {"AmountClampedToHundred", Effect::AlphaBlend, "Alpha Blend Amount", 300, true, amount, 100},
    {"AmountNeverWrapsToOff", Effect::AlphaBlend, "Alpha Blend Amount", 256, false, amount, 100},
    {"LiveSpongeTo500", Effect::Sponge, "Sponge Value", 50, true, sponge, 50},
    {"ViewerSpongeTo10", Effect::Sponge, "Sponge Value", 50, false, sponge, 10},
    {"SaturationMinusOneStaysOff", Effect::Saturation, "Saturation Value", -1, true, saturation, -1},
    {"CentreClampedToWidth", Effect::Rotation, "Rotation Center X", 1e9, false, centerX, 640},
    {"ContrastBelowRange", Effect::Contrast, "Contrast Value", -1e12, true, contrast, -300},
    {"NaNTakesTheDefault", Effect::Contrast, "Contrast Value", std::nan(""), true, contrast, 80},
    {"InfinityTakesTheDefault", Effect::Wave, "Wave X Div", std::numeric_limits<double>::infinity(), false, xDiv, 20},
};

void PrintTo(const ValueCase &c, std::ostream *os) { *os << c.name; }

class EditorValues : public EffectHandlersTest, public ::testing::WithParamInterface<ValueCase> {};

// Catches: a value read from the item's text, rounded instead of truncated, or let out of the
// editor's range (a huge blur freezes the window; an amount of 256 wraps to 0 in its byte).
TEST_P(EditorValues, TruncatedAndKeptInTheEditorsRange)
{
    const ValueCase &c = GetParam();
    TableRig &rig = c.live ? live : viewer;
    rig.on(kEnableImageEffects);
    rig.on(effectTagString(c.effect).toLatin1().constData());
    rig.item(c.valueTag).setEditText(QStringLiteral("7")); // the text is never read
    rig.spin(c.valueTag, c.editor);
    rig.handlers->runEffect(c.effect);
    EXPECT_EQ(c.read(rig.imager.options()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorValues, ::testing::ValuesIn(kValueCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EffectHandlersTest, RotationAndWaveReadEveryInputAndResetToTheirOffValues)
{
    viewer.on(kEnableImageEffects);
    viewer.on("Image Effects Rotation");
    viewer.spin("Rotation Angle", 90.7);
    viewer.spin("Rotation Center X", 3);
    viewer.spin("Rotation Center Y", 2);
    viewer.on("Image Effects Wave");
    viewer.on("Wave Wrap");
    viewer.spin("Wave Ratio", 4);
    viewer.handlers->applyAll();
    Settings s = viewer.settings();
    EXPECT_EQ(std::vector<int>({s.angle, s.centerX, s.centerY}), std::vector<int>({90, 3, 2}));
    EXPECT_EQ(std::vector<int>({s.ratio, s.wrap, s.xDiv, s.yDiv}), std::vector<int>({4, 1, 20, 15}));

    viewer.on("Image Effects Rotation", false);
    viewer.on("Image Effects Wave", false);
    viewer.handlers->applyAll();
    s = viewer.settings();
    EXPECT_EQ(std::vector<int>({s.angle, s.centerX, s.centerY}), std::vector<int>({0, -1, -1}));
    EXPECT_EQ(std::vector<int>({s.ratio, s.wrap, s.xDiv, s.yDiv}), std::vector<int>({0, 0, 0, 0}));
}

// ---- forwarding, switching and independence ----

// Catches: a sub-item or number editor that is not bound, so a change shows only at the next
// apply-all.
TEST_F(EffectHandlersTest, SubItemsAndEditorsRunTheirEffect)
{
    live.on(kEnableImageEffects);
    live.on("Image Effects Lightness");
    live.spin("Lightness Value", 33);
    EXPECT_TRUE(live.table->callEditorChanged(QStringLiteral("Lightness Value")));
    EXPECT_EQ(live.imager.options().lightness(), 33);
    live.spin("Lightness Value", 44);
    EXPECT_TRUE(live.table->callItemChanged(QStringLiteral("Lightness Value")));
    EXPECT_EQ(live.imager.options().lightness(), 44);

    live.on("Image Effects Wave");
    live.on("Wave Wrap");
    EXPECT_TRUE(live.table->callItemChanged(QStringLiteral("Wave Wrap")));
    EXPECT_TRUE(live.imager.options().wave().wrap());

    live.item("Image Effects Color").setColour(0x00FF00);
    EXPECT_TRUE(live.table->callEditorChanged(QStringLiteral("Image Effects Color")));
    EXPECT_EQ(live.imager.options().color(), 0x00FF00u);
}

// Catches: a change that renders more than once, or not at all.
TEST_F(EffectHandlersTest, EachRunRendersOnceAndApplyAllOnceInAll)
{
    viewer.on(kEnableImageEffects);
    viewer.on("Image Effects Inverted");
    viewer.on("Image Effects Gray Scale");
    viewer.handlers->runEffect(Effect::Inverted);
    EXPECT_EQ(viewer.renders, 1);
    viewer.handlers->runEffect(Effect::Inverted); // nothing changed: still rendered again
    EXPECT_EQ(viewer.renders, 2);
    viewer.renders = 0;
    viewer.handlers->applyAll();
    EXPECT_EQ(viewer.renders, 1);
}

// Catches: a switched-off table that loses its items' states, or leaves an effect on.
TEST_F(EffectHandlersTest, ViewerSwitchTurnsEverythingOffAndBackOn)
{
    viewer.on("Image Effects Inverted");
    viewer.on("Image Effects Sharpen");
    viewer.on("Image Effects Rotation");
    viewer.item("Image Effects TintColor").setColour(0x808080);
    viewer.on(kEnableImageEffects);
    EXPECT_TRUE(viewer.table->callItemChanged(QString::fromLatin1(kEnableImageEffects)));
    const Settings on = viewer.settings();
    EXPECT_TRUE(on.flags[static_cast<int>(BoolOption::Inverted)]);
    EXPECT_EQ(on.tint, 0x808080u);

    viewer.on(kEnableImageEffects, false);
    viewer.table->callItemChanged(QString::fromLatin1(kEnableImageEffects));
    EXPECT_EQ(viewer.settings(), Settings{});
    EXPECT_TRUE(viewer.item("Image Effects Inverted").IsOptionOn());
    EXPECT_EQ(viewer.events.back(), QStringLiteral("action off"));

    viewer.on(kEnableImageEffects);
    viewer.table->callItemChanged(QString::fromLatin1(kEnableImageEffects));
    EXPECT_EQ(viewer.settings(), on);
    EXPECT_EQ(viewer.events.back(), QStringLiteral("action on"));
}

// Catches: handlers that look items up in the wrong table or write the wrong imager: both
// tables use the same TagStrings.
TEST_F(EffectHandlersTest, LiveAndViewerNeverTouchEachOther)
{
    const std::vector<std::uint8_t> viewerBefore = pixelBytes(viewer.imager.workBitmap());
    live.on(kEnableImageEffects);
    live.on("Image Effects Inverted");
    for (Effect e : allEffects())
        live.handlers->runEffect(e);
    EXPECT_TRUE(live.imager.options().inverted());
    EXPECT_EQ(viewer.settings(), Settings{});
    EXPECT_EQ(pixelBytes(viewer.imager.workBitmap()), viewerBefore);
    EXPECT_EQ(viewer.renders, 0);

    const std::vector<std::uint8_t> liveBefore = pixelBytes(live.imager.workBitmap());
    const int liveRenders = live.renders;
    viewer.on(kEnableImageEffects);
    viewer.on("Image Effects Embossed");
    viewer.on("Image Effects Inverted", false);
    viewer.table->callItemChanged(QString::fromLatin1(kEnableImageEffects));
    EXPECT_TRUE(viewer.imager.options().embossed());
    EXPECT_TRUE(live.imager.options().inverted());
    EXPECT_FALSE(live.imager.options().embossed());
    EXPECT_EQ(pixelBytes(live.imager.workBitmap()), liveBefore);
    EXPECT_EQ(live.renders, liveRenders);
}

TEST_F(EffectHandlersTest, LiveEnableItemIsLeftToTheMainApplyAll)
{
    EXPECT_FALSE(live.table->hasItemChanged(QString::fromLatin1(kEnableImageEffects)));
    EXPECT_TRUE(viewer.table->hasItemChanged(QString::fromLatin1(kEnableImageEffects)));
}

// Catches: effects that do not reach the pixels the imager shows.
TEST_F(EffectHandlersTest, InvertedRendersTheInversePicture)
{
    const std::vector<std::uint8_t> plain = pixelBytes(viewer.imager.workBitmap());
    viewer.on(kEnableImageEffects);
    viewer.on("Image Effects Inverted");
    viewer.handlers->applyAll();
    std::vector<std::uint8_t> inverse = plain;
    for (std::uint8_t &b : inverse)
        b = static_cast<std::uint8_t>(255 - b);
    EXPECT_EQ(pixelBytes(viewer.imager.workBitmap()), inverse);
}

// ---- the blend picture ----

TEST_F(EffectHandlersTest, BitmapFileLoadsAsTheBlend)
{
    viewer.item(kAlphaBlendBitmap).setEditText(writeBmpFile("blend.bmp", 5, 3));
    viewer.on(kEnableImageEffects);
    viewer.on("Image Effects Alpha Blend");
    viewer.on("Alpha Blend Transparent");
    const std::vector<std::uint8_t> plain = pixelBytes(viewer.imager.workBitmap());
    viewer.handlers->runEffect(Effect::AlphaBlend);
    const TfcBitmap &blend = viewer.imager.options().alphaBlend().bitmap();
    EXPECT_EQ(blend.width(), 5);
    EXPECT_EQ(blend.height(), 3);
    EXPECT_TRUE(viewer.imager.options().alphaBlend().transparent());
    EXPECT_TRUE(viewer.log.empty());
    viewer.on("Alpha Blend Transparent", false);
    viewer.handlers->runEffect(Effect::AlphaBlend);
    EXPECT_NE(pixelBytes(viewer.imager.workBitmap()), plain) << "the blend reaches the picture";
}

// Catches: JPEG pictures and icons, which the chooser offers, failing as if they were broken.
TEST_F(EffectHandlersTest, JpegAndIconBlendsDecode)
{
    for (const char *format : {"jpg", "ico"}) {
        SCOPED_TRACE(format);
        live.item(kAlphaBlendBitmap).setEditText(writeQtFile(QStringLiteral("blend.") + format, format, 16, 16));
        live.on(kEnableImageEffects);
        live.on("Image Effects Alpha Blend", false);
        live.handlers->runEffect(Effect::AlphaBlend);
        live.on("Image Effects Alpha Blend");
        live.handlers->runEffect(Effect::AlphaBlend);
        EXPECT_EQ(live.imager.options().alphaBlend().bitmap().width(), 16);
        EXPECT_TRUE(live.log.empty());
    }
}

TEST_F(EffectHandlersTest, NoPathOrMissingFileKeepsTheBlendSilently)
{
    viewer.on(kEnableImageEffects);
    viewer.on("Image Effects Alpha Blend");
    viewer.handlers->runEffect(Effect::AlphaBlend);
    EXPECT_TRUE(viewer.imager.options().alphaBlend().bitmap().isBlank());

    viewer.item(kAlphaBlendBitmap).setEditText(writeBmpFile("a.bmp", 4, 4));
    viewer.handlers->runEffect(Effect::AlphaBlend);
    viewer.item(kAlphaBlendBitmap).setEditText(dir.filePath(QStringLiteral("missing.bmp")));
    viewer.handlers->runEffect(Effect::AlphaBlend);
    viewer.item(kAlphaBlendBitmap).setEditText(dir.path()); // a folder is no file
    viewer.handlers->runEffect(Effect::AlphaBlend);
    EXPECT_EQ(viewer.imager.options().alphaBlend().bitmap().width(), 4);
    EXPECT_TRUE(viewer.log.empty());
}

struct BadBlend {
    const char *name;
    QByteArray bytes; // empty: a FIFO
};

void PrintTo(const BadBlend &b, std::ostream *os) { *os << b.name; }

class BadBlendFiles : public EffectHandlersTest, public ::testing::WithParamInterface<BadBlend> {};

// Catches: a broken file that crashes, blocks, empties the old blend or goes unreported.
TEST_P(BadBlendFiles, LoggedOnceAndTheOldBlendStays)
{
    live.item(kAlphaBlendBitmap).setEditText(writeBmpFile("good.bmp", 3, 2));
    live.on(kEnableImageEffects);
    live.on("Image Effects Alpha Blend");
    live.handlers->runEffect(Effect::AlphaBlend);
    ASSERT_EQ(live.imager.options().alphaBlend().bitmap().width(), 3);

    QString path;
    if (GetParam().bytes.isEmpty()) {
        path = dir.filePath(QStringLiteral("pipe.bmp"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        path = writeFile(QStringLiteral("bad.bmp"), GetParam().bytes);
    }
    live.item(kAlphaBlendBitmap).setEditText(path);
    live.on("Alpha Blend Transparent");
    const int renders = live.renders;
    live.handlers->runEffect(Effect::AlphaBlend);
    EXPECT_EQ(live.log, std::vector<QString>{QStringLiteral("Load alpha blend bitmap failed")});
    EXPECT_EQ(live.imager.options().alphaBlend().bitmap().width(), 3);
    EXPECT_TRUE(live.imager.options().alphaBlend().transparent());
    EXPECT_EQ(live.renders, renders + 1);
}

QByteArray truncatedBmp()
{
    TfcBitmap s;
    setPattern(s, 8, 8);
    const std::vector<std::uint8_t> bytes = writeBmp(s);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), 60);
}

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, BadBlendFiles,
                         ::testing::Values(BadBlend{"Garbage", QByteArray("not a picture at all")},
                                           BadBlend{"TruncatedBitmap", truncatedBmp()},
                                           BadBlend{"BrokenJpeg", QByteArray("\xFF\xD8\xFF\xE0 broken", 12)},
                                           BadBlend{"PngIsNotOffered", pngBytes()}, BadBlend{"Fifo", {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Catches: a blend kept after the effect was switched off, so a changed file never shows.
TEST_F(EffectHandlersTest, OffEmptiesTheBlendAndOnReadsTheFileAgain)
{
    const QString path = writeBmpFile("blend.bmp", 4, 4);
    viewer.item(kAlphaBlendBitmap).setEditText(path);
    viewer.on(kEnableImageEffects);
    viewer.on("Image Effects Alpha Blend");
    viewer.on("Alpha Blend Transparent");
    viewer.handlers->runEffect(Effect::AlphaBlend);
    viewer.on("Image Effects Alpha Blend", false);
    viewer.handlers->runEffect(Effect::AlphaBlend);
    Settings off = viewer.settings();
    EXPECT_TRUE(off.blendEmpty);
    EXPECT_FALSE(off.blendTransparent);
    EXPECT_EQ(off.amount, 0);

    QFile::remove(path);
    writeBmpFile("blend.bmp", 7, 2);
    viewer.on("Image Effects Alpha Blend");
    viewer.handlers->runEffect(Effect::AlphaBlend);
    EXPECT_EQ(viewer.imager.options().alphaBlend().bitmap().width(), 7);
}

// ---- the chooser ----

// Catches: a chosen file applied while the effect is off, or a chooser that starts elsewhere.
TEST_F(EffectHandlersTest, ChosenFileIsStoredAndShowsOnceTheEffectIsOn)
{
    const QString path = writeBmpFile("chosen.bmp", 5, 5);
    live.item(kAlphaBlendBitmap).setEditorText(QStringLiteral("old.bmp"));
    live.chooser.answer = path;
    const QString before = QDir::currentPath();
    live.table->callCustomDlg(QString::fromLatin1(kAlphaBlendBitmap));
    ASSERT_EQ(live.chooser.calls.size(), 1u);
    EXPECT_EQ(live.chooser.calls[0].title, QStringLiteral("Select picture"));
    EXPECT_EQ(live.chooser.calls[0].folder, dir.filePath(QStringLiteral("My Pictures")));
    EXPECT_EQ(live.chooser.calls[0].name, QStringLiteral("old.bmp"));
    EXPECT_TRUE(live.chooser.calls[0].filter.contains(QStringLiteral("*.JPG")));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(live.item(kAlphaBlendBitmap).EditText(), path);
    EXPECT_EQ(live.item(kAlphaBlendBitmap).editorText(), path);
    EXPECT_TRUE(live.imager.options().alphaBlend().bitmap().isBlank());

    live.on(kEnableImageEffects);
    live.on("Image Effects Alpha Blend");
    live.table->callItemChanged(QStringLiteral("Image Effects Alpha Blend"));
    EXPECT_EQ(live.imager.options().alphaBlend().bitmap().width(), 5);
}

TEST_F(EffectHandlersTest, CancelledOrMissingChoiceChangesNothing)
{
    live.item(kAlphaBlendBitmap).setEditText(QStringLiteral("kept"));
    for (std::optional<QString> answer : {std::optional<QString>(), std::optional<QString>(dir.filePath("gone.bmp"))}) {
        live.chooser.answer = answer;
        live.handlers->chooseBlendFile();
        EXPECT_EQ(live.item(kAlphaBlendBitmap).EditText(), QStringLiteral("kept"));
    }
    EXPECT_EQ(live.renders, 0);
}

// ---- the actions ----

// Catches: an action that leaves the switch, the group or the effects behind.
TEST_F(EffectHandlersTest, ActionSetsTheSwitchOpensTheGroupThenAppliesAll)
{
    viewer.on("Image Effects Inverted");
    viewer.handlers->action(true);
    EXPECT_TRUE(viewer.item(kEnableImageEffects).IsOptionOn());
    EXPECT_EQ(viewer.events, (std::vector<QString>{QStringLiteral("open Image Effects"), QStringLiteral("action on")}));
    EXPECT_TRUE(viewer.imager.options().inverted());

    viewer.handlers->action(false);
    EXPECT_EQ(viewer.item(kEnableImageEffects).EditText(), QStringLiteral("False"));
    EXPECT_FALSE(viewer.imager.options().inverted());

    int applied = 0;
    live.table->registerItemChanged(QString::fromLatin1(kEnableImageEffects),
                                    [&](TwwDataInspector &, TwwInspectorItem &, const QString &) { ++applied; });
    live.handlers->action(true);
    EXPECT_EQ(live.events, std::vector<QString>{QStringLiteral("open Image Effects")});
    EXPECT_EQ(applied, 1);
}

} // namespace
} // namespace vq::imaging
