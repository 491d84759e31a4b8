#include "platform/desktop/tray_service.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QSystemTrayIcon>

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
    if (window_) {
        // Without a visible icon a hidden window could never be reached again.
        if (visible())
            window_->hide();
        else
            window_->showMinimized();
    }
    Q_EMIT minimized();
}

void QtTrayService::restore()
{
    if (window_) {
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
    }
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
    if (window_) {
        if (visibleFlag)
            window_->hide();
        else
            window_->showMinimized();
    }
    Q_EMIT minimized();
}

void FakeTrayService::restore()
{
    calls << QStringLiteral("restore");
    if (window_)
        window_->showNormal();
    Q_EMIT restored();
}

} // namespace vq::desktop
