#pragma once
// The "Image Effects" group of an option table turned into one imager's effect settings. Both
// tables carry the group under the same TagStrings; one EffectHandlers object serves each, reading
// only its own table and writing only its own imager.
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "imaging/image_file.h"
#include "imaging/imager_model.h"
#include "platform/desktop/file_chooser.h"
#include "shell/option_model.h"

namespace vq::imaging {

enum class EffectsTable { Live, Viewer };

/// The 16 effects, in the order the apply-all routines run them.
enum class Effect {
    Embossed,
    HorizontallyFlipped,
    VerticallyFlipped,
    Rotation,
    AlphaBlend,
    Color,
    TintColor,
    Contrast,
    GrayScale,
    Inverted,
    Lightness,
    Saturation,
    Sharpen,
    Sponge,
    GaussianBlur,
    Wave,
};
inline constexpr int kEffectCount = 16;
/// Every effect in apply-all order.
const std::array<Effect, kEffectCount> &allEffects();
/// The TagString of the item whose handler is the effect's own: its check item, or for the two
/// colours the colour item (whose editor change is the handler).
QString effectTagString(Effect effect);

/// The item and editor TagStrings of the group.
inline constexpr const char *kEnableImageEffects = "Enable Image Effects";
inline constexpr const char *kImageEffectsGroup = "Image Effects";
inline constexpr const char *kAlphaBlendBitmap = "Alpha Blend Bitmap";

/// The file-open dialog of the desktop layer.
using FileChooser = vq::desktop::FileChooser;
using QtFileChooser = vq::desktop::QtFileChooser;

/// The alpha-blend chooser's title and filter (both letter cases: file names are case-sensitive).
QString blendChooserTitle();
QString blendChooserFilter();

/// The blend picture read by content (BMP, JPEG, ICO and the other formats the registry knows).
/// Throws InvalidImage and leaves `out` unchanged when the file cannot be read or decoded.
void readBlendPicture(const QString &path, const DecoderRegistry &decoders, TfcBitmap &out);

/// A number editor's value as the handlers use it: truncated toward zero and kept within the
/// editor's range; a value that is not finite counts as `fallback`.
std::int32_t editorInteger(double value, double minValue, double maxValue, std::int32_t fallback);

/// What the handlers need besides their table and imager.
struct EffectHandlerDeps {
    /// The imager whose options the table drives; null while there is none (nothing is applied).
    std::function<ImagerModel *()> imager;
    /// Appends a line to the error history log.
    std::function<void(const QString &)> log;
    /// Collapses every row of the table, expands the group and scrolls it to the top.
    std::function<void(TwwDataInspector &, const QString &)> openGroup;
    /// The table's toolbar action follows "Enable Image Effects" (viewer apply-all).
    std::function<void(bool)> setActionChecked;
    FileChooser *chooser = nullptr;
    const DecoderRegistry *decoders = nullptr; ///< null: the standard decoders
    QString programFolder;                     ///< the chooser starts in its "My Pictures"
};

/// The effect handlers of one table. Main thread.
class EffectHandlers {
public:
    EffectHandlers(TwwDataInspector &table, EffectsTable which, EffectHandlerDeps deps);
    EffectHandlers(const EffectHandlers &) = delete;
    EffectHandlers &operator=(const EffectHandlers &) = delete;

    /// Binds by TagString: each effect's own item (the colours: their editor), every sub-item and
    /// number editor (forwarding to the effect), the blend chooser, and for the viewer table its
    /// "Enable Image Effects" (the apply-all). `effectHandler` is what an effect's own item runs;
    /// null runs runEffect directly. The live table's "Enable Image Effects" is left alone.
    void registerAll(std::function<void(Effect)> effectHandler = {});

    /// Reads every input of one effect from the table, sets the imager's options and renders
    /// once. Nothing happens without an imager.
    void runEffect(Effect effect);
    /// The viewer's apply-all: the action follows "Enable Image Effects", then every effect in
    /// order, rendered once at the end.
    void applyAll();
    /// The "..." of "Alpha Blend Bitmap": a chosen existing file becomes the editor's and the
    /// item's text and the blend effect runs. The table is repainted and the current folder
    /// restored in every case.
    void chooseBlendFile();
    /// A toolbar action: "Enable Image Effects" takes the check state, the group is opened, then
    /// the table's apply-all runs (its "Enable Image Effects" item handler).
    void action(bool checked);

    TwwDataInspector &table() { return table_; }
    EffectsTable which() const { return which_; }

private:
    bool isOn(const char *tagString) const;
    bool effectOn(const char *ownTag) const;
    std::int32_t number(const char *tagString, std::int32_t fallback) const;
    void applyEffect(Effect effect, ImagerModel &imager);
    void applyAlphaBlend(EffectOptions &options, bool on);

    TwwDataInspector &table_;
    EffectsTable which_;
    EffectHandlerDeps deps_;
};

} // namespace vq::imaging
