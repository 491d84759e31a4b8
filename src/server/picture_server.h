#pragma once
// The picture server as the main window drives it: activation on the chosen port, the
// replacement of a taken port, the page, the address commands and the client list.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "imaging/picture24.h"
#include "platform/http/http_server_layer.h"
#include "server/connection_list.h"
#include "server/host_info.h"
#include "server/page_template.h"
#include "server/picture_request_handler.h"
#include "server/program_folder.h"
#include "server/server_settings.h"
#include "server/snapshot_box.h"
#include "server/ui_handoff.h"

namespace vq::server {

/// The main window's side. Every call runs on the main thread, except `log`, which connection
/// threads call too.
struct PictureServerEnv {
    std::function<bool(std::string_view tag)> optionOn;
    std::function<std::string(std::string_view tag)> optionText;
    /// Sets an item's text without running its handler.
    std::function<void(std::string_view tag, const std::string &value)> setOptionText;
    std::function<void(const std::string &text)> log;
    /// A modal message box owned by the main window, with an OK button.
    std::function<void(const std::string &caption, const std::string &text)> message;
    /// A number from 0 to n - 1.
    std::function<int(int n)> random;
    /// Restarts the 500 ms one-shot that rebuilds the page (TimerDelayPicture).
    std::function<void()> restartDelayTimer;
    std::function<void()> repaintOptions;
    std::function<void(std::uint32_t colour)> setButtonColour;
    /// Starts one refresh grab (TimerRefreshMain).
    std::function<void()> startRefreshTimer;
    std::function<void(const std::string &url)> openUrl;
    std::function<void(const std::string &text)> setClipboardText;
};

class PictureServer {
public:
    /// `folder` may be null: the program folder is missing and the server never starts.
    PictureServer(std::unique_ptr<http::HttpServerLayer> layer, http::ServerConfig config,
                  std::shared_ptr<const ProgramFolder> folder,
                  const imaging::OutputPictureStore &pictures, MainThreadPoster &poster,
                  const SteadyClock &clock, PictureServerEnv env);
    /// Stops the server before anything its threads use goes away.
    ~PictureServer();
    PictureServer(const PictureServer &) = delete;
    PictureServer &operator=(const PictureServer &) = delete;

    /// New page at the video size, host and port out of "HTTP Temp Address", then activation.
    void buildPageTemplate(int videoWidth, int videoHeight);
    /// Stops, then starts on the port when "Enable HTTP Server" is on (acActivate).
    void activate();
    /// The "Enable HTTP Server" handler: activation, and when off the client list is emptied.
    void enableChanged();
    /// The address choice and the port handler: new "HTTP Temp Address", rebuild in 500 ms.
    void addressChosen(std::string_view comboText);
    void listHostAddresses(HostInfo &info);
    /// Every stop goes through here.
    void stop();
    /// A rejected FTP login: the server stops and shows as stopped, while "Enable HTTP Server"
    /// keeps its value, so the next page build starts it again.
    void switchOffAfterFtpLogin();

    void runBrowser();
    void copyToClipboard();
    /// Repeats the last of the two commands (tag 0 browser, 1 clipboard).
    void actionHttpServer();
    int actionTag() const { return actionTag_; }
    void setActionTag(int tag) { actionTag_ = tag; }

    /// The copy of the options that requests read; set after each change of them.
    void setSettings(ServerSettings settings) { settings_.set(std::move(settings)); }
    /// The 1 s expiry pass applied to `display()`; false when skipped.
    bool expiryTick();

    /// Any thread: the request handler itself.
    http::HttpResponse handle(const http::HttpRequest &request) const { return handler_.handle(request); }

    bool activateChecked() const { return activateChecked_; }
    bool listening() const { return layer_->listening(); }
    const http::HttpServerLayer &layer() const { return *layer_; }
    const std::string &hostName() const { return choices_.hostName; }
    const AddressChoices &addressChoices() const { return choices_; }
    const HostAndPort &serverAddress() const { return address_; }
    const ConnectionsDisplay &display() const { return display_; }
    ConnectionList &connections() { return connections_; }
    std::shared_ptr<const std::string> page() const { return page_.get(); }
    /// Set while the main window is minimised; requests then ask for a fresh grab.
    std::atomic<bool> &minimized() { return minimized_; }
    void recolour() { ui_.recolour(); }

private:
    http::Callbacks callbacks();
    void replacePort();
    void log(std::string_view text) const;

    PictureServerEnv env_;
    http::ServerConfig config_;
    std::shared_ptr<const ProgramFolder> folder_;
    SnapshotBox<ServerSettings> settings_;
    SnapshotBox<std::string> page_;
    std::atomic<bool> minimized_{false};
    ConnectionList connections_;
    ConnectionsDisplay display_;
    ServerUiHandoff ui_;
    PictureRequestHandler handler_;
    AddressChoices choices_;
    HostAndPort address_;
    bool activateChecked_ = false;
    // A busy port was announced as replaced; the rebuild on the new port has not run yet.
    enum class Replacement { None, Pending, Rebuilding };
    Replacement replacement_ = Replacement::None;
    int actionTag_ = 0;
    // Last member: destroyed (and so stopped) before everything its threads use.
    std::unique_ptr<http::HttpServerLayer> layer_;
};

} // namespace vq::server
