#include "album/album_ports.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace vq::album {

std::optional<SaveChoice> QtSaveImageDialog::run(const QString &initialDir, const QString &proposedName)
{
    const QStringList filters = {QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("Bitmaps (*.bmp)")};
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.setDirectory(initialDir);
    dialog.selectFile(proposedName);
    // The album asks the overwrite question itself, after adding the extension.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return SaveChoice{dialog.selectedFiles().first(), index == 1 ? 2 : 1};
}

bool QtConfirm::okCancel(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent_);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Ok;
}

void QtConfirm::report(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtFileOps::isFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

bool QtFileOps::isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool QtFileOps::remove(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink())
        return false;
    if (fi.isSymLink() && fi.isDir())
        return false; // a link to a folder is left alone
    return QFile::remove(path);
}

} // namespace vq::album
