#pragma once
// The answer to one browser request: login, containment, then the picture, the page or the
// applet file.
#include <atomic>
#include <functional>
#include <string>

#include "imaging/picture24.h"
#include "platform/http/http_server_layer.h"
#include "server/program_folder.h"
#include "server/served_picture.h"
#include "server/server_settings.h"
#include "server/snapshot_box.h"
#include "server/ui_handoff.h"

namespace vq::server {

/// What a request reads. Every member outlives the server.
struct RequestEnv {
    const SnapshotBox<ServerSettings> *settings = nullptr;
    const SnapshotBox<std::string> *page = nullptr;
    const ProgramFolder *folder = nullptr;
    const imaging::OutputPictureStore *pictures = nullptr;
    ServerUiHandoff *ui = nullptr;              ///< may be null
    const std::atomic<bool> *minimized = nullptr;  ///< may be null
    std::function<void(const std::string &)> log;  ///< thread-safe error log
};

class PictureRequestHandler {
public:
    explicit PictureRequestHandler(RequestEnv env, ServedPicture::Encode encode = {});

    /// Any thread, several at a time.
    http::HttpResponse handle(const http::HttpRequest &request) const;

private:
    http::HttpResponse picture(const ServerSettings &settings) const;
    http::HttpResponse fromDisk(const ResolvedPath &path, const char *contentType) const;
    RequestEnv env_;
    std::unique_ptr<ServedPicture> served_;  // null without a picture store
};

} // namespace vq::server
