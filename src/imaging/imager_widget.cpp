#include "imaging/imager_widget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "imaging/qimage_bridge.h"

namespace vq::imaging {

ImagerWidget::ImagerWidget(QWidget *parent) : QWidget(parent), model_(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
    model_.moveResize(x(), y(), width(), height());
    model_.addChangeListener([this](const TfcBitmap &) { canvasStale_ = true; });
}

ImagerWidget::~ImagerWidget()
{
    model_.setHost(nullptr);
}

void ImagerWidget::applyPreset(const ImagerPreset &preset)
{
    setObjectName(QString::fromUtf8(preset.name.data(), static_cast<qsizetype>(preset.name.size())));
    settingBounds_ = true;
    resize(preset.width, preset.height);
    settingBounds_ = false;
    model_.moveResize(x(), y(), preset.width, preset.height);
    vq::imaging::applyPreset(model_, preset);
    setVisible(preset.visibleAtStart);
}

void ImagerWidget::setControlGeometry(const QRect &geometry)
{
    settingBounds_ = true;
    setGeometry(geometry);
    settingBounds_ = false;
    model_.moveResize(geometry.x(), geometry.y(), geometry.width(), geometry.height());
}

QImage ImagerWidget::workImage() const
{
    return toQImage(model_.workBitmap());
}

void ImagerWidget::setPicture(const QImage &image)
{
    TfcBitmap picture;
    loadFromQImage(image, picture); // may throw InvalidImage; the imager then keeps its picture
    picture.transparent = model_.transparent();
    model_.setPicture(&picture);
}

void ImagerWidget::setFocusable(bool on)
{
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void ImagerWidget::copyImageToClipboard() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QImage image = workImage();
    if (clipboard && !image.isNull())
        clipboard->setImage(image);
}

void ImagerWidget::pasteImageFromClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    const QImage image = clipboard->image();
    if (image.isNull())
        return;
    try {
        setPicture(image);
    } catch (const InvalidImage &) {
        // A picture past the size caps is not taken.
    }
}

void ImagerWidget::cutImageToClipboard()
{
    if (model_.pictureEmpty())
        return;
    copyImageToClipboard();
    model_.setPicture(nullptr);
}

void ImagerWidget::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const int key = event->key();
    if ((key == Qt::Key_C && mods == Qt::ControlModifier) || (key == Qt::Key_Insert && mods == Qt::ControlModifier))
        copyImageToClipboard();
    else if ((key == Qt::Key_V && mods == Qt::ControlModifier) || (key == Qt::Key_Insert && mods == Qt::ShiftModifier))
        pasteImageFromClipboard();
    else if ((key == Qt::Key_X && mods == Qt::ControlModifier) || (key == Qt::Key_Delete && mods == Qt::ShiftModifier))
        cutImageToClipboard();
    else
        QWidget::keyPressEvent(event);
}

void ImagerWidget::invalidate(bool)
{
    canvasStale_ = true;
    update();
}

void ImagerWidget::setBounds(std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h)
{
    settingBounds_ = true;
    setGeometry(left, top, w, h);
    settingBounds_ = false;
}

void ImagerWidget::repaintNow()
{
    canvasStale_ = true;
    update();
}

void ImagerWidget::syncBounds()
{
    if (settingBounds_)
        return;
    model_.moveResize(x(), y(), width(), height());
}

void ImagerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    canvasStale_ = true;
    syncBounds();
}

void ImagerWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    syncBounds();
}

void ImagerWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

void ImagerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor background = palette().color(backgroundRole());
    if (!model_.preparePaint()) {
        painter.fillRect(rect(), background);
        return;
    }
    if (canvasStale_ || canvas_.width() != width() || canvas_.height() != height()) {
        canvas_.resizeBlankIfChanged(width(), height());
        if (!canvas_.isBlank()) {
            canvas_.fill(makePixel(background.red(), background.green(), background.blue()));
            model_.paintInto(canvas_);
        }
        canvasStale_ = false;
    }
    if (canvas_.isBlank())
        return;
    painter.drawImage(0, 0, qimageConstView(canvas_));
}

} // namespace vq::imaging
