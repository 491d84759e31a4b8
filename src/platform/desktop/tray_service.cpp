#include "platform/desktop/tray_service.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindowStateChangeEvent>

namespace vq::desktop {

QtTrayService::QtTrayService(const QIcon &icon, QObject *parent) : TrayService(parent)
{
    icon_ = new QSystemTrayIcon(icon, this);
    icon_->setToolTip(QStringLiteral("Varnolt WebCam"));
    menu_ = new QMenu();
    QAction *open = menu_->addAction(QStringLiteral("Open"));
    QFont bold = open->font();
    bold.setBold(true);
    open->setFont(bold);
    menu_->setDefaultAction(open);
    menu_->addSeparator();
    QAction *exit = menu_->addAction(QStringLiteral("Exit"));
    exit->setStatusTip(QStringLiteral("Application Close"));
    icon_->setContextMenu(menu_);
    connect(open, &QAction::triggered, this, &TrayService::openChosen);
    connect(exit, &QAction::triggered, this, &TrayService::exitChosen);
    connect(menu_, &QMenu::aboutToShow, this, &TrayService::menuAboutToShow);
    connect(menu_, &QMenu::aboutToHide, this, &TrayService::menuAboutToHide);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::DoubleClick)
            restore();
    });
}

QtTrayService::~QtTrayService() { delete menu_; }

bool QtTrayService::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtTrayService::setVisible(bool on)
{
    if (on && !available())
        return false;
    icon_->setVisible(on);
    return true;
}

bool QtTrayService::visible() const { return icon_->isVisible(); }

void QtTrayService::update() { icon_->setToolTip(QStringLiteral("Varnolt WebCam")); }

void QtTrayService::minimize()
{
    minimizeWindow();
    Q_EMIT minimized();
}

void QtTrayService::restore()
{
    restoreWindow(true);
    Q_EMIT restored();
}

bool FakeTrayService::setVisible(bool on)
{
    calls << QStringLiteral("setVisible(%1)").arg(on);
    if (on && !availableFlag)
        return false;
    visibleFlag = on;
    return true;
}

void FakeTrayService::minimize()
{
    calls << QStringLiteral("minimize");
    minimizeWindow();
    Q_EMIT minimized();
}

void FakeTrayService::restore()
{
    calls << QStringLiteral("restore");
    restoreWindow(false);
    Q_EMIT restored();
}

void TrayService::setWindow(QWidget *window)
{
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
}

void TrayService::minimizeWindow()
{
    if (!window_)
        return;
    changing_ = true;
    // Without a visible icon a hidden window could never be reached again.
    if (visible() && hideTaskbar_)
        window_->hide();
    else
        window_->showMinimized();
    changing_ = false;
}

void TrayService::restoreWindow(bool activate)
{
    if (!window_)
        return;
    changing_ = true;
    window_->showNormal();
    if (activate) {
        window_->raise();
        window_->activateWindow();
    }
    changing_ = false;
}

bool TrayService::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_ || event->type() != QEvent::WindowStateChange || changing_)
        return QObject::eventFilter(watched, event);
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    const bool was = change->oldState() & Qt::WindowMinimized;
    const bool is = window_->windowState() & Qt::WindowMinimized;
    if (is && !was) {
        // The title bar's minimise: the same as minimize(). Hiding inside the state change
        // confuses the window's state, so that part waits for the loop.
        if (visible() && hideTaskbar_)
            QMetaObject::invokeMethod(this, [this] { minimize(); }, Qt::QueuedConnection);
        else
            Q_EMIT minimized();
    } else if (was && !is) {
        // Restored from the task bar, where no icon would ever run restore().
        Q_EMIT restored();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vq::desktop
