#pragma once
// The imager control: a widget that shows an ImagerModel's work bitmap as its draw style says.
#include <QImage>
#include <QWidget>

#include "imaging/imager_model.h"

namespace vq::imaging {

/// Main thread only. The model renders on every picture, setting and size change; painting
/// draws a display copy of the result, refreshed once per render.
class ImagerWidget : public QWidget, private ImagerHost {
    Q_OBJECT
public:
    explicit ImagerWidget(QWidget *parent = nullptr);
    ~ImagerWidget() override;

    ImagerModel &model() { return model_; }
    const ImagerModel &model() const { return model_; }

    /// Sets the model up as the named imager of the main window (no-op for an unknown name).
    void applyPreset(const ImagerPreset &preset);

    /// Moves and sizes the control and renders at the new size before returning, also while the
    /// widget is hidden (Qt delivers a hidden widget's resize event only when it is shown).
    void setControlGeometry(const QRect &geometry);

    /// The work bitmap as a deep copy (clipboard, saving); null while empty.
    QImage workImage() const;
    /// Sets the picture from any Qt image (alpha onto white); a null image clears it. Throws
    /// InvalidImage, keeping the current picture, for an image past the store's size caps.
    void setPicture(const QImage &image);

    /// With focus on, the keys Ctrl+C / Ctrl+Insert copy the work bitmap, Ctrl+V / Shift+Insert
    /// paste a picture and Ctrl+X / Shift+Delete cut it. None of the program's imagers uses it.
    void setFocusable(bool on);
    bool focusable() const { return focusPolicy() != Qt::NoFocus; }
    void copyImageToClipboard() const;
    void pasteImageFromClipboard();
    void cutImageToClipboard();

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void invalidate(bool erase) override;
    void setBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;
    void repaintNow() override;
    void syncBounds();

    ImagerModel model_;
    TfcBitmap canvas_;
    bool canvasStale_ = true;
    bool settingBounds_ = false;
};

} // namespace vq::imaging
