#include "platform/desktop/desktop_services.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace vq::desktop {

bool QtDesktopServices::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

void QtErrorReporter::show(const QString &text)
{
    QMessageBox::critical(parent_, QStringLiteral(" Varnolt Webcam"), text);
}

void QtErrorReporter::showCaptioned(const QString &caption, const QString &text)
{
    // Driver texts come from outside: never rendered as markup.
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace vq::desktop
