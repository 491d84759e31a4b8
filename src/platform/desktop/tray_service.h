#pragma once
// The notification-area icon with its menu, and minimising and restoring the main window through it.
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QMenu;
class QSystemTrayIcon;

namespace vq::desktop {

/// Main thread. Where no tray host exists, setVisible(true) fails and minimising goes to the task bar.
///
/// The window's own minimise and restore (its title bar, the task-bar button, the window manager)
/// take the same road as minimize() and restore(): minimized() and restored() follow them too, so
/// the program's state never disagrees with the window's.
class TrayService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool available() const = 0;
    /// False when the icon could not be shown (no tray host).
    virtual bool setVisible(bool on) = 0;
    virtual bool visible() const = 0;
    /// While the icon shows, minimising also hides the task-bar button. Without an icon it has no
    /// effect: a hidden window could never be reached again.
    void setHideTaskbar(bool on) { hideTaskbar_ = on; }
    bool hideTaskbar() const { return hideTaskbar_; }
    virtual void update() = 0;
    /// Minimises the window (hidden while the icon shows and Hide is set, else minimised on the
    /// task bar), then emits minimized().
    virtual void minimize() = 0;
    /// Shows, restores and raises the window, then emits restored().
    virtual void restore() = 0;
    /// The window minimize() and restore() act on, and whose own state changes are followed.
    void setWindow(QWidget *window);

Q_SIGNALS:
    void minimized();
    void restored();
    void menuAboutToShow();
    void menuAboutToHide();
    void openChosen();
    void exitChosen();

protected:
    /// The window part of minimize() and restore(), the same for every tray.
    void minimizeWindow();
    void restoreWindow(bool activate);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    bool hideTaskbar_ = true;
    bool changing_ = false; // the state change is minimize()'s or restore()'s own
};

/// The real tray icon: "Open" (default, bold), a separator, "Exit"; a double-click restores.
class QtTrayService final : public TrayService {
    Q_OBJECT
public:
    explicit QtTrayService(const QIcon &icon, QObject *parent = nullptr);
    ~QtTrayService() override;
    bool available() const override;
    bool setVisible(bool on) override;
    bool visible() const override;
    void update() override;
    void minimize() override;
    void restore() override;

private:
    QSystemTrayIcon *icon_ = nullptr;
    QMenu *menu_ = nullptr;
};

/// Records calls; `available` decides whether the icon can be shown.
class FakeTrayService final : public TrayService {
    Q_OBJECT
public:
    using TrayService::TrayService;
    bool available() const override { return availableFlag; }
    bool setVisible(bool on) override;
    bool visible() const override { return visibleFlag; }
    void update() override { ++updates; }
    void minimize() override;
    void restore() override;

    bool availableFlag = false;
    bool visibleFlag = false;
    int updates = 0;
    QStringList calls;
};

} // namespace vq::desktop
