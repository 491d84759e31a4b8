#include "imaging/effect_handlers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "imaging/qt_decoders.h"

namespace vq::imaging {

namespace {

// Number items with the value a non-finite editor value falls back to (the form's default).
struct NumberItem {
    const char *tagString;
    std::int32_t fallback;
    Effect effect;
};

constexpr NumberItem kNumberItems[] = {
    {"Rotation Angle", 10, Effect::Rotation},
    {"Rotation Center X", -1, Effect::Rotation},
    {"Rotation Center Y", -1, Effect::Rotation},
    {"Alpha Blend Amount", 75, Effect::AlphaBlend},
    {"Contrast Value", 80, Effect::Contrast},
    {"Lightness Value", 60, Effect::Lightness},
    {"Saturation Value", 500, Effect::Saturation},
    {"Sharpen Value", 1, Effect::Sharpen},
    {"Sponge Value", 10, Effect::Sponge},
    {"Gaussian Blur Value", 2, Effect::GaussianBlur},
    {"Wave Ratio", 5, Effect::Wave},
    {"Wave X Div", 20, Effect::Wave},
    {"Wave Y Div", 15, Effect::Wave},
};

// Check sub-items that belong to an effect.
struct CheckSubItem {
    const char *tagString;
    Effect effect;
};
constexpr CheckSubItem kCheckSubItems[] = {
    {"Alpha Blend Transparent", Effect::AlphaBlend},
    {"Wave Wrap", Effect::Wave},
};

struct EffectInfo {
    Effect effect;
    const char *ownTag;
};
constexpr EffectInfo kEffects[kEffectCount] = {
    {Effect::Embossed, "Image Effects Embossed"},
    {Effect::HorizontallyFlipped, "Image Effects Horizontally Flipped"},
    {Effect::VerticallyFlipped, "Image Effects Vertically Flipped"},
    {Effect::Rotation, "Image Effects Rotation"},
    {Effect::AlphaBlend, "Image Effects Alpha Blend"},
    {Effect::Color, "Image Effects Color"},
    {Effect::TintColor, "Image Effects TintColor"},
    {Effect::Contrast, "Image Effects Contrast"},
    {Effect::GrayScale, "Image Effects Gray Scale"},
    {Effect::Inverted, "Image Effects Inverted"},
    {Effect::Lightness, "Image Effects Lightness"},
    {Effect::Saturation, "Image Effects Saturation"},
    {Effect::Sharpen, "Image Effects Sharpen"},
    {Effect::Sponge, "Image Effects Sponge"},
    {Effect::GaussianBlur, "Image Effects Gaussian Blur"},
    {Effect::Wave, "Image Effects Wave"},
};

const char *ownTag(Effect effect) { return kEffects[static_cast<int>(effect)].ownTag; }

std::int32_t fallbackOf(const char *tagString)
{
    for (const NumberItem &n : kNumberItems)
        if (qstrcmp(n.tagString, tagString) == 0)
            return n.fallback;
    return 0;
}

// Single-value effects: the value item, the property and its off value.
struct SingleValue {
    Effect effect;
    const char *valueTag;
    IntOption option;
    std::int32_t off;
};
constexpr SingleValue kSingleValues[] = {
    {Effect::Contrast, "Contrast Value", IntOption::Contrast, 0},
    {Effect::Lightness, "Lightness Value", IntOption::Lightness, 0},
    {Effect::Saturation, "Saturation Value", IntOption::Saturation, -1},
    {Effect::Sharpen, "Sharpen Value", IntOption::Sharpen, 0},
    {Effect::Sponge, "Sponge Value", IntOption::Sponge, 0},
    {Effect::GaussianBlur, "Gaussian Blur Value", IntOption::GaussianBlur, 0},
};

struct CheckEffect {
    Effect effect;
    BoolOption option;
};
constexpr CheckEffect kCheckEffects[] = {
    {Effect::Embossed, BoolOption::Embossed},
    {Effect::HorizontallyFlipped, BoolOption::HorizontallyFlipped},
    {Effect::VerticallyFlipped, BoolOption::VerticallyFlipped},
    {Effect::GrayScale, BoolOption::GrayScale},
    {Effect::Inverted, BoolOption::Inverted},
};

QString tag(const char *tagString) { return QString::fromLatin1(tagString); }

} // namespace

const std::array<Effect, kEffectCount> &allEffects()
{
    static const std::array<Effect, kEffectCount> effects = [] {
        std::array<Effect, kEffectCount> a{};
        for (int i = 0; i < kEffectCount; ++i)
            a[static_cast<size_t>(i)] = kEffects[i].effect;
        return a;
    }();
    return effects;
}

QString effectTagString(Effect effect) { return tag(ownTag(effect)); }

// ---- chooser ----

QString blendChooserTitle() { return QStringLiteral("Select picture"); }

QString blendChooserFilter()
{
    return QStringLiteral("All supported files (*.bmp *.BMP *.jpg *.JPG *.ico *.ICO);;"
                          "Bitmaps (*.bmp *.BMP);;Jpeg (*.jpg *.JPG);;Icon (*.ico *.ICO)");
}

// ---- reading ----

void readBlendPicture(const QString &path, const DecoderRegistry &decoders, TfcBitmap &out)
{
    const std::vector<std::uint8_t> bytes = readRegularFile(std::filesystem::path(QFile::encodeName(path).toStdString()));
    // The chooser offers bitmaps, JPEG pictures and icons; the content decides, not the name.
    const ImageKind kind = sniff(bytes);
    if (kind != ImageKind::Bmp && kind != ImageKind::Jpeg && kind != ImageKind::Ico)
        throw InvalidImage("not a bitmap, JPEG picture or icon");
    decoders.decode(bytes, out);
}

std::int32_t editorInteger(double value, double minValue, double maxValue, std::int32_t fallback)
{
    if (!std::isfinite(value))
        return fallback;
    double v = std::trunc(value);
    if (maxValue > minValue)
        v = std::clamp(v, minValue, maxValue);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

// ---- handlers ----

EffectHandlers::EffectHandlers(TwwDataInspector &table, EffectsTable which, EffectHandlerDeps deps)
    : table_(table), which_(which), deps_(std::move(deps))
{
}

void EffectHandlers::registerAll(std::function<void(Effect)> effectHandler)
{
    auto run = [this, effectHandler](Effect effect) {
        if (effectHandler)
            effectHandler(effect);
        else
            runEffect(effect);
    };
    auto onItem = [run](Effect effect) {
        return [run, effect](TwwDataInspector &, TwwInspectorItem &, const QString &) { run(effect); };
    };
    auto onEditor = [run](Effect effect) {
        return [run, effect](TwwDataInspector &, TwwInspectorItem &) { run(effect); };
    };
    for (const EffectInfo &e : kEffects) {
        if (e.effect == Effect::Color || e.effect == Effect::TintColor)
            table_.registerEditorChanged(tag(e.ownTag), onEditor(e.effect));
        else
            table_.registerItemChanged(tag(e.ownTag), onItem(e.effect));
    }
    // A number item reports when the table copies the editor's text into it, its editor at once
    // on every change; both re-read the whole effect.
    for (const NumberItem &n : kNumberItems) {
        table_.registerItemChanged(tag(n.tagString), onItem(n.effect));
        table_.registerEditorChanged(tag(n.tagString), onEditor(n.effect));
    }
    for (const CheckSubItem &c : kCheckSubItems)
        table_.registerItemChanged(tag(c.tagString), onItem(c.effect));
    table_.registerCustomDlg(tag(kAlphaBlendBitmap), [this](TwwDataInspector &, TwwInspectorItem &) {
        chooseBlendFile();
    });
    if (which_ == EffectsTable::Viewer)
        table_.registerItemChanged(tag(kEnableImageEffects),
                                   [this](TwwDataInspector &, TwwInspectorItem &, const QString &) { applyAll(); });
}

bool EffectHandlers::isOn(const char *tagString) const
{
    const TwwInspectorItem *item = table_.FindItemByTagString(tag(tagString));
    return item && item->IsOptionOn();
}

bool EffectHandlers::effectOn(const char *own) const
{
    // The effect's own item is tested first; the table's switch only when it is on.
    return isOn(own) && isOn(kEnableImageEffects);
}

std::int32_t EffectHandlers::number(const char *tagString, std::int32_t fallback) const
{
    const TwwInspectorItem *item = table_.FindItemByTagString(tag(tagString));
    if (!item)
        return fallback;
    const vq::shell::EditorState editor = item->editor();
    return editorInteger(editor.value, editor.minValue, editor.maxValue, fallback);
}

void EffectHandlers::runEffect(Effect effect)
{
    ImagerModel *imager = deps_.imager ? deps_.imager() : nullptr;
    if (!imager)
        return;
    BatchUpdate batch(imager->options());
    applyEffect(effect, *imager);
    imager->reprocess();
}

void EffectHandlers::applyAll()
{
    if (deps_.setActionChecked)
        deps_.setActionChecked(isOn(kEnableImageEffects));
    ImagerModel *imager = deps_.imager ? deps_.imager() : nullptr;
    if (!imager)
        return;
    BatchUpdate batch(imager->options());
    for (Effect effect : allEffects()) {
        applyEffect(effect, *imager);
        imager->reprocess();
    }
}

void EffectHandlers::applyEffect(Effect effect, ImagerModel &imager)
{
    EffectOptions &options = imager.options();
    for (const CheckEffect &c : kCheckEffects) {
        if (c.effect == effect) {
            options.setFlag(c.option, effectOn(ownTag(effect)));
            return;
        }
    }
    for (const SingleValue &s : kSingleValues) {
        if (s.effect == effect) {
            const bool on = effectOn(ownTag(effect));
            options.setInt(s.option, on ? number(s.valueTag, fallbackOf(s.valueTag)) : s.off);
            return;
        }
    }
    switch (effect) {
    case Effect::Color:
    case Effect::TintColor: {
        // A colour has no check item of its own: "None" is its off state.
        const TwwInspectorItem *item = table_.FindItemByTagString(tag(ownTag(effect)));
        Colour colour = item ? item->colour() : kNoColour;
        if (!isOn(kEnableImageEffects))
            colour = kNoColour;
        if (effect == Effect::Color)
            options.setColor(colour);
        else
            options.setTintColor(colour);
        return;
    }
    case Effect::Rotation: {
        RotateSettings &r = options.rotation();
        if (effectOn(ownTag(effect))) {
            r.setAngle(number("Rotation Angle", 10));
            r.setCenterX(number("Rotation Center X", -1));
            r.setCenterY(number("Rotation Center Y", -1));
        } else {
            r.setAngle(0);
            r.setCenterX(-1);
            r.setCenterY(-1);
        }
        return;
    }
    case Effect::AlphaBlend:
        applyAlphaBlend(options, effectOn(ownTag(effect)));
        return;
    case Effect::Wave: {
        WaveSettings &w = options.wave();
        if (effectOn(ownTag(effect))) {
            w.setRatio(number("Wave Ratio", 5));
            w.setWrap(isOn("Wave Wrap"));
            w.setXDiv(number("Wave X Div", 20));
            w.setYDiv(number("Wave Y Div", 15));
        } else {
            w.setRatio(0);
            w.setWrap(false);
            w.setXDiv(0);
            w.setYDiv(0);
        }
        return;
    }
    default:
        return;
    }
}

void EffectHandlers::applyAlphaBlend(EffectOptions &options, bool on)
{
    AlphaBlendSettings &blend = options.alphaBlend();
    if (!on) {
        blend.setAmount(0);
        blend.setBitmap(nullptr);
        blend.setTransparent(false);
        return;
    }
    blend.setAmount(static_cast<std::uint8_t>(std::clamp(number("Alpha Blend Amount", 75), 0, 255)));
    const TwwInspectorItem *item = table_.FindItemByTagString(tag(kAlphaBlendBitmap));
    const QString path = item ? item->EditText() : QString();
    // An empty or missing path keeps the blend picture as it is, without a message.
    const QFileInfo file(path);
    if (!path.isEmpty() && file.exists() && !file.isDir()) {
        try {
            TfcBitmap picture;
            readBlendPicture(path, deps_.decoders ? *deps_.decoders : standardDecoders(), picture);
            blend.setBitmap(&picture);
        } catch (const std::exception &) {
            if (deps_.log)
                deps_.log(QStringLiteral("Load alpha blend bitmap failed"));
        }
    }
    blend.setTransparent(isOn("Alpha Blend Transparent"));
}

void EffectHandlers::chooseBlendFile()
{
    const QString currentFolder = QDir::currentPath();
    TwwInspectorItem *item = table_.FindItemByTagString(tag(kAlphaBlendBitmap));
    if (item && deps_.chooser) {
        const QString folder = QDir(deps_.programFolder).filePath(QStringLiteral("My Pictures"));
        const std::optional<QString> chosen =
            deps_.chooser->openFile(blendChooserTitle(), folder, item->editorText(), blendChooserFilter());
        if (chosen && !chosen->isEmpty() && QFileInfo(*chosen).isFile()) {
            item->setEditorText(*chosen);
            item->setEditText(item->editorText());
            runEffect(Effect::AlphaBlend);
        }
    }
    table_.SuspendRedraw();
    table_.ResumeRedraw(true);
    QDir::setCurrent(currentFolder);
}

void EffectHandlers::action(bool checked)
{
    if (TwwInspectorItem *item = table_.FindItemByTagString(tag(kEnableImageEffects)))
        item->SetOptionOn(checked);
    if (deps_.openGroup)
        deps_.openGroup(table_, tag(kImageEffectsGroup));
    table_.callItemChanged(tag(kEnableImageEffects));
}

} // namespace vq::imaging
