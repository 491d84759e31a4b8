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
class TrayService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool available() const = 0;
    /// False when the icon could not be shown (no tray host).
    virtual bool setVisible(bool on) = 0;
    virtual bool visible() const = 0;
    virtual void setHideTaskbar(bool on) = 0;
    virtual void update() = 0;
    /// Minimises the window (hidden while the icon shows, else minimised on the task bar), then
    /// emits minimized().
    virtual void minimize() = 0;
    /// Shows, restores and raises the window, then emits restored().
    virtual void restore() = 0;
    virtual void setWindow(QWidget *window) = 0;

Q_SIGNALS:
    void minimized();
    void restored();
    void menuAboutToShow();
    void menuAboutToHide();
    void openChosen();
    void exitChosen();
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
    void setHideTaskbar(bool on) override { hideTaskbar_ = on; }
    void update() override;
    void minimize() override;
    void restore() override;
    void setWindow(QWidget *window) override { window_ = window; }

private:
    QSystemTrayIcon *icon_ = nullptr;
    QMenu *menu_ = nullptr;
    QPointer<QWidget> window_;
    bool hideTaskbar_ = true;
};

/// Records calls; `available` decides whether the icon can be shown.
class FakeTrayService final : public TrayService {
    Q_OBJECT
public:
    using TrayService::TrayService;
    bool available() const override { return availableFlag; }
    bool setVisible(bool on) override;
    bool visible() const override { return visibleFlag; }
    void setHideTaskbar(bool on) override { hideTaskbar = on; }
    void update() override { ++updates; }
    void minimize() override;
    void restore() override;
    void setWindow(QWidget *window) override { window_ = window; }

    bool availableFlag = false;
    bool visibleFlag = false;
    bool hideTaskbar = false;
    int updates = 0;
    QStringList calls;

private:
    QPointer<QWidget> window_;
};

} // namespace vq::desktop
