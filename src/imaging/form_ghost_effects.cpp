// The main window's effect option handlers: the "Image Effects" items of InspectorOptions drive
// ImageMain, those of InspectorImageEffects drive fcImagerAlbumImage. Both tables use the same
// TagStrings; each EffectHandlers object reads only its own table.
#include <exception>

#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "imaging/effect_handlers.h"
#include "imaging/imager_widget.h"

using vq::imaging::Effect;
using vq::imaging::EffectHandlers;

namespace {

// Lets tests replace the window's chooser after the handlers are made.
class WindowChooser final : public vq::imaging::FileChooser {
public:
    explicit WindowChooser(TFormGhost &form) : form_(form) {}
    std::optional<QString> openFile(const QString &title, const QString &folder, const QString &name,
                                    const QString &filter) override
    {
        if (!form_.AlphaBlendChooser)
            return std::nullopt;
        return form_.AlphaBlendChooser->openFile(title, folder, name, filter);
    }

private:
    TFormGhost &form_;
};

// A failed render must not leave an event handler by an exception.
void runSafely(TFormGhost &form, const std::function<void()> &run)
{
    try {
        run();
    } catch (const std::exception &) {
        form.WriteErrorLog(QStringLiteral("Image effects failed"));
    }
}

} // namespace

struct TFormGhost::EffectsState {
    explicit EffectsState(TFormGhost &form) : chooser(form) {}
    WindowChooser chooser;
    std::unique_ptr<EffectHandlers> live;
    std::unique_ptr<EffectHandlers> viewer;
};

void TFormGhost::EffectsStateDeleter::operator()(EffectsState *state) const { delete state; }

vq::imaging::EffectHandlers *TFormGhost::effectHandlers(const TwwDataInspector &table) const
{
    if (!effects_)
        return nullptr;
    if (&table == InspectorOptions.get())
        return effects_->live.get();
    if (&table == InspectorImageEffects.get())
        return effects_->viewer.get();
    return nullptr;
}

void TFormGhost::bindEffectHandlers()
{
    fcImagerAlbumImage = new vq::imaging::ImagerWidget(fcPanelAlbumImage);
    fcImagerAlbumImage->setObjectName(QStringLiteral("fcImagerAlbumImage"));
    fcImagerAlbumImage->applyPreset(*vq::imaging::findImagerPreset("fcImagerAlbumImage"));
    if (!AlphaBlendChooser)
        AlphaBlendChooser = std::make_shared<vq::imaging::QtFileChooser>(this);

    effects_.reset(new EffectsState(*this));
    const auto deps = [this](std::function<vq::imaging::ImagerModel *()> imager) {
        vq::imaging::EffectHandlerDeps d;
        d.imager = std::move(imager);
        d.log = [this](const QString &line) { WriteErrorLog(line); };
        d.openGroup = [this](TwwDataInspector &table, const QString &group) { openGroup(table, group); };
        d.chooser = &effects_->chooser;
        d.programFolder = ProgramFolder;
        return d;
    };
    // ImageMain is whatever imager the live page shows; until it is one, the live effects wait.
    vq::imaging::EffectHandlerDeps live = deps([this]() -> vq::imaging::ImagerModel * {
        auto *imager = qobject_cast<vq::imaging::ImagerWidget *>(ImageMain);
        return imager ? &imager->model() : nullptr;
    });
    vq::imaging::EffectHandlerDeps viewer = deps([this]() -> vq::imaging::ImagerModel * {
        return fcImagerAlbumImage ? &fcImagerAlbumImage->model() : nullptr;
    });
    viewer.setActionChecked = [this](bool on) {
        if (DataModule.ActionImageEffects)
            DataModule.ActionImageEffects->setChecked(on);
    };
    effects_->live = std::make_unique<EffectHandlers>(*InspectorOptions, vq::imaging::EffectsTable::Live, std::move(live));
    effects_->viewer =
        std::make_unique<EffectHandlers>(*InspectorImageEffects, vq::imaging::EffectsTable::Viewer, std::move(viewer));
    EffectHandlers &liveHandlers = *effects_->live;
    EffectHandlers &viewerHandlers = *effects_->viewer;
    liveHandlers.registerAll([this, &liveHandlers](Effect e) { runSafely(*this, [&] { liveHandlers.runEffect(e); }); });
    viewerHandlers.registerAll(
        [this, &viewerHandlers](Effect e) { runSafely(*this, [&] { viewerHandlers.runEffect(e); }); });
    InspectorImageEffects->registerItemChanged(
        QString::fromLatin1(vq::imaging::kEnableImageEffects),
        [this](TwwDataInspector &, TwwInspectorItem &, const QString &value) {
            InspectorImageEffectsItems0Items16ItemChanged(value);
        });
    const QString bitmap = QString::fromLatin1(vq::imaging::kAlphaBlendBitmap);
    InspectorOptions->registerCustomDlg(bitmap, [this](TwwDataInspector &, TwwInspectorItem &) {
        wwDBComboDlgAlphaBlendCustomDlg(nullptr);
    });
    InspectorImageEffects->registerCustomDlg(bitmap, [this](TwwDataInspector &, TwwInspectorItem &) {
        wwDBComboDlgImageAlphaBlendCustomDlg(nullptr);
    });
}

namespace {

void runLive(TFormGhost &form, Effect e)
{
    if (EffectHandlers *h = form.effectHandlers(*form.InspectorOptions))
        runSafely(form, [&] { h->runEffect(e); });
}

void runViewer(TFormGhost &form, Effect e)
{
    if (EffectHandlers *h = form.effectHandlers(*form.InspectorImageEffects))
        runSafely(form, [&] { h->runEffect(e); });
}

} // namespace

// ---- live table ----

void TFormGhost::InspectorOptionsItems10Items0ItemChanged(const QString &) { runLive(*this, Effect::Embossed); }
void TFormGhost::InspectorOptionsItems10Items1ItemChanged(const QString &) { runLive(*this, Effect::HorizontallyFlipped); }
void TFormGhost::InspectorOptionsItems10Items2ItemChanged(const QString &) { runLive(*this, Effect::VerticallyFlipped); }
void TFormGhost::InspectorOptionsItems10Items3ItemChanged(const QString &) { runLive(*this, Effect::Rotation); }
void TFormGhost::InspectorOptionsItems10Items4ItemChanged(const QString &) { runLive(*this, Effect::AlphaBlend); }
void TFormGhost::fcColorComboImageEffectsChange(QObject *) { runLive(*this, Effect::Color); }
void TFormGhost::fcColorComboImageEffectsTintChange(QObject *) { runLive(*this, Effect::TintColor); }
void TFormGhost::InspectorOptionsItems10Items7ItemChanged(const QString &) { runLive(*this, Effect::Contrast); }
void TFormGhost::InspectorOptionsItems10Items8ItemChanged(const QString &) { runLive(*this, Effect::GrayScale); }
void TFormGhost::InspectorOptionsItems10Items9ItemChanged(const QString &) { runLive(*this, Effect::Inverted); }
void TFormGhost::InspectorOptionsItems10Items10ItemChanged(const QString &) { runLive(*this, Effect::Lightness); }
void TFormGhost::InspectorOptionsItems10Items11ItemChanged(const QString &) { runLive(*this, Effect::Saturation); }
void TFormGhost::InspectorOptionsItems10Items12ItemChanged(const QString &) { runLive(*this, Effect::Sharpen); }
void TFormGhost::InspectorOptionsItems10Items13ItemChanged(const QString &) { runLive(*this, Effect::Sponge); }
void TFormGhost::InspectorOptionsItems10Items14ItemChanged(const QString &) { runLive(*this, Effect::GaussianBlur); }
void TFormGhost::InspectorOptionsItems10Items15ItemChanged(const QString &) { runLive(*this, Effect::Wave); }

void TFormGhost::wwDBComboDlgAlphaBlendCustomDlg(QObject *)
{
    if (EffectHandlers *h = effectHandlers(*InspectorOptions))
        runSafely(*this, [h] { h->chooseBlendFile(); });
}

// ---- viewer table ----

void TFormGhost::InspectorImageEffectsItems0Items0ItemChanged(const QString &) { runViewer(*this, Effect::Embossed); }
void TFormGhost::InspectorImageEffectsItems0Items1ItemChanged(const QString &) { runViewer(*this, Effect::HorizontallyFlipped); }
void TFormGhost::InspectorImageEffectsItems0Items2ItemChanged(const QString &) { runViewer(*this, Effect::VerticallyFlipped); }
void TFormGhost::InspectorImageEffectsItems0Items3ItemChanged(const QString &) { runViewer(*this, Effect::Rotation); }
void TFormGhost::InspectorImageEffectsItems0Items4ItemChanged(const QString &) { runViewer(*this, Effect::AlphaBlend); }
void TFormGhost::fcColorComboImageImageEffectsChange(QObject *) { runViewer(*this, Effect::Color); }
void TFormGhost::fcColorComboImageImageEffectsTintChange(QObject *) { runViewer(*this, Effect::TintColor); }
void TFormGhost::InspectorImageEffectsItems0Items7ItemChanged(const QString &) { runViewer(*this, Effect::Contrast); }
void TFormGhost::InspectorImageEffectsItems0Items8ItemChanged(const QString &) { runViewer(*this, Effect::GrayScale); }
void TFormGhost::InspectorImageEffectsItems0Items9ItemChanged(const QString &) { runViewer(*this, Effect::Inverted); }
void TFormGhost::InspectorImageEffectsItems0Items10ItemChanged(const QString &) { runViewer(*this, Effect::Lightness); }
void TFormGhost::InspectorImageEffectsItems0Items11ItemChanged(const QString &) { runViewer(*this, Effect::Saturation); }
void TFormGhost::InspectorImageEffectsItems0Items12ItemChanged(const QString &) { runViewer(*this, Effect::Sharpen); }
void TFormGhost::InspectorImageEffectsItems0Items13ItemChanged(const QString &) { runViewer(*this, Effect::Sponge); }
void TFormGhost::InspectorImageEffectsItems0Items14ItemChanged(const QString &) { runViewer(*this, Effect::GaussianBlur); }
void TFormGhost::InspectorImageEffectsItems0Items15ItemChanged(const QString &) { runViewer(*this, Effect::Wave); }

void TFormGhost::InspectorImageEffectsItems0Items16ItemChanged(const QString &)
{
    if (EffectHandlers *h = effectHandlers(*InspectorImageEffects))
        runSafely(*this, [h] { h->applyAll(); });
}

void TFormGhost::wwDBComboDlgImageAlphaBlendCustomDlg(QObject *)
{
    if (EffectHandlers *h = effectHandlers(*InspectorImageEffects))
        runSafely(*this, [h] { h->chooseBlendFile(); });
}

// ---- actions ----

void TDataModule1::ActionImageEffectsExecute(QObject *)
{
    if (!FormGhost)
        return;
    if (EffectHandlers *h = FormGhost->effectHandlers(*FormGhost->InspectorImageEffects))
        h->action(ActionImageEffects->isChecked());
}
