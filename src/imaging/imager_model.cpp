#include "imaging/imager_model.h"

#include "imaging/thread_pool.h"

#include <algorithm>

namespace vq::imaging {

ImagerModel::ImagerModel(ImagerHost *host) : host_(host)
{
    work_.respectPalette = true;
    work_.halftonePalette = true;
    options_.sourcePicture = &picture_;
    options_.targetBitmap = &work_;
    options_.pool = &ThreadPool::shared();
    options_.ownerLoading = [this] { return loading_; };
    options_.onChange = [this](EffectOptions &) { optionsUpdated(); };
    picture_.addChangeListener([this](TfcBitmap &) { pictureUpdated(); });
}

ImagerModel::~ImagerModel()
{
    options_.onChange = nullptr;
}

void ImagerModel::setPicture(const TfcBitmap *picture)
{
    if (picture == &picture_) {
        picture_.notifyChange();
        return;
    }
    // The picture takes pixels and the transparent flag only; the change event renders.
    if (picture)
        picture_.loadPixelsFrom(*picture);
    else
        picture_.takeContentFrom(nullptr);
}

void ImagerModel::pictureUpdated()
{
    resizeWorkBitmap();
    if (host_)
        host_->invalidate(true);
    notifyChangeListeners();
}

void ImagerModel::optionsUpdated()
{
    if (host_)
        host_->invalidate(transparent_);
    notifyChangeListeners();
}

void ImagerModel::notifyChangeListeners()
{
    std::vector<ListenerId> ids;
    for (const Entry &e : listeners_)
        ids.push_back(e.id);
    for (ListenerId id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Entry &e) { return e.id == id; });
        if (it != listeners_.end()) {
            Listener fn = it->fn;
            fn(work_);
        }
    }
}

ImagerModel::ListenerId ImagerModel::addChangeListener(Listener listener)
{
    const ListenerId id = nextListener_++;
    listeners_.push_back(Entry{id, std::move(listener)});
    return id;
}

void ImagerModel::removeChangeListener(ListenerId id)
{
    std::erase_if(listeners_, [id](const Entry &e) { return e.id == id; });
}

void ImagerModel::invalidateArea()
{
    if (!inBoundsChange_ && host_)
        host_->invalidate(true);
}

// --- settings ------------------------------------------------------------------------------------

void ImagerModel::setDrawStyle(DrawStyle s)
{
    if (s == drawStyle_)
        return;
    drawStyle_ = s;
    options_.tiled = s == DrawStyle::Tile;
    resizeWorkBitmap();
    invalidateArea();
}

void ImagerModel::setPreProcess(bool on)
{
    if (on == preProcess_)
        return;
    preProcess_ = on;
    resizeWorkBitmap();
}

void ImagerModel::setSmoothStretching(bool on)
{
    work_.smoothStretching = on;
    reprocess();
    invalidateArea();
}

void ImagerModel::setTransparentColor(Colour c)
{
    work_.transparentColor = c;
    reprocess();
    invalidateArea();
}

void ImagerModel::setTransparent(bool on)
{
    transparent_ = on;
    if (!pictureEmpty())
        picture_.transparent = on;
    invalidateArea();
}

void ImagerModel::setRespectPalette(bool on)
{
    respectPalette_ = on;
    work_.respectPalette =
        on && options_.color() == kNoColour && options_.tintColor() == kNoColour;
    invalidateArea();
}

void ImagerModel::setAutoSize(bool on)
{
    if (on == autoSize_)
        return;
    autoSize_ = on;
    applyAutoSize();
}

// --- bounds and loading --------------------------------------------------------------------------

void ImagerModel::applyAutoSize()
{
    if (!autoSize_ || pictureEmpty() || loading_ || align_ != ImagerAlign::None)
        return;
    autoSizing_ = true;
    if (width_ != picture_.width() || height_ != picture_.height()) {
        width_ = picture_.width();
        height_ = picture_.height();
        if (host_)
            host_->setBounds(left_, top_, width_, height_);
    }
    autoSizing_ = false;
}

void ImagerModel::moveResize(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    const bool sameSize = width == width_ && height == height_;
    left_ = left;
    top_ = top;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    if (sameSize || autoSizing_)
        return;
    inBoundsChange_ = true;
    if (host_)
        host_->repaintNow();
    resizeWorkBitmap();
    inBoundsChange_ = false;
}

void ImagerModel::afterLoad()
{
    loading_ = false;
    applyAutoSize();
    options_.applyEffects();
}

// --- rendering -----------------------------------------------------------------------------------

std::pair<std::int32_t, std::int32_t> ImagerModel::workSize() const
{
    const bool controlSized = drawStyle_ == DrawStyle::Stretch || drawStyle_ == DrawStyle::Tile ||
                              drawStyle_ == DrawStyle::Proportional ||
                              drawStyle_ == DrawStyle::ProportionalCenter;
    if (!preProcess_ && controlSized)
        return {width_, height_};
    if (options_.rotation().angle() != 0) {
        // The chain stretches the picture over the square before turning it.
        const std::int32_t side = std::max(picture_.width(), picture_.height());
        return {side, side};
    }
    return {picture_.width(), picture_.height()};
}

void ImagerModel::resizeWorkBitmap()
{
    // A 0-sized control or picture leaves the work bitmap empty; reprocess then stops instead
    // of asking for this again.
    if (loading_ || inResize_)
        return;
    inResize_ = true;
    try {
        const auto [w, h] = workSize();
        work_.resizeBlankIfChanged(w, h);
        reprocess();
        applyAutoSize();
    } catch (...) {
        inResize_ = false;
        throw;
    }
    inResize_ = false;
}

void ImagerModel::reprocess()
{
    if (pictureEmpty() || loading_)
        return;
    if (work_.isBlank()) {
        if (!inResize_)
            resizeWorkBitmap(); // renders through its own reprocess when the new size is not empty
        return;
    }
    options_.applyEffects();
}

Rect ImagerModel::imageRect() const
{
    const std::int32_t W = width_, H = height_, w = work_.width(), h = work_.height();
    switch (drawStyle_) {
    case DrawStyle::Normal:
        return Rect{0, 0, picture_.width(), picture_.height()};
    case DrawStyle::Center: {
        const std::int32_t left = W / 2 - w / 2, top = H / 2 - h / 2;
        return Rect{left, top, W - left, H - top};
    }
    case DrawStyle::Stretch:
    case DrawStyle::Tile:
        return Rect{0, 0, W, H};
    case DrawStyle::Proportional:
        return proportionalRect(W, H, w, h, false);
    case DrawStyle::ProportionalCenter:
        return proportionalRect(W, H, w, h, true);
    }
    return Rect{};
}

// --- painting ------------------------------------------------------------------------------------

bool ImagerModel::preparePaint()
{
    if (work_.isBlank()) {
        if (!pictureEmpty())
            reprocess();
        return false;
    }
    return true;
}

void ImagerModel::paintInto(TfcBitmap &canvas) const
{
    if (work_.isBlank() || canvas.isBlank())
        return;
    const Rect r = imageRect();
    const Rect own{r.left, r.top, r.left + work_.width(), r.top + work_.height()};
    if (!preProcess_) {
        drawInto(work_, canvas, own);
        return;
    }
    switch (drawStyle_) {
    case DrawStyle::Normal:
    case DrawStyle::Center:
        drawInto(work_, canvas, own);
        break;
    case DrawStyle::Tile:
        drawTiled(work_, canvas, r);
        break;
    default:
        drawInto(work_, canvas, r);
        break;
    }
}

// --- presets -------------------------------------------------------------------------------------

const std::array<ImagerPreset, 6> &imagerPresets()
{
    static const std::array<ImagerPreset, 6> presets = {{
        {"ImageMain", 320, 240, ImagerAlign::Client, true, DrawStyle::Proportional, false, true, true, true},
        {"ImageLastShot", 320, 240, ImagerAlign::Client, true, DrawStyle::Normal, true, false, true, false},
        {"fcImagerAlbumPreview", 120, 120, ImagerAlign::None, false, DrawStyle::ProportionalCenter, true, true,
         false, true},
        {"fcImagerAlbumStop", 120, 120, ImagerAlign::None, false, DrawStyle::Proportional, true, true, true, true},
        {"fcImagerAlbumImage", 320, 240, ImagerAlign::None, false, DrawStyle::Proportional, false, true, true,
         true},
        {"fcImagerImageStop", 120, 120, ImagerAlign::Client, false, DrawStyle::Proportional, false, true, true,
         true},
    }};
    return presets;
}

const ImagerPreset *findImagerPreset(std::string_view name)
{
    for (const ImagerPreset &p : imagerPresets())
        if (p.name == name)
            return &p;
    return nullptr;
}

void applyPreset(ImagerModel &model, const ImagerPreset &preset)
{
    model.beginLoad();
    model.setAlign(preset.align);
    model.moveResize(model.left(), model.top(), preset.width, preset.height);
    model.setAutoSize(preset.autoSize);
    model.setDrawStyle(preset.drawStyle);
    model.setPreProcess(preset.preProcess);
    model.setSmoothStretching(preset.smoothStretching);
    model.afterLoad();
}

} // namespace vq::imaging
