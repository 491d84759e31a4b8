#pragma once
// Turns SIGTERM, SIGHUP and SIGINT into a call on the main thread, so the program ends with its
// full shut-down (settings saved) instead of dying in the middle.
#include <QObject>

class QSocketNotifier;

namespace vq::shell {

class SignalBridge : public QObject {
    Q_OBJECT
public:
    /// Main thread; one instance per process.
    explicit SignalBridge(QObject *parent = nullptr);
    ~SignalBridge() override;
    bool isInstalled() const { return notifier_ != nullptr; }

Q_SIGNALS:
    void endRequested(int signalNumber);

private:
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace vq::shell
