#include "platform/desktop/desktop_services.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace vq::desktop {

bool QtDesktopServices::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

void QtErrorReporter::show(const QString &text)
{
    QMessageBox::critical(parent_, QStringLiteral(" Varnolt Webcam"), text);
}

} // namespace vq::desktop
