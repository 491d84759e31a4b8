// The program entry: the application object, the data module, then the main window.
#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <exception>
#include <memory>

#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/file_chooser.h"
#include "platform/desktop/window_effects.h"
#include "platform/desktop/tray_service.h"
#include "shell/life_cycle.h"
#include "shell/signal_bridge.h"

namespace {
// Qt's quit() only closes visible windows; a window in the tray would end without its shut-down.
class QuitFilter : public QObject {
public:
    explicit QuitFilter(TFormGhost &form) : form_(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Quit && watched == qApp && !ending_) {
            ending_ = true;
            form_.requestRealEnd();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFormGhost &form_;
    bool ending_ = false;
};
} // namespace

int main(int argc, char *argv[])
{
    vq::shell::Application app(argc, argv);
    // No display name: on X11 it would be appended to every window title, and the title is the
    // form's caption alone. Message boxes carry their own caption.
    app.setApplicationName(QStringLiteral("varnolt-webcam"));
    app.setQuitOnLastWindowClosed(false);
    try {
        const QIcon icon = vq::forms::programIcon();
        TDataModule1 module(std::make_unique<vq::desktop::QtTrayService>(icon));
        DataModule1 = &module;
        vq::desktop::QtDesktopServices desktop;
        vq::desktop::QtErrorReporter errors;
        vq::desktop::QtWindowEffects windowEffects;
        vq::desktop::QtFileChooser files;
        TFormGhost form(module, FormServices{&desktop, &errors, &windowEffects, &files});
        FormGhost = &form;
        app.setWindowIcon(icon);

        vq::shell::SignalBridge signals;
        QObject::connect(&signals, &vq::shell::SignalBridge::endRequested, &form, [&form] { form.requestRealEnd(); });
        QuitFilter quitFilter(form);
        app.installEventFilter(&quitFilter);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                         [&form](QSessionManager &) { form.commitSessionData(); }, Qt::DirectConnection);
        // An exception in a handler is shown and logged, and the program goes on.
        app.setErrorSinks([&form](const QString &text) { form.WriteErrorLog(text); },
                          [&errors](const QString &text) { errors.show(text); });
        vq::shell::saveOnQuitWithoutShutDown(app, form, form.lifeCycle, [&form] { form.commitSessionData(); });

        form.FormCreate(nullptr);
        // A real end inside a nested wait of the start-up has already shut everything down.
        if (!form.lifeCycle.endBegun()) {
            if (!form.isVisible() && !form.Minimized)
                form.show();
            app.exec();
        }
        app.setErrorSinks({}, {});
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral(" Varnolt Webcam"), QString::fromUtf8(e.what()));
    }
    return 0;
}
