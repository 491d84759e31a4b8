// The main window's side of the picture server: its option items, the big "http" button, the
// address list, the page and the stop at shut-down.
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

#include <chrono>
#include <random>

#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/tray_service.h"
#include "platform/http/http_server_layer.h"
#include "server/host_info.h"
#include "server/picture_server.h"
#include "server/server_texts.h"

namespace srv = vq::server;

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

TwwInspectorItem *item(const TFormGhost &form, std::string_view tag)
{
    return form.InspectorOptions->FindItemByTagString(qs(tag));
}

bool optionOn(const TFormGhost &form, std::string_view tag)
{
    const TwwInspectorItem *found = item(form, tag);
    return found && found->IsOptionOn();
}

std::string optionText(const TFormGhost &form, std::string_view tag)
{
    const TwwInspectorItem *found = item(form, tag);
    return found ? found->EditText().toStdString() : std::string();
}

} // namespace

struct TFormGhost::HttpServerState {
    explicit HttpServerState(QObject *context) : poster(context) {}
    srv::QtMainThreadPoster poster;
    std::shared_ptr<const srv::SteadyClock> clock;
    std::shared_ptr<srv::HostInfo> hostInfo;
    std::mt19937 random{static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count())};
    // Last: stopped and gone before the poster and the clock its threads use.
    std::unique_ptr<srv::PictureServer> server;
};

void TFormGhost::HttpServerStateDeleter::operator()(HttpServerState *state) const { delete state; }

srv::PictureServer &TFormGhost::HttpServer()
{
    if (http_)
        return *http_->server;
    std::unique_ptr<HttpServerState, HttpServerStateDeleter> state(new HttpServerState(this));
    state->clock = HttpClock ? HttpClock : std::make_shared<const srv::SystemSteadyClock>();
    state->hostInfo = HttpHostInfo ? HttpHostInfo : std::make_shared<srv::SystemHostInfo>();

    srv::PictureServerEnv env;
    env.optionOn = [this](std::string_view tag) { return optionOn(*this, tag); };
    env.optionText = [this](std::string_view tag) { return optionText(*this, tag); };
    env.setOptionText = [this](std::string_view tag, const std::string &value) {
        if (TwwInspectorItem *found = item(*this, tag))
            found->setEditText(QString::fromStdString(value));
    };
    // Connection threads log too; the log serialises whole appends.
    env.log = [this](const std::string &text) { WriteErrorLog(QString::fromStdString(text)); };
    env.message = [this](const std::string &caption, const std::string &text) {
        if (HttpMessageBox)
            HttpMessageBox(QString::fromStdString(caption), QString::fromStdString(text));
        else
            QMessageBox::information(this, QString::fromStdString(caption), QString::fromStdString(text),
                                     QMessageBox::Ok);
    };
    env.random = [state = state.get()](int n) {
        return n > 0 ? std::uniform_int_distribution<int>(0, n - 1)(state->random) : 0;
    };
    env.restartDelayTimer = [this] {
        DataModule.TimerDelayPicture->setEnabled(false);
        DataModule.TimerDelayPicture->setEnabled(true);
    };
    env.repaintOptions = [this] {
        InspectorOptions->SuspendRedraw();
        InspectorOptions->ResumeRedraw(true);
    };
    env.setButtonColour = [this](std::uint32_t colour) { setHttpButtonColour(colour); };
    env.startRefreshTimer = [this] { DataModule.TimerRefreshMain->setEnabled(true); };
    env.openUrl = [this](const std::string &url) {
        if (Services.desktop)
            Services.desktop->openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    };
    env.setClipboardText = [](const std::string &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(QString::fromStdString(text));
    };

    std::shared_ptr<const srv::ProgramFolder> folder;
    if (auto opened = srv::ProgramFolder::open(ProgramFolder.toStdString()))
        folder = std::make_shared<const srv::ProgramFolder>(std::move(*opened));
    vq::http::ServerConfig config;
    config.loopbackOnly = HttpLoopbackOnly;
    state->server = std::make_unique<srv::PictureServer>(vq::http::makeMhdServerLayer(), config, std::move(folder),
                                                         OutputPicture, state->poster, *state->clock,
                                                         std::move(env));
    state->server->minimized() = Minimized;
    http_ = std::move(state);
    updateServerSettings();
    return *http_->server;
}

void TFormGhost::bindServerHandlers()
{
    const auto onItem = [this](std::string_view tag, void (TFormGhost::*handler)(const QString &)) {
        InspectorOptions->registerItemChanged(
            qs(tag), [this, handler](TwwDataInspector &, TwwInspectorItem &, const QString &value) {
                (this->*handler)(value);
            });
    };
    onItem(srv::kEnableHttpServer, &TFormGhost::InspectorOptionsItems7Items0ItemChanged);
    onItem(srv::kHttpServerPort, &TFormGhost::InspectorOptionsItems7Items2ItemChanged);
    const auto settingsChanged = [this](TwwDataInspector &, TwwInspectorItem &, const QString &) {
        updateServerSettings();
    };
    const auto editorChanged = [this](TwwDataInspector &, TwwInspectorItem &) { updateServerSettings(); };
    for (std::string_view tag : {srv::kServerProtection, srv::kNameProtection, srv::kPasswordProtection})
        InspectorOptions->registerItemChanged(qs(tag), settingsChanged);
    InspectorOptions->registerEditorChanged(qs(srv::kPasswordProtection), editorChanged);
    // The quality is shared with the publishing side; the client-list timer also copies it.
    const QString quality = QStringLiteral("Jpeg Quality");
    if (!InspectorOptions->hasItemChanged(quality))
        InspectorOptions->registerItemChanged(quality, settingsChanged);
    if (!InspectorOptions->hasEditorChanged(quality))
        InspectorOptions->registerEditorChanged(quality, editorChanged);
    InspectorOptions->registerDropDown(qs(srv::kIpAddresses), [this](TwwDataInspector &, TwwInspectorItem &) {
        wwDBComboBoxIPAddressesDropDown(nullptr);
    });
    InspectorOptions->registerCloseUp(qs(srv::kIpAddresses), [this](TwwDataInspector &, TwwInspectorItem &) {
        wwDBComboBoxIPAddressesCloseUp(nullptr);
    });

    fcShapeBtnHttp->setCheckable(true);
    fcShapeBtnHttp->setHint(QStringLiteral("Enable HTTP server broadcasting  Ctrl+H"));
    setHttpButtonColour(srv::kColourOff);
    connect(fcShapeBtnHttp, &QToolButton::clicked, this, [this] { fcShapeBtnHttpClick(nullptr); });
    connect(DataModule.TrayIcon, &vq::desktop::TrayService::minimized, this, [this] {
        if (http_)
            http_->server->minimized() = true;
    });
    connect(DataModule.TrayIcon, &vq::desktop::TrayService::restored, this, [this] {
        if (http_)
            http_->server->minimized() = false;
    });
}

void TFormGhost::updateServerSettings()
{
    if (!http_)
        return;
    const TwwInspectorItem *quality = InspectorOptions->FindItemByTagString(QStringLiteral("Jpeg Quality"));
    http_->server->setSettings(srv::makeServerSettings(
        optionOn(*this, srv::kServerProtection), optionText(*this, srv::kNameProtection),
        optionText(*this, srv::kPasswordProtection), optionOn(*this, srv::kEnableHttpServer),
        quality ? quality->spinValue() : 90.0));
}

void TFormGhost::setHttpButtonColour(std::uint32_t colour)
{
    fcShapeBtnHttp->setColour(colour);
}

void TFormGhost::ListHostAddresses()
{
    srv::PictureServer &server = HttpServer();
    server.listHostAddresses(*http_->hostInfo);
    HostName = QString::fromStdString(server.hostName());
    if (TwwInspectorItem *combo = item(*this, srv::kIpAddresses)) {
        QStringList entries;
        for (const std::string &address : server.addressChoices().items)
            entries << QString::fromStdString(address);
        if (!entries.isEmpty() && entries != combo->comboItems()) {
            const int index = combo->comboIndex();
            combo->setComboItems(entries);
            combo->setComboIndex(index < entries.size() ? index : -1);
        }
    }
}

void TFormGhost::BuildPageTemplate()
{
    srv::PictureServer &server = HttpServer();
    updateServerSettings();
    server.buildPageTemplate(VideoWidth, VideoHeight);
    PageTemplate.clear();
    for (const std::string &line : srv::pageLines(VideoWidth, VideoHeight))
        PageTemplate << QString::fromStdString(line);
    ServerHost = QString::fromStdString(server.serverAddress().host);
    ServerPort = QString::fromStdString(server.serverAddress().port);
}

void TFormGhost::stopHttpServer()
{
    if (http_)
        http_->server->stop();
}

void TFormGhost::InspectorOptionsItems7Items0ItemChanged(const QString &)
{
    srv::PictureServer &server = HttpServer();
    updateServerSettings();
    server.enableChanged();
    const bool on = optionOn(*this, srv::kEnableHttpServer);
    if (!on)
        DataModule.UpdateConnectionsDisplay();
    DataModule.ActionHTTPServer->setEnabled(on);
    fcShapeBtnHttp->setDown(on);
}

void TFormGhost::InspectorOptionsItems7Items2ItemChanged(const QString &)
{
    wwDBComboBoxIPAddressesCloseUp(nullptr);
}

void TFormGhost::wwDBComboBoxIPAddressesDropDown(QObject *)
{
    ListHostAddresses();
}

void TFormGhost::wwDBComboBoxIPAddressesCloseUp(QObject *)
{
    HttpServer().addressChosen(optionText(*this, srv::kIpAddresses));
}

void TFormGhost::fcShapeBtnHttpClick(QObject *)
{
    if (TwwInspectorItem *enable = item(*this, srv::kEnableHttpServer))
        enable->SetOptionOn(fcShapeBtnHttp->Down());
    InspectorOptionsItems7Items0ItemChanged(QStringLiteral("0"));
    if (Initialized)
        openGroup(*InspectorOptions, QStringLiteral("HTTP Server"));
    InspectorOptions->SuspendRedraw();
    InspectorOptions->ResumeRedraw(true);
}
