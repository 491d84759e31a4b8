// The main window's side of publishing: the big ftp, picture and motion buttons, the enable and
// interval items that drive the publishing timers, the folder choosers, and the FTP step and the
// local save that the data module's timers run.
#include <QDir>
#include <QFileDialog>

#include <stdexcept>

#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "forms/option_keys.h"
#include "platform/desktop/desktop_services.h"
#include "publishing/file_names.h"
#include "publishing/ftp_publisher.h"
#include "publishing/local_saver.h"
#include "publishing/motion_action.h"
#include "server/picture_server.h"

namespace pub = vq::publishing;
using namespace vq::keys;

namespace {

constexpr std::uint32_t kButtonOn = 0x00FF00;       // lime
constexpr std::uint32_t kButtonOff = 0xC0DCC0;      // money green
constexpr std::uint32_t kButtonNoCamera = 0xDDDDDD; // the motion button without a camera

TwwInspectorItem *item(const TFormGhost &form, QLatin1String tag)
{
    return form.InspectorOptions->FindItemByTagString(tag);
}

bool optionOn(const TFormGhost &form, QLatin1String tag)
{
    const TwwInspectorItem *found = item(form, tag);
    return found && found->IsOptionOn();
}

QString optionText(const TFormGhost &form, QLatin1String tag)
{
    const TwwInspectorItem *found = item(form, tag);
    return found ? found->EditText() : QString();
}

// A publishing timer's interval from its value and period items. A value that is not a number
// leaves the interval as it was and is shown like any other failed entry.
bool applyInterval(TFormGhost &form, vq::platform::AppTimer &timer, QLatin1String value, QLatin1String period)
{
    try {
        if (const auto ms = pub::timerIntervalMs(optionText(form, value), optionText(form, period)))
            timer.setInterval(static_cast<int>(*ms));
        return true;
    } catch (const std::invalid_argument &) {
        const QString text = QStringLiteral("'%1' is not a valid integer value").arg(optionText(form, value));
        if (form.Services.errors)
            form.Services.errors->show(text);
        else
            form.WriteErrorLog(text);
        return false;
    }
}

// The last-saved copy, made under MainImageFrozen so the composition leaves the live view alone.
bool copyLastSaved(TFormGhost &form, const std::shared_ptr<const vq::imaging::PublishedPicture> &picture)
{
    if (!picture || picture->picture().isEmpty())
        return false;
    form.MainImageFrozen = true;
    bool ok = true;
    try {
        form.LastSavedPicture = picture;
        if (form.ShowLastSaved)
            ok = form.ShowLastSaved(*picture);
    } catch (...) {
        ok = false;
    }
    form.MainImageFrozen = false;
    return ok;
}

// The FTP client as the upload uses it, reporting each data transfer to the data module's work
// events. The transfers run on the upload's worker thread; the events arrive on the main thread.
class WorkReportingClient final : public vq::ftp::Client {
public:
    WorkReportingClient(std::unique_ptr<vq::ftp::Client> inner, TDataModule1 &module)
        : inner_(std::move(inner)), module_(module) {}

    void connect(const std::string &host, std::uint16_t port, const vq::ftp::Limits &limits) override
    {
        inner_->connect(host, port, limits);
    }
    bool connected() override { return inner_->connected(); }
    bool transferring() const override { return inner_->transferring(); }
    void setPassive(bool passive) override { inner_->setPassive(passive); }
    void setLimits(const vq::ftp::Limits &limits) override { inner_->setLimits(limits); }
    vq::ftp::Reply user(std::string_view name) override { return inner_->user(name); }
    void pass(std::string_view password) override { inner_->pass(password); }
    void cwd(std::string_view path) override { inner_->cwd(path); }
    std::string pwd() override { return inner_->pwd(); }
    void type(char aOrI) override { inner_->type(aOrI); }
    void store(std::string_view name, std::span<const std::uint8_t> data) override
    {
        Work work(module_);
        inner_->store(name, data);
    }
    std::vector<std::string> nameList(std::string_view mask) override
    {
        Work work(module_);
        return inner_->nameList(mask);
    }
    std::vector<std::string> list(std::string_view path) override
    {
        Work work(module_);
        return inner_->list(path);
    }
    void remove(std::string_view name) override { inner_->remove(name); }
    void rename(std::string_view from, std::string_view to) override { inner_->rename(from, to); }
    void noop() override { inner_->noop(); }
    void abortTransfer() override { inner_->abortTransfer(); }
    void quit() override { inner_->quit(); }
    void close() override { inner_->close(); }

private:
    // Begin and end of one transfer, whichever way it is left. Dropped once the module is gone.
    struct Work {
        explicit Work(TDataModule1 &m) : module(m)
        {
            QMetaObject::invokeMethod(&module, [m = &module] { m->IdFTP1WorkBegin(nullptr); }, Qt::QueuedConnection);
        }
        ~Work()
        {
            QMetaObject::invokeMethod(&module, [m = &module] { m->IdFTP1WorkEnd(nullptr); }, Qt::QueuedConnection);
        }
        TDataModule1 &module;
    };

    std::unique_ptr<vq::ftp::Client> inner_;
    TDataModule1 &module_;
};

} // namespace

struct TFormGhost::PublishingState {
    std::unique_ptr<pub::FtpPublisher> ftp;
    std::unique_ptr<pub::LocalSaver> local;
    std::unique_ptr<pub::MotionAction> motion;
};

void TFormGhost::PublishingStateDeleter::operator()(PublishingState *state) const { delete state; }

void TFormGhost::bindPublishingHandlers()
{
    publishing_.reset(new PublishingState);
    const auto onItem = [this](QLatin1String tag, void (TFormGhost::*handler)(const QString &)) {
        InspectorOptions->registerItemChanged(
            tag, [this, handler](TwwDataInspector &, TwwInspectorItem &, const QString &value) {
                (this->*handler)(value);
            });
    };
    onItem(kEnableFtp, &TFormGhost::InspectorOptionsItems6Items0ItemChanged);
    onItem(kEnablePicture, &TFormGhost::InspectorOptionsItems8Items0ItemChanged);
    onItem(kEnableMotionDetection, &TFormGhost::InspectorOptionsItems9Items0ItemChanged);
    onItem(kFtpCaptureValue, &TFormGhost::InspectorOptionsItems6Items6Items0ItemChanged);
    onItem(kFtpCapturePeriod, &TFormGhost::InspectorOptionsItems6Items6Items1ItemChanged);
    onItem(kPictureValue, &TFormGhost::InspectorOptionsItems8Items3Items0ItemChanged);
    onItem(kPicturePeriod, &TFormGhost::InspectorOptionsItems8Items3Items1ItemChanged);
    InspectorOptions->registerCustomDlg(kPictureTargetFolder, [this](TwwDataInspector &, TwwInspectorItem &) {
        wwDBComboDlgLocallyFileCustomDlg(nullptr);
    });
    InspectorOptions->registerCustomDlg(kMotionDetectionTargetFolder, [this](TwwDataInspector &, TwwInspectorItem &) {
        wwDBComboDlgMotionCustomDlg(nullptr);
    });

    const struct {
        vq::forms::TagButton *button;
        const char *hint;
        void (TFormGhost::*click)(QObject *);
    } buttons[] = {
        {fcShapeBtnFtp, "Enable FTP upload cycle  Ctrl+F", &TFormGhost::fcShapeBtnFtpClick},
        {fcShapeBtnLocally, "Enable save picture cycle  Ctrl+P", &TFormGhost::fcShapeBtnLocallyClick},
        {fcShapeBtnMotion, "Enable motion detection cycle  Ctrl+D", &TFormGhost::fcShapeBtnMotionClick},
    };
    for (const auto &b : buttons) {
        b.button->setCheckable(true);
        b.button->setHint(QString::fromLatin1(b.hint));
        // clicked, not toggled: the enable handlers set the Down state themselves.
        connect(b.button, &QToolButton::clicked, this, [this, click = b.click] { (this->*click)(nullptr); });
    }
    setPublishButtonColour(fcShapeBtnFtp, kButtonOff);
    setPublishButtonColour(fcShapeBtnLocally, kButtonOff);
}

void TFormGhost::setPublishButtonColour(vq::forms::TagButton *button, std::uint32_t colour)
{
    button->setColour(colour);
}

pub::FtpPublisher &TFormGhost::FtpUploader()
{
    if (publishing_->ftp)
        return *publishing_->ftp;
    TDataModule1 &module = DataModule;
    pub::FtpHooks hooks;
    hooks.log = [this](const QString &text) { WriteErrorLog(text); };
    hooks.status = [this](const QString &text) { ShowStatusText(text); };
    hooks.previewGrab = [&module] { Q_EMIT module.TimerPreview->tick(); };
    hooks.lastSaved = [this](const auto &picture) { return copyLastSaved(*this, picture); };
    hooks.captureNowServed = [this] { FtpCaptureNow = false; };
    // The item keeps its value: one failed login must not switch the server off for good.
    hooks.switchOffPictureServer = [this] {
        HttpServer().switchOffAfterFtpLogin();
        fcShapeBtnHttp->setDown(false);
    };
    hooks.finished = [&module](pub::UploadResult) { module.FtpUploadFinished(); };
    auto clock = PublishingClock ? PublishingClock : std::make_shared<const pub::SystemClock>();
    auto factory = [&module](vq::ftp::CancelToken &token) -> std::unique_ptr<vq::ftp::Client> {
        return std::make_unique<WorkReportingClient>(vq::ftp::makeSocketClient(token), module);
    };
    publishing_->ftp =
        std::make_unique<pub::FtpPublisher>(OutputPicture, std::move(hooks), std::move(clock), std::move(factory));
    return *publishing_->ftp;
}

pub::LocalSaver &TFormGhost::LocalPictureSaver()
{
    if (publishing_->local)
        return *publishing_->local;
    TDataModule1 &module = DataModule;
    pub::LocalHooks hooks;
    hooks.log = [this](const QString &text) { WriteErrorLog(text); };
    hooks.status = [this](const QString &text) { ShowStatusText(text); };
    hooks.previewGrab = [&module] { Q_EMIT module.TimerPreview->tick(); };
    hooks.lastSaved = [this](const auto &picture) { return copyLastSaved(*this, picture); };
    hooks.captureNowServed = [this] { LocalCaptureNow = false; };
    auto clock = PublishingClock ? PublishingClock : std::make_shared<const pub::SystemClock>();
    publishing_->local = std::make_unique<pub::LocalSaver>(OutputPicture, std::move(hooks), ProgramFolder, std::move(clock));
    return *publishing_->local;
}

pub::MotionAction &TFormGhost::MotionActions()
{
    if (!publishing_->motion) {
        TDataModule1 &module = DataModule;
        publishing_->motion = std::make_unique<pub::MotionAction>(
            videoRecorder(), [&module](bool ok) { module.MotionActionFinished(ok); });
    }
    return *publishing_->motion;
}

void TFormGhost::stopMotionAction()
{
    if (publishing_ && publishing_->motion)
        publishing_->motion->abandon();
}

void TFormGhost::stopFtp()
{
    if (!publishing_ || !publishing_->ftp)
        return;
    FtpTransferring = publishing_->ftp->transferring();
    // Cancels a running step, aborts an open transfer and quits; no tick end follows.
    publishing_->ftp->shutdown();
    FtpTransferring = false;
}

// ---- enable items ----

void TFormGhost::InspectorOptionsItems6Items0ItemChanged(const QString &)
{
    const bool on = optionOn(*this, kEnableFtp);
    if (on) {
        // With "FTP Interval" off the timer stays as it is; the button still shows the switch.
        if (optionOn(*this, kFtpInterval))
            DataModule.TimerFTP->setEnabled(true);
        setPublishButtonColour(fcShapeBtnFtp, kButtonOn);
    } else {
        DataModule.TimerFTP->setEnabled(false);
        setPublishButtonColour(fcShapeBtnFtp, kButtonOff);
    }
    fcShapeBtnFtp->setDown(on);
}

void TFormGhost::InspectorOptionsItems8Items0ItemChanged(const QString &)
{
    const bool on = optionOn(*this, kEnablePicture);
    if (on) {
        if (optionOn(*this, kPictureInterval))
            DataModule.TimerSaveLocally->setEnabled(true);
        setPublishButtonColour(fcShapeBtnLocally, kButtonOn);
    } else {
        DataModule.TimerSaveLocally->setEnabled(false);
        setPublishButtonColour(fcShapeBtnLocally, kButtonOff);
    }
    fcShapeBtnLocally->setDown(on);
}

void TFormGhost::InspectorOptionsItems9Items0ItemChanged(const QString &)
{
    // Motion sensing reads the item at each frame; only the button follows it here.
    const bool on = optionOn(*this, kEnableMotionDetection);
    if (fcShapeBtnMotion->isEnabled())
        setPublishButtonColour(fcShapeBtnMotion, on ? kButtonOn : kButtonOff);
    else
        setPublishButtonColour(fcShapeBtnMotion, kButtonNoCamera);
    fcShapeBtnMotion->setDown(on);
}

// ---- interval items ----

void TFormGhost::InspectorOptionsItems6Items6Items0ItemChanged(const QString &)
{
    if (applyInterval(*this, *DataModule.TimerFTP, kFtpCaptureValue, kFtpCapturePeriod))
        BuildPageTemplate();
}

void TFormGhost::InspectorOptionsItems6Items6Items1ItemChanged(const QString &)
{
    InspectorOptionsItems6Items6Items0ItemChanged(QStringLiteral("0"));
}

void TFormGhost::InspectorOptionsItems8Items3Items0ItemChanged(const QString &)
{
    applyInterval(*this, *DataModule.TimerSaveLocally, kPictureValue, kPicturePeriod);
}

void TFormGhost::InspectorOptionsItems8Items3Items1ItemChanged(const QString &)
{
    InspectorOptionsItems8Items3Items0ItemChanged(QStringLiteral("0"));
}

// ---- the big buttons ----

namespace {

void buttonClicked(TFormGhost &form, vq::forms::TagButton *button, QLatin1String enableTag,
                   void (TFormGhost::*enableHandler)(const QString &), QLatin1String group)
{
    if (TwwInspectorItem *enable = item(form, enableTag))
        enable->SetOptionOn(button->Down());
    (form.*enableHandler)(QStringLiteral("0"));
    if (form.Initialized)
        form.openGroup(*form.InspectorOptions, group);
    form.InspectorOptions->SuspendRedraw();
    form.InspectorOptions->ResumeRedraw(true);
}

} // namespace

void TFormGhost::fcShapeBtnFtpClick(QObject *)
{
    buttonClicked(*this, fcShapeBtnFtp, kEnableFtp, &TFormGhost::InspectorOptionsItems6Items0ItemChanged, kFtpUpload);
}

void TFormGhost::fcShapeBtnLocallyClick(QObject *)
{
    buttonClicked(*this, fcShapeBtnLocally, kEnablePicture, &TFormGhost::InspectorOptionsItems8Items0ItemChanged,
                  kPicture);
}

void TFormGhost::fcShapeBtnMotionClick(QObject *)
{
    buttonClicked(*this, fcShapeBtnMotion, kEnableMotionDetection,
                  &TFormGhost::InspectorOptionsItems9Items0ItemChanged, kMotionDetection);
}

// ---- folder choosers ----

void TFormGhost::wwDBComboDlgLocallyFileCustomDlg(QObject *) { chooseTargetFolder(kPictureTargetFolder); }

void TFormGhost::wwDBComboDlgMotionCustomDlg(QObject *) { chooseTargetFolder(kMotionDetectionTargetFolder); }

void TFormGhost::chooseTargetFolder(const QString &tagString)
{
    TwwInspectorItem *target = InspectorOptions->FindItemByTagString(tagString);
    if (!target)
        return;
    // The item's folder, else the album's, else "My Pictures" beside the program (not made here).
    const auto exists = [](const QString &folder) { return !folder.trimmed().isEmpty() && QDir(folder).exists(); };
    QString start = target->EditText();
    if (!exists(start)) {
        const QString album = AlbumFolderSource ? AlbumFolderSource() : QString();
        start = exists(album) ? album : QDir(ProgramFolder).filePath(QStringLiteral("My Pictures"));
    }
    const QString chosen = ChooseFolder
                               ? ChooseFolder(start)
                               : QFileDialog::getExistingDirectory(this, QString(), start, QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty()) {
        target->setEditorText(chosen);
        target->setEditText(chosen);
    }
    InspectorOptions->SuspendRedraw();
    InspectorOptions->ResumeRedraw(true);
}
