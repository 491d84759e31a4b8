// The data module's side of the picture server: the server events, the client-list timer, the
// page rebuild after an address change and the browser and clipboard commands.
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"

#include "platform/http/http_server_layer.h"
#include "server/picture_server.h"
#include "server/server_texts.h"

namespace srv = vq::server;

void TDataModule1::bindServerHandlers()
{
    ActionRunBrowser = makeAction("ActionRunBrowser", "Run Browser");
    ActionHTTPCopyClipboard = makeAction("ActionHTTPCopyClipboard", "Copy to Clipboard");
    const struct {
        vq::forms::TagAction *action;
        const char *hint;
        void (TDataModule1::*execute)(QObject *);
    } actions[] = {
        {ActionHTTPServer, "HTTP Server", &TDataModule1::ActionHTTPServerExecute},
        {ActionRunBrowser, "Run Local Browser Ctrl+B", &TDataModule1::ActionRunBrowserExecute},
        {ActionHTTPCopyClipboard, "Copy IP Address to Clipboard Ctrl+C",
         &TDataModule1::ActionHTTPCopyClipboardExecute},
    };
    for (const auto &a : actions) {
        a.action->setStatusTip(QString::fromLatin1(a.hint));
        a.action->setToolTip(QString::fromLatin1(a.hint));
        connect(a.action, &QAction::triggered, this, [this, execute = a.execute] { (this->*execute)(nullptr); });
    }
    // Enabled while the server item is on.
    ActionHTTPServer->setEnabled(false);
    connect(TimerHTTPConnections, &vq::platform::AppTimer::tick, this, [this] { TimerHTTPConnectionsTimer(nullptr); });
    connect(TimerDelayPicture, &vq::platform::AppTimer::tick, this, [this] { TimerDelayPictureTimer(nullptr); });
}

vq::http::HttpResponse TDataModule1::HTTPServerCommandGet(const vq::http::HttpRequest &request)
{
    if (!FormGhost) {
        vq::http::HttpResponse gone;
        gone.status = 503;
        return gone;
    }
    return FormGhost->HttpServer().handle(request);
}

void TDataModule1::HTTPServerConnect(const std::string &peer)
{
    if (FormGhost)
        FormGhost->HttpServer().connections().connected(peer);
}

void TDataModule1::HTTPServerDisconnect(const std::string &peer)
{
    if (FormGhost)
        FormGhost->HttpServer().connections().disconnected(peer);
}

void TDataModule1::TimerHTTPConnectionsTimer(QObject *)
{
    if (!FormGhost || FormGhost->ConnectionListBusy)
        return;
    FormGhost->ConnectionListBusy = true;
    srv::PictureServer &server = FormGhost->HttpServer();
    server.minimized() = FormGhost->Minimized;
    // Catches a quality change that reached no handler of ours.
    FormGhost->updateServerSettings();
    if (server.expiryTick())
        UpdateConnectionsDisplay();
    FormGhost->ConnectionListBusy = false;
}

void TDataModule1::UpdateConnectionsDisplay()
{
    if (!FormGhost)
        return;
    const srv::ConnectionsDisplay &display = FormGhost->HttpServer().display();
    TwwDataInspector &options = *FormGhost->InspectorOptions;
    TwwInspectorItem *ip = options.FindItemByTagString(QString::fromLatin1(srv::kConnectionsIp.data()));
    TwwInspectorItem *qty = options.FindItemByTagString(QString::fromLatin1(srv::kConnectionsQty.data()));
    if (!ip || !ip->Visible())
        return;
    std::lock_guard lock(FormGhost->ConnectionLock);
    vq::shell::PickList pick = ip->PickList();
    QStringList shown;
    for (const std::string &address : display.pickList)
        shown << QString::fromStdString(address);
    if (pick.items != shown) {
        pick.items = shown;
        ip->setPickList(pick);
    }
    ip->setEditText(QString::fromStdString(display.editText));
    if (qty)
        qty->setEditText(QString::fromStdString(display.qty));
}

void TDataModule1::TimerDelayPictureTimer(QObject *)
{
    TimerDelayPicture->setEnabled(false);
    if (FormGhost)
        FormGhost->BuildPageTemplate();
}

void TDataModule1::ActionHTTPServerExecute(QObject *)
{
    if (!FormGhost)
        return;
    srv::PictureServer &server = FormGhost->HttpServer();
    server.setActionTag(ActionHTTPServer->Tag);
    server.actionHttpServer();
    ActionHTTPServer->Tag = server.actionTag();
}

void TDataModule1::ActionRunBrowserExecute(QObject *)
{
    ActionHTTPServer->Tag = 0;
    if (FormGhost)
        FormGhost->HttpServer().runBrowser();
}

void TDataModule1::ActionHTTPCopyClipboardExecute(QObject *)
{
    ActionHTTPServer->Tag = 1;
    if (FormGhost)
        FormGhost->HttpServer().copyToClipboard();
}
