#pragma once
// The file-open dialog. The process's current folder is the same after the dialog as before.
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace vq::desktop {

/// Main thread.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    /// The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<QString> openFile(const QString &title, const QString &folder, const QString &name,
                                            const QString &filter) = 0;
};

class QtFileChooser final : public FileChooser {
public:
    explicit QtFileChooser(QWidget *parent = nullptr) : parent_(parent) {}
    std::optional<QString> openFile(const QString &title, const QString &folder, const QString &name,
                                    const QString &filter) override;

private:
    QWidget *parent_;
};

/// Answers with `answer` and records what it was asked.
class FakeFileChooser final : public FileChooser {
public:
    std::optional<QString> openFile(const QString &title, const QString &folder, const QString &name,
                                    const QString &filter) override
    {
        asked << folder + QLatin1Char('|') + name + QLatin1Char('|') + filter;
        (void)title;
        return answer;
    }
    std::optional<QString> answer;
    QStringList asked;
};

} // namespace vq::desktop
