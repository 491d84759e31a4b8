#include "shell/life_cycle.h"

#include <QThread>

#include <cstdio>

namespace vq::shell {

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); }, [this](const QString &t) { report(t); });
    return handled;
}

void Application::report(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    guarded([&] {
        if (log_)
            log_(text);
    }, {});
    // An error box repaints the window; a paint handler that throws again must not open a box
    // inside the box. Events of other threads' loops are only logged: a box needs the main thread.
    if (showing_ || !show_ || QThread::currentThread() != thread())
        return;
    showing_ = true;
    guarded([&] { show_(text); }, {});
    showing_ = false;
}

void saveOnQuitWithoutShutDown(QCoreApplication &app, QObject &context, const LifeCycle &life,
                               std::function<void()> save)
{
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &context, [&life, save = std::move(save)] {
        if (!life.shutDownDone() && save)
            save();
    });
}

} // namespace vq::shell
