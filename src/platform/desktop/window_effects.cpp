#include "platform/desktop/window_effects.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace vq::desktop {
namespace {
int clampAlpha(int alpha) { return alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha); }
bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
} // namespace

bool QtWindowEffects::supportsOpacity() const { return onX11(); }
bool QtWindowEffects::supportsSeeThrough() const { return onX11(); }

void QtWindowEffects::setOpacity(QWidget &window, int alpha)
{
    window.setWindowOpacity(clampAlpha(alpha) / 255.0);
}

void QtWindowEffects::setSolidRegion(QWidget &window, const QRegion &region)
{
    if (region.isEmpty())
        window.clearMask();
    else
        window.setMask(region);
}

void QtWindowEffects::setTopmost(QWidget &window, bool on, bool activateFirst)
{
    if (on && activateFirst) {
        window.raise();
        window.activateWindow();
    }
    // Through the native window: QWidget::setWindowFlag would hide and re-show the window.
    window.winId();
    if (QWindow *handle = window.windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
}

void FakeWindowEffects::setOpacity(QWidget &, int a)
{
    alpha = clampAlpha(a);
    calls << QStringLiteral("opacity %1").arg(alpha);
}

void FakeWindowEffects::setSolidRegion(QWidget &, const QRegion &r)
{
    region = r;
    calls << (r.isEmpty() ? QStringLiteral("solid") : QStringLiteral("see-through"));
}

void FakeWindowEffects::setTopmost(QWidget &, bool on, bool activateFirst)
{
    calls << QStringLiteral("topmost %1%2").arg(on ? "on" : "off", activateFirst ? " activate" : "");
}

} // namespace vq::desktop
