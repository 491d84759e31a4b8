#include "server/picture_server.h"

#include "server/server_texts.h"

namespace vq::server {

PictureServer::PictureServer(std::unique_ptr<http::HttpServerLayer> layer,
                             http::ServerConfig config,
                             std::shared_ptr<const ProgramFolder> folder,
                             const imaging::OutputPictureStore &pictures,
                             MainThreadPoster &poster, const SteadyClock &clock,
                             PictureServerEnv env)
    : env_(std::move(env)),
      config_(config),
      folder_(std::move(folder)),
      connections_(clock),
      ui_(poster,
          UiSinks{env_.setButtonColour, [this] { return listening(); }, env_.startRefreshTimer},
          &clock),
      handler_(RequestEnv{&settings_, &page_, folder_.get(), &pictures, &ui_, &minimized_,
                          env_.log}),
      layer_(std::move(layer))
{
}

PictureServer::~PictureServer()
{
    layer_->stop();
}

void PictureServer::log(std::string_view text) const
{
    if (env_.log)
        env_.log(std::string(text));
}

http::Callbacks PictureServer::callbacks()
{
    http::Callbacks c;
    c.request = [this](const http::HttpRequest &r) {
        // A viewer polling over one keep-alive connection never connects again: each request
        // renews its entry as a connect would.
        connections_.connected(r.peer);
        return handler_.handle(r);
    };
    c.connected = [this](const std::string &peer) { connections_.connected(peer); };
    c.disconnected = [this](const std::string &peer) { connections_.disconnected(peer); };
    c.error = env_.log;
    return c;
}

void PictureServer::buildPageTemplate(int videoWidth, int videoHeight)
{
    page_.set(pageText(videoWidth, videoHeight));
    address_ = parseTempAddress(env_.optionText(kHttpTempAddress), address_);
    if (address_.host == "Default")
        address_.host = choices_.hostName;
    // This build reads the replacement port: it is the rebuild the message announced, and its
    // outcome never starts another replacement.
    const bool rebuild = replacement_ == Replacement::Pending;
    if (rebuild)
        replacement_ = Replacement::Rebuilding;
    activate();
    if (rebuild)
        replacement_ = Replacement::None;
    if (env_.repaintOptions)
        env_.repaintOptions();
}

void PictureServer::activate()
{
    activateChecked_ = env_.optionOn(kEnableHttpServer);
    layer_->stop();
    const std::uint16_t port = portFromText(address_.port);
    if (!folder_ || !folder_->exists()) {
        activateChecked_ = false;
        ui_.recolour();
        return;
    }
    if (activateChecked_) {
        switch (layer_->start(port, config_, callbacks())) {
        case http::StartResult::Listening:
            break;
        case http::StartResult::Busy:
        case http::StartResult::Refused:
            log(kLogPortBindFailed);
            // Until the rebuild, activations still try the old port (start-up runs several):
            // the port already announced stays the replacement.
            if (replacement_ == Replacement::None)
                replacePort();
            break;
        case http::StartResult::Failed:
            log(kLogActiveFailed);
            break;
        }
    }
    ui_.recolour();
}

void PictureServer::replacePort()
{
    const int drawn = env_.random ? env_.random(100) : 0;
    const std::string port = std::to_string(1278 + (drawn >= 0 && drawn < 100 ? drawn : 0));
    const std::string text = "Selected HTTP port " + env_.optionText(kHttpServerPort) +
                             " is busy. The port will be replaced by " + port + ".";
    log(text);
    // Nothing listens while the box is open.
    ui_.recolour();
    if (env_.message)
        env_.message(std::string(kMessageCaption), text);
    env_.setOptionText(kHttpTempAddress, "http://" + address_.host + ":" + port + "/");
    env_.setOptionText(kHttpServerPort, port);
    if (env_.repaintOptions)
        env_.repaintOptions();
    // The message said the port will be replaced: rebuild on it once the box has closed.
    replacement_ = Replacement::Pending;
    if (env_.restartDelayTimer)
        env_.restartDelayTimer();
}

void PictureServer::enableChanged()
{
    activate();
    if (!env_.optionOn(kEnableHttpServer)) {
        // Stopped first: no disconnect can run into the list while it is cleared.
        layer_->stop();
        connections_.clear();
        display_.clear();
    }
    ui_.recolour();
}

void PictureServer::addressChosen(std::string_view comboText)
{
    env_.setOptionText(kHttpTempAddress, tempAddressFor(comboText, choices_.hostName,
                                                        env_.optionText(kHttpServerPort)));
    if (env_.restartDelayTimer)
        env_.restartDelayTimer();
}

void PictureServer::listHostAddresses(HostInfo &info)
{
    choices_.refresh(info);
}

void PictureServer::stop()
{
    layer_->stop();
    ui_.recolour();
}

void PictureServer::switchOffAfterFtpLogin()
{
    activateChecked_ = false;
    stop();
}

void PictureServer::runBrowser()
{
    actionTag_ = 0;
    // The text comes from the settings file: open nothing but an http address.
    if (auto url = browsableUrl(env_.optionText(kHttpTempAddress)); url && env_.openUrl)
        env_.openUrl(*url);
}

void PictureServer::copyToClipboard()
{
    actionTag_ = 1;
    if (env_.setClipboardText)
        env_.setClipboardText(env_.optionText(kHttpTempAddress));
}

void PictureServer::actionHttpServer()
{
    if (actionTag_ == 0)
        runBrowser();
    else if (actionTag_ == 1)
        copyToClipboard();
}

bool PictureServer::expiryTick()
{
    const auto ops = connections_.expiryPass();
    if (!ops)
        return false;
    for (const ConnectionList::Op &op : *ops)
        display_.apply(op);
    return true;
}

} // namespace vq::server
