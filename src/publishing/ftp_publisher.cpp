#include "publishing/ftp_publisher.h"

#include "publishing/publishing_texts.h"

#include <system_error>

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vq::publishing {

/// Hands each report to the main thread (or straight to the hooks when run inline).
class FtpPublisher::QueuedReports final : public UploadReports {
public:
    QueuedReports(FtpPublisher *owner, bool queued) : owner_(owner), queued_(queued) {}

    void log(const QString &text) override
    {
        post([owner = owner_, text] {
            if (owner->hooks_.log)
                owner->hooks_.log(text);
        });
    }
    void status(const QString &text) override
    {
        post([owner = owner_, text] {
            if (owner->hooks_.status)
                owner->hooks_.status(text);
        });
    }
    void switchOffPictureServer() override
    {
        post([owner = owner_] {
            if (owner->hooks_.switchOffPictureServer)
                owner->hooks_.switchOffPictureServer();
        });
    }

private:
    template <typename F>
    void post(F &&call)
    {
        if (queued_)
            owner_->post(std::forward<F>(call));
        else
            call();
    }

    FtpPublisher *owner_;
    bool queued_;
};

FtpPublisher::FtpPublisher(const imaging::OutputPictureStore &pictures, FtpHooks hooks,
                           std::shared_ptr<const Clock> clock, ClientFactory clientFactory,
                           QObject *parent)
    : QObject(parent), pictures_(pictures), hooks_(std::move(hooks)), clock_(std::move(clock)),
      clientFactory_(std::move(clientFactory))
{
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    wake_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
    connect(wake_, &QSocketNotifier::activated, this, [this] { deliver(); });
}

FtpPublisher::~FtpPublisher()
{
    if (worker_.joinable()) {
        token_.cancel();
        worker_.join();
    }
    delete wake_;
    ::close(wakeFd_);
}

void FtpPublisher::post(std::function<void()> call)
{
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(call));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void FtpPublisher::deliver()
{
    std::uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard lock(queueMutex_);
        calls.swap(queue_);
    }
    for (auto &call : calls)
        call();
}

ftp::Client &FtpPublisher::client()
{
    if (!client_)
        client_ = clientFactory_ ? clientFactory_(token_) : ftp::makeSocketClient(token_, trace_);
    return *client_;
}

void FtpPublisher::start(const FtpSettings &settings, const FtpStepState &state)
{
    auto end = [this](UploadResult result) {
        if (hooks_.finished)
            hooks_.finished(result);
    };
    auto failed = [&](UploadResult result, const char *text) {
        if (hooks_.log)
            hooks_.log(QString::fromLatin1(text));
        end(result);
    };
    // One step at a time; the running step's own end is still to come.
    if (shuttingDown_ || running())
        return;
    if (!settings.enabled || !(settings.intervalOn || state.captureNow))
        return end(UploadResult::Skipped);
    if (!scheduleAllows(settings.schedule, clock_->now(), state.captureNow))
        return end(UploadResult::Skipped);
    if (state.minimized && hooks_.previewGrab)
        hooks_.previewGrab();

    // An empty output picture (before the first composition) is never published.
    const auto picture = pictures_.take();
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    if (settings.jpeg) {
        if (picture && !picture->picture().isEmpty())
            bytes = picture->jpeg(settings.jpegQuality);
        if (!bytes || bytes->empty())
            return failed(UploadResult::PictureFailed, texts::kAssignJpgFailed);
    } else {
        if (picture && !picture->picture().isEmpty())
            bytes = std::make_shared<const std::vector<std::uint8_t>>(picture->bmp());
        if (!bytes || bytes->empty())
            return failed(UploadResult::PictureFailed, texts::kSaveBitmapFailed);
    }
    if (hooks_.lastSaved && !hooks_.lastSaved(picture))
        return failed(UploadResult::LastShotFailed, texts::kAssignBitmapFailed);
    if (hooks_.captureNowServed)
        hooks_.captureNowServed();

    UploadJob job{settings, std::move(bytes)};
    ftp::Client &ftpClient = client();
    if (execution_ == Execution::Inline) {
        QueuedReports reports(this, false);
        return complete(runUpload(ftpClient, job, reports));
    }
    // The worker only touches the client; everything else comes back through queued calls.
    worker_ = std::thread([this, &ftpClient, job = std::move(job)] {
        QueuedReports reports(this, true);
        const UploadResult result = runUpload(ftpClient, job, reports);
        post([this, result] { complete(result); });
    });
}

void FtpPublisher::complete(UploadResult result)
{
    if (worker_.joinable())
        worker_.join();
    if (!shuttingDown_ && hooks_.finished)
        hooks_.finished(result);
}

void FtpPublisher::shutdown()
{
    shuttingDown_ = true;
    token_.cancel();
    if (worker_.joinable())
        worker_.join();
    // The cancelled step's own reports still arrive; its tick end does not.
    deliver();
    token_.reset();
    if (!client_ || !client_->connected())
        return;
    const std::chrono::milliseconds shortWait(500);
    client_->setLimits({shortWait, shortWait, shortWait});
    try {
        if (client_->transferring())
            client_->abortTransfer();
    } catch (const ftp::Failure &) {
    }
    try {
        client_->quit();
    } catch (const ftp::Failure &) {
    }
    client_->close();
}

} // namespace vq::publishing
