#include "publishing/ftp_publisher.h"

#include "publishing/publishing_texts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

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
            QMetaObject::invokeMethod(owner_, std::forward<F>(call), Qt::QueuedConnection);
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
}

FtpPublisher::~FtpPublisher()
{
    if (worker_.joinable()) {
        token_.cancel();
        worker_.join();
    }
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
    if (running() || shuttingDown_)
        return end(UploadResult::Skipped);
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
        QMetaObject::invokeMethod(this, [this, result] { complete(result); }, Qt::QueuedConnection);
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
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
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
