#pragma once
// What the album asks of the user and of the file system; tests pass fakes. Main thread.
#include <QString>

#include <optional>

class QWidget;

namespace vq::album {

struct SaveChoice {
    QString path;
    int filterIndex = 1; ///< 1 JPEG, 2 BMP
};

class ISaveImageDialog {
public:
    virtual ~ISaveImageDialog() = default;
    /// The chosen path and filter, or nothing when cancelled.
    virtual std::optional<SaveChoice> run(const QString &initialDir, const QString &proposedName) = 0;
};

class IConfirm {
public:
    virtual ~IConfirm() = default;
    /// OK and Cancel; false for Cancel, Esc and closing the box.
    virtual bool okCancel(const QString &text, const QString &caption) = 0;
    /// A failure box with OK only.
    virtual void report(const QString &text, const QString &caption) = 0;
};

class IFileOps {
public:
    virtual ~IFileOps() = default;
    /// A regular file, or a link to one.
    virtual bool isFile(const QString &path) = 0;
    virtual bool isDir(const QString &path) = 0;
    /// One unlink: a link loses the link only; never a folder.
    virtual bool remove(const QString &path) = 0;
};

class QtSaveImageDialog final : public ISaveImageDialog {
public:
    explicit QtSaveImageDialog(QWidget *parent) : parent_(parent) {}
    std::optional<SaveChoice> run(const QString &initialDir, const QString &proposedName) override;

private:
    QWidget *parent_;
};

class QtConfirm final : public IConfirm {
public:
    explicit QtConfirm(QWidget *parent) : parent_(parent) {}
    bool okCancel(const QString &text, const QString &caption) override;
    void report(const QString &text, const QString &caption) override;

private:
    QWidget *parent_;
};

class QtFileOps final : public IFileOps {
public:
    bool isFile(const QString &path) override;
    bool isDir(const QString &path) override;
    bool remove(const QString &path) override;
};

} // namespace vq::album
