#include "server/picture_request_handler.h"

#include "server/server_texts.h"

namespace vq::server {
namespace {

http::HttpResponse textResponse(int status, std::string_view body)
{
    http::HttpResponse response;
    response.status = status;
    response.body = std::string(body);
    return response;
}

bool loginAccepted(const ServerSettings &settings, const http::HttpRequest &request)
{
    // No stored name or password holds a NUL, and a sent one must not pass as its prefix.
    if (request.auth && (request.auth->user.find('\0') != std::string::npos ||
                         request.auth->password.find('\0') != std::string::npos))
        return false;
    const std::string_view user = request.auth ? std::string_view(request.auth->user) : "";
    const std::string_view password =
        request.auth ? std::string_view(request.auth->password) : "";
    // Both compared every time, so the answer's timing tells nothing about the name.
    const bool userOk = constantTimeEquals(user, settings.user);
    const bool passwordOk = constantTimeEquals(password, settings.password);
    return userOk & passwordOk;
}

// Keeps the button yellow while this request makes its picture.
class PictureInFlight {
public:
    explicit PictureInFlight(ServerUiHandoff *ui) : ui_(ui)
    {
        if (ui_)
            ui_->pictureBegins();
    }
    ~PictureInFlight()
    {
        if (ui_)
            ui_->pictureEnds();
    }
    PictureInFlight(const PictureInFlight &) = delete;
    PictureInFlight &operator=(const PictureInFlight &) = delete;

private:
    ServerUiHandoff *ui_;
};

} // namespace

PictureRequestHandler::PictureRequestHandler(RequestEnv env, ServedPicture::Encode encode)
    : env_(std::move(env)),
      served_(env_.pictures ? std::make_unique<ServedPicture>(*env_.pictures, std::move(encode))
                            : nullptr)
{
}

http::HttpResponse PictureRequestHandler::handle(const http::HttpRequest &request) const
{
    const std::shared_ptr<const ServerSettings> settings = env_.settings->get();
    if (settings->authOn && !loginAccepted(*settings, request)) {
        http::HttpResponse response = textResponse(401, kAuthFailedBody);
        response.realm = std::string(kRealm);
        return response;
    }
    if (!env_.folder)
        return textResponse(500, http::kInternalErrorBody);
    if (request.path.find('\0') != std::string::npos)
        return textResponse(400, kBadRequestBody);
    const std::optional<ResolvedPath> path = resolveInRoot(env_.folder->path(), request.path);
    if (!path)
        return textResponse(403, kAccessDeniedBody);

    if (path->name.empty()) {
        const std::shared_ptr<const std::string> page = env_.page->get();
        return textResponse(200, *page);
    }
    if (path->name == kPictureName) {
        if (settings->serverEnabled)
            return picture(*settings);
        return fromDisk(*path, "image/jpeg");
    }
    if (path->name == kAppletName)
        return fromDisk(*path, "application/java-archive");
    return {};
}

http::HttpResponse PictureRequestHandler::picture(const ServerSettings &settings) const
{
    http::SharedBody jpeg;
    {
        PictureInFlight inFlight(env_.ui);
        // The grab refreshes the picture for later requests, not for this one.
        if (env_.ui && env_.minimized && env_.minimized->load())
            env_.ui->refreshWanted();
        if (served_)
            jpeg = served_->get(settings.quality);
    }
    if (!jpeg) {
        if (env_.log)
            env_.log(std::string(kLogPictureFailed));
        return textResponse(500, http::kInternalErrorBody);
    }
    http::HttpResponse response;
    response.contentType = "image/jpeg";
    response.body = std::move(jpeg);
    return response;
}

http::HttpResponse PictureRequestHandler::fromDisk(const ResolvedPath &path,
                                                   const char *contentType) const
{
    std::optional<http::FileBody> file = openInRoot(*env_.folder, path);
    if (!file)
        return textResponse(404, kNotFoundBody);
    http::HttpResponse response;
    response.contentType = contentType;
    response.body = std::move(*file);
    return response;
}

} // namespace vq::server
