#pragma once
// Window-wide effects: staying on top, translucency, and a see-through region of the window.
#include <QRegion>
#include <QStringList>

class QWidget;

namespace vq::desktop {

/// Main thread.
class WindowEffects {
public:
    virtual ~WindowEffects() = default;
    virtual bool supportsOpacity() const = 0;
    virtual bool supportsSeeThrough() const = 0;
    /// Alpha 0 (invisible) to 255 (opaque); values outside are clamped.
    virtual void setOpacity(QWidget &window, int alpha) = 0;
    /// With a region, only that part of the window is drawn and takes the mouse; an empty
    /// region makes the whole window solid again.
    virtual void setSolidRegion(QWidget &window, const QRegion &region) = 0;
    virtual void setTopmost(QWidget &window, bool on, bool activateFirst) = 0;
};

/// The desktop's window system: opacity and shaped windows work on X11, not on Wayland.
class QtWindowEffects final : public WindowEffects {
public:
    bool supportsOpacity() const override;
    bool supportsSeeThrough() const override;
    void setOpacity(QWidget &window, int alpha) override;
    void setSolidRegion(QWidget &window, const QRegion &region) override;
    void setTopmost(QWidget &window, bool on, bool activateFirst) override;
};

class FakeWindowEffects final : public WindowEffects {
public:
    bool supportsOpacity() const override { return opacity; }
    bool supportsSeeThrough() const override { return seeThrough; }
    void setOpacity(QWidget &, int alpha) override;
    void setSolidRegion(QWidget &, const QRegion &region) override;
    void setTopmost(QWidget &, bool on, bool activateFirst) override;

    bool opacity = true;
    bool seeThrough = true;
    int alpha = 255;
    QRegion region;
    QStringList calls;
};

} // namespace vq::desktop
