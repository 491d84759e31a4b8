#pragma once
// The imager without its widget: the unprocessed picture, the processed work bitmap, the effect
// options, the sizing rule, the placement rectangle and the change events.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "imaging/effect_options.h"
#include "imaging/pixel_store.h"

namespace vq::imaging {

enum class DrawStyle { Normal = 0, Center = 1, Stretch = 2, Tile = 3, Proportional = 4, ProportionalCenter = 5 };
enum class ImagerAlign { None, Client };

/// What the model needs from the widget that shows it.
class ImagerHost {
public:
    virtual ~ImagerHost() = default;
    /// Schedules a repaint of the control's area; `erase` also repaints the background.
    virtual void invalidate(bool erase) = 0;
    /// Moves and sizes the control (AutoSize).
    virtual void setBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) = 0;
    /// Paints the control now, during a size change.
    virtual void repaintNow() = 0;
};

/// Headless imager. Every picture assignment, effective settings change and size change renders
/// at once, before the call returns. One thread at a time: the thread that renders the imager.
class ImagerModel {
public:
    using ListenerId = std::uint64_t;
    using Listener = std::function<void(const TfcBitmap &)>;

    explicit ImagerModel(ImagerHost *host = nullptr);
    ~ImagerModel();
    ImagerModel(const ImagerModel &) = delete;
    ImagerModel &operator=(const ImagerModel &) = delete;

    void setHost(ImagerHost *host) { host_ = host; }

    // --- picture and results -------------------------------------------------------------------
    /// Copies `picture` (pixels and transparent flag) and renders it; null clears the picture,
    /// which keeps the last processed image while the work bitmap's size stays.
    void setPicture(const TfcBitmap *picture);
    const TfcBitmap &picture() const { return picture_; }
    bool pictureEmpty() const { return picture_.isBlank(); }
    /// The processed picture: what is painted, copied out and published.
    const TfcBitmap &workBitmap() const { return work_; }
    TfcBitmap &workBitmap() { return work_; }
    EffectOptions &options() { return options_; }
    const EffectOptions &options() const { return options_; }

    // --- settings ------------------------------------------------------------------------------
    DrawStyle drawStyle() const { return drawStyle_; }
    void setDrawStyle(DrawStyle s);
    bool preProcess() const { return preProcess_; }
    void setPreProcess(bool on);
    bool smoothStretching() const { return work_.smoothStretching; }
    void setSmoothStretching(bool on);
    Colour transparentColor() const { return work_.transparentColor; }
    void setTransparentColor(Colour c);
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);
    bool respectPalette() const { return respectPalette_; }
    void setRespectPalette(bool on);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    ImagerAlign align() const { return align_; }
    void setAlign(ImagerAlign a) { align_ = a; }

    // --- bounds and loading --------------------------------------------------------------------
    std::int32_t left() const { return left_; }
    std::int32_t top() const { return top_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    /// Every bounds change of the control. A size change renders a control-sized work bitmap
    /// again; a move alone renders nothing.
    void moveResize(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    /// While loading, settings are stored and nothing renders.
    void beginLoad() { loading_ = true; }
    bool loading() const { return loading_; }
    /// Ends loading: auto size, then one run of the chain.
    void afterLoad();

    // --- rendering -----------------------------------------------------------------------------
    /// Runs the chain from the picture (sizing the work bitmap first when it is empty).
    void reprocess();
    /// Sizes the work bitmap by the sizing rule, renders, then applies AutoSize.
    void resizeWorkBitmap();
    /// The size the sizing rule gives the work bitmap now.
    std::pair<std::int32_t, std::int32_t> workSize() const;
    /// Where the work bitmap is placed in the control.
    Rect imageRect() const;

    // --- painting ------------------------------------------------------------------------------
    /// First step of a paint: renders when the work bitmap is empty but a picture exists, and
    /// then tells the caller to stop (the render's invalidation paints). False: nothing to paint.
    bool preparePaint();
    /// Draws the work bitmap onto a control-sized canvas as the draw style says; the canvas
    /// keeps its pixels elsewhere (and under masked pixels).
    void paintInto(TfcBitmap &canvas) const;

    // --- listeners -----------------------------------------------------------------------------
    /// Told, with the work bitmap, whenever the processed picture changes.
    ListenerId addChangeListener(Listener listener);
    void removeChangeListener(ListenerId id);

private:
    void pictureUpdated();
    void optionsUpdated();
    void notifyChangeListeners();
    void invalidateArea();
    void applyAutoSize();

    ImagerHost *host_;
    TfcBitmap picture_;
    TfcBitmap work_;
    EffectOptions options_;
    DrawStyle drawStyle_ = DrawStyle::Normal;
    bool preProcess_ = true;
    bool autoSize_ = false;
    bool transparent_ = false;
    bool respectPalette_ = true;
    ImagerAlign align_ = ImagerAlign::None;
    std::int32_t left_ = 0, top_ = 0, width_ = 100, height_ = 100;
    bool loading_ = false;
    bool inBoundsChange_ = false;
    bool autoSizing_ = false;
    bool inResize_ = false;

    struct Entry {
        ListenerId id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    ListenerId nextListener_ = 1;
};

/// How the program's main window sets up one of its imagers.
struct ImagerPreset {
    std::string_view name;
    std::int32_t width, height;
    ImagerAlign align;
    bool autoSize;
    DrawStyle drawStyle;
    bool preProcess;
    bool smoothStretching;
    bool visibleAtStart;
    bool hasDoubleClick;
};

/// The six imagers of the main window, in form order.
const std::array<ImagerPreset, 6> &imagerPresets();
/// The preset by component name, or null.
const ImagerPreset *findImagerPreset(std::string_view name);
/// Loads a preset into a model as the form does: settings stored during loading, then afterLoad.
void applyPreset(ImagerModel &model, const ImagerPreset &preset);

} // namespace vq::imaging
