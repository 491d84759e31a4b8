#pragma once
// How far the program has come towards its end, the guard around handlers, and the application
// object that keeps an exception in a handler from ending the message loop.
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace vq::shell {

/// Main thread.
class LifeCycle {
public:
    /// True for the first real end only: a second one (SIGHUP and SIGTERM together at logout, or
    /// an end arriving inside the shut-down's own waits) finds the first under way.
    bool beginEnd()
    {
        if (endBegun_)
            return false;
        endBegun_ = true;
        return true;
    }
    /// Start-up stops, and the message loop is not entered, once this is set.
    bool endBegun() const { return endBegun_; }
    /// The full shut-down ran: settings saved, activities stopped.
    void markShutDownDone() { shutDownDone_ = true; }
    bool shutDownDone() const { return shutDownDone_; }

private:
    bool endBegun_ = false;
    bool shutDownDone_ = false;
};

using ErrorSink = std::function<void(const QString &text)>;

/// Runs `fn`; an exception it raises goes to `report` as text, and the caller goes on.
template <class Fn>
void guarded(Fn &&fn, const ErrorSink &report)
{
    try {
        fn();
    } catch (const std::exception &e) {
        if (report)
            report(QString::fromUtf8(e.what()));
    } catch (...) {
        if (report)
            report(QStringLiteral("Unknown error"));
    }
}

/// The program's application object: every event and the handlers it reaches run guarded, so an
/// exception is reported and the loop goes on (Qt would otherwise end the loop with it).
class Application : public QApplication {
public:
    Application(int &argc, char **argv) : QApplication(argc, argv) {}
    /// Where the text of a caught exception goes: `log` always (and standard error; it must be
    /// safe on any thread), `show` too on the main thread unless an error is already being shown.
    void setErrorSinks(ErrorSink log, ErrorSink show)
    {
        log_ = std::move(log);
        show_ = std::move(show);
    }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void report(const QString &text);
    ErrorSink log_;
    ErrorSink show_;
    bool showing_ = false;
};

/// A last line of defence: when the loop ends without the full shut-down having run, `save`
/// keeps the run's settings. The connection ends with `context`.
void saveOnQuitWithoutShutDown(QCoreApplication &app, QObject &context, const LifeCycle &life,
                               std::function<void()> save);

} // namespace vq::shell
