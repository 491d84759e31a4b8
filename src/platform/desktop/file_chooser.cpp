#include "platform/desktop/file_chooser.h"

#include <QDir>
#include <QFileDialog>

namespace vq::desktop {

std::optional<QString> QtFileChooser::openFile(const QString &title, const QString &folder, const QString &name,
                                               const QString &filter)
{
    const QString current = QDir::currentPath();
    QFileDialog dialog(parent_, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!name.isEmpty())
        dialog.selectFile(name);
    std::optional<QString> chosen;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().constFirst();
    QDir::setCurrent(current);
    return chosen;
}

} // namespace vq::desktop
