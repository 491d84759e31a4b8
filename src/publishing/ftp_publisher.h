#pragma once
// One FTP upload step per timer tick. The first half (gate, schedule, picture, last-saved copy)
// runs on the main thread; the network half runs on a worker thread and its reports come back
// as queued calls, in order, the completion last.
#include "imaging/picture24.h"
#include "platform/ftp/ftp_client.h"
#include "publishing/ftp_settings.h"
#include "publishing/schedule.h"
#include "publishing/upload_step.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QSocketNotifier;

namespace vq::publishing {

/// What the step asks of the program; every hook runs on the main thread. Unset hooks do nothing.
struct FtpHooks {
    std::function<void(const QString &)> log;     // error history line
    std::function<void(const QString &)> status;  // status bar text
    std::function<void()> previewGrab;            // one fresh frame while minimised
    /// Copy the published picture into the last-saved view; false when that failed.
    std::function<bool(const std::shared_ptr<const imaging::PublishedPicture> &)> lastSaved;
    std::function<void()> captureNowServed;       // clear the capture-now flag
    std::function<void()> switchOffPictureServer; // after a failed login
    /// The step has ended (the tick's end: clear the busy flag, restore the interval, re-arm).
    /// Called exactly once per step that start() began; a start() while a step is running or
    /// after shutdown() begins none, and a step cancelled by shutdown() never ends here.
    std::function<void(UploadResult)> finished;
};

/// The state of the program that the step reads at its start.
struct FtpStepState {
    bool captureNow = false; // upload now: bypasses the interval item and the time window
    bool minimized = false;
};

/// How the tick handler drives it:
///
///     if (FtpBusy) return;
///     TimerFTP off; FtpBusy = true; button yellow;
///     publisher.start(readFtpSettings(options), {FtpCaptureNow, Minimized});
///     // hooks.finished: FtpBusy = false; FtpCaptureNow = false; restore a 1 ms interval;
///     //                 re-arm TimerFTP and colour the button from "EnableFTP".
///
/// The option texts are read once, when the step starts.
class FtpPublisher : public QObject {
    Q_OBJECT
public:
    enum class Execution { WorkerThread, Inline };
    using ClientFactory = std::function<std::unique_ptr<ftp::Client>(ftp::CancelToken &)>;

    /// Main thread. `clientFactory` defaults to the socket client.
    FtpPublisher(const imaging::OutputPictureStore &pictures, FtpHooks hooks,
                 std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                 ClientFactory clientFactory = {}, QObject *parent = nullptr);
    ~FtpPublisher() override;

    /// Main thread. Runs one step. When the step ends in its first half, `finished` is called
    /// before start() returns; otherwise it comes as a queued call once the worker is done.
    /// Ignored while running() and after shutdown().
    void start(const FtpSettings &settings, const FtpStepState &state);
    /// Main thread. A network half is running.
    bool running() const { return worker_.joinable(); }
    /// Main thread. A data transfer is open (false before the first step).
    bool transferring() const { return client_ && client_->transferring(); }

    /// Main thread. Cancels a running step and waits for it, delivers its remaining reports
    /// without calling `finished`, then aborts a transfer left open and quits (0.5 s per reply).
    void shutdown();

    /// Tests run the network half on the calling thread.
    void setExecution(Execution execution) { execution_ = execution; }
    /// Receives the client's command trace (PASS masked). Set before the first start().
    void setTrace(ftp::TraceFn trace) { trace_ = std::move(trace); }

private:
    class QueuedReports;

    void complete(UploadResult result);
    ftp::Client &client();
    /// Worker thread: queues a call for the main thread.
    void post(std::function<void()> call);
    /// Main thread: runs the queued calls in order.
    void deliver();

    const imaging::OutputPictureStore &pictures_;
    FtpHooks hooks_;
    std::shared_ptr<const Clock> clock_;
    ClientFactory clientFactory_;
    ftp::TraceFn trace_;
    ftp::CancelToken token_;
    std::unique_ptr<ftp::Client> client_;
    std::thread worker_;
    Execution execution_ = Execution::WorkerThread;
    bool shuttingDown_ = false;
    // Reports cross threads through this queue; an eventfd wakes the main thread for it.
    std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;
    int wakeFd_ = -1;
    QSocketNotifier *wake_ = nullptr;
};

} // namespace vq::publishing
