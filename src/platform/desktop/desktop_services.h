#pragma once
// Opening links and files in the user's programs, the error box, and file choosers.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QWidget;

namespace vq::desktop {

/// Main thread. Opens a URL in the desktop's handler: no shell, no command line.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual bool openUrl(const QUrl &url) = 0;
};

class QtDesktopServices final : public DesktopServices {
public:
    bool openUrl(const QUrl &url) override;
};

class FakeDesktopServices final : public DesktopServices {
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return result;
    }
    QList<QUrl> opened;
    bool result = true;
};

/// Main thread. The box that shows an error that escaped a handler.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void show(const QString &text) = 0;
    /// The same box with a caption of its own; the text is shown as plain text.
    virtual void showCaptioned(const QString &caption, const QString &text)
    {
        (void)caption;
        show(text);
    }
};

class QtErrorReporter final : public ErrorReporter {
public:
    explicit QtErrorReporter(QWidget *parent = nullptr) : parent_(parent) {}
    void show(const QString &text) override;
    void showCaptioned(const QString &caption, const QString &text) override;

private:
    QWidget *parent_;
};

class FakeErrorReporter final : public ErrorReporter {
public:
    void show(const QString &text) override { shown << text; }
    void showCaptioned(const QString &caption, const QString &text) override
    {
        captions << caption;
        shown << text;
    }
    QStringList shown;
    QStringList captions;
};

} // namespace vq::desktop
