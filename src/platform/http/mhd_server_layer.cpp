// The server layer on libmicrohttpd, a few poll workers, over a socket bound here so that a
// taken port is told apart from other failures.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>
#include <microhttpd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/http/basic_auth.h"
#include "platform/http/connection_guard.h"
#include "platform/http/http_server_layer.h"

namespace vq::http {
namespace {

// Keeps the workers' stacks small; a request needs far less.
constexpr std::size_t kThreadStack = 1024 * 1024;
constexpr int kBacklog = 128;
constexpr int kMinWorkers = 2;
constexpr int kMaxWorkers = 8;
// Per connection: request headers up to about half of it (larger ones get 431). The library clears
// it for every request, so the default 32 KiB costs more than the headers ever need.
constexpr std::size_t kConnectionMemory = 16 * 1024;

const char *const kBadRequestBody =
    "<html><head><title>Error</title></head><body><h1>Bad request</h1></body></html>";
const char *const kNotImplementedBody =
    "<html><head><title>Error</title></head><body><h1>Not implemented</h1></body></html>";
const char *const kTooLargeBody =
    "<html><head><title>Error</title></head><body><h1>Request entity too large</h1></body></html>";

// Per TCP connection: what the connect event saw, and a decoded NUL in the current request.
struct SocketContext {
    std::string peer;
    bool nulSeen = false;
    ConnectionGuard::Id guardId = 0;
};

// Per request.
struct RequestContext {
    bool started = false;  // the access handler has had its first call
    bool nul = false;
    std::size_t bodyBytes = 0;
};

} // namespace

std::string peerAddressText(const sockaddr *addr)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (!addr)
        return {};
    if (addr->sa_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(addr);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (addr->sa_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(addr);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr))
            ::inet_ntop(AF_INET, &in6->sin6_addr.s6_addr[12], text, sizeof text);
        else
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    }
    return text;
}

namespace {

SocketContext *socketContext(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<SocketContext *>(info->socket_context) : nullptr;
}

void releaseShared(void *cls)
{
    delete static_cast<SharedBytes *>(cls);
}

// One worker per core this process may run on (nginx's "auto"), within bounds. A thread per
// connection costs a thread switch for every request; a worker serves many ready connections
// in a row.
unsigned workerCount()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    return static_cast<unsigned>(std::clamp(count, kMinWorkers, kMaxWorkers));
}

void libraryLog(void *, const char *format, va_list args)
{
    // Library chatter goes to the debug stream only on request, never to the user's log.
    static const bool enabled = std::getenv("VQ_HTTP_DEBUG") != nullptr;
    if (enabled)
        std::vfprintf(stderr, format, args);
}

// One response per answer, on its own descriptor of the body's memory file: one response shared
// by many connections would make them take turns on its lock.
MHD_Response *responseFor(const PreparedBody &body)
{
    if (body.file.valid()) {
        const int fd = ::fcntl(body.file.get(), F_DUPFD_CLOEXEC, 0);
        if (fd >= 0) {
            if (MHD_Response *response = MHD_create_response_from_fd64(body.bytes->size(), fd))
                return response; // the library closes fd with it
            ::close(fd);
        }
    }
    auto *keep = new SharedBytes(body.bytes);
    MHD_Response *response = MHD_create_response_from_buffer_with_free_callback_cls(
        (*keep)->size(), const_cast<std::uint8_t *>((*keep)->data()), &releaseShared, keep);
    if (!response)
        delete keep;
    return response;
}

void addHeaders(MHD_Response *response, const std::string &contentType)
{
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType.c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_SERVER, "WebCam");
}

// Per worker: the response for the shared body it answered with last, headers and all, queued
// again for every answer with that body. A worker serves one connection at a time, so the
// response's lock is never contended, and nothing is opened or allocated per answer.
class WorkerResponse {
public:
    WorkerResponse() = default;
    WorkerResponse(const WorkerResponse &) = delete;
    WorkerResponse &operator=(const WorkerResponse &) = delete;
    ~WorkerResponse() { reset(); }

    MHD_Response *of(const SharedBody &body, const std::string &contentType)
    {
        if (body != body_ || contentType != contentType_) {
            reset();
            response_ = responseFor(*body);
            if (!response_)
                return nullptr;
            addHeaders(response_, contentType);
            body_ = body;
            contentType_ = contentType;
        }
        return response_;
    }

private:
    void reset()
    {
        // Answers still sending it keep it alive.
        if (response_)
            MHD_destroy_response(response_);
        response_ = nullptr;
        body_.reset();
    }

    SharedBody body_;  // held, so its address cannot come back for another body
    std::string contentType_;
    MHD_Response *response_ = nullptr;
};

thread_local WorkerResponse t_workerResponse;

// A plain shared body gets its memory file from the first answer that sends it; the last one stays
// until another body replaces it.
class LastPreparedBody {
public:
    /// Any thread.
    SharedBody of(const SharedBytes &bytes)
    {
        std::lock_guard lock(mutex_);
        if (!last_ || last_->bytes != bytes)
            last_ = prepareBody(bytes);
        return last_;
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        last_.reset();
    }

private:
    std::mutex mutex_;
    SharedBody last_;
};

class MhdServerLayer final : public HttpServerLayer {
public:
    ~MhdServerLayer() override { stop(); }

    StartResult start(std::uint16_t port, const ServerConfig &config, Callbacks callbacks) override;
    void stop() override;
    bool listening() const override { return daemon_ != nullptr; }
    std::uint16_t port() const override { return daemon_ ? port_ : 0; }
    int lastError() const override { return lastError_; }

private:
    StartResult fail(int error, StartResult result)
    {
        lastError_ = error;
        return result;
    }
    UniqueFd bindSocket(std::uint16_t port, bool loopbackOnly, int &error);

    static MHD_Result onAccess(void *cls, MHD_Connection *connection, const char *url,
                               const char *method, const char *version, const char *upload,
                               std::size_t *uploadSize, void **conCls);
    static void onCompleted(void *cls, MHD_Connection *connection, void **conCls,
                            MHD_RequestTerminationCode);
    static void *onRequestLine(void *cls, const char *uri, MHD_Connection *connection);
    void watch();
    void stopWatching();
    static void onNotify(void *cls, MHD_Connection *connection, void **socketCtx,
                         MHD_ConnectionNotificationCode code);
    static std::size_t onUnescape(void *cls, MHD_Connection *connection, char *s);

    MHD_Result answer(MHD_Connection *connection, const char *url, const char *method,
                      const RequestContext &request);
    HttpResponse callHandler(const HttpRequest &request);
    void reportError(const std::string &text) const;

    MHD_Daemon *daemon_ = nullptr;
    std::uint16_t port_ = 0;
    int lastError_ = 0;
    ServerConfig config_;
    Callbacks callbacks_;
    std::unique_ptr<ConnectionGuard> guard_;
    std::thread watchdog_;
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool watchStop_ = false;
    LastPreparedBody shared_;
};

UniqueFd MhdServerLayer::bindSocket(std::uint16_t port, bool loopbackOnly, int &error)
{
    UniqueFd fd;
    sockaddr_storage addr{};
    socklen_t addrLen = 0;
    if (!loopbackOnly) {
        fd.reset(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (fd.valid()) {
            int off = 0;
            // Every local address, IPv4 included, whatever the system's default.
            if (::setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) {
                error = errno;
                return {};
            }
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&addr);
            in6->sin6_family = AF_INET6;
            in6->sin6_addr = in6addr_any;
            in6->sin6_port = htons(port);
            addrLen = sizeof(sockaddr_in6);
        } else if (errno != EAFNOSUPPORT) {
            error = errno;
            return {};
        }
    }
    if (!fd.valid()) {
        fd.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.valid()) {
            error = errno;
            return {};
        }
        auto *in = reinterpret_cast<sockaddr_in *>(&addr);
        in->sin_family = AF_INET;
        in->sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
        in->sin_port = htons(port);
        addrLen = sizeof(sockaddr_in);
    }
    // A quick restart must not meet its own TIME_WAIT; never SO_REUSEPORT, which would hide a
    // port that another server holds.
    int on = 1;
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd.get(), reinterpret_cast<sockaddr *>(&addr), addrLen) != 0 ||
        ::listen(fd.get(), kBacklog) != 0) {
        error = errno;
        return {};
    }
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr *>(&bound), &boundLen) != 0) {
        error = errno;
        return {};
    }
    port_ = bound.ss_family == AF_INET6
                ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    return fd;
}

StartResult MhdServerLayer::start(std::uint16_t port, const ServerConfig &config,
                                  Callbacks callbacks)
{
    stop();
    int error = 0;
    UniqueFd fd = bindSocket(port, config.loopbackOnly, error);
    if (!fd.valid()) {
        port_ = 0;
        if (error == EADDRINUSE)
            return fail(error, StartResult::Busy);
        if (error == EACCES || error == EPERM)
            return fail(error, StartResult::Refused);
        return fail(error, StartResult::Failed);
    }
    config_ = config;
    callbacks_ = std::move(callbacks);
    guard_ = std::make_unique<ConnectionGuard>(
        ConnectionGuard::Limits{config.totalConnections, std::chrono::seconds(config.idleSeconds),
                                std::chrono::seconds(config.headerSeconds)},
        // A shutdown wakes the connection's worker, which then closes it as usual.
        [](int fd) { ::shutdown(fd, SHUT_RDWR); });
    // poll, not epoll: in this library's epoll mode a worker now and then misses that a client closed
    // its sending side, and the connection stays open until its idle time-out. poll has no
    // descriptor ceiling either (select's 1024 would close connections of a program with many files
    // open); turbo reads and writes before asking whether the socket is ready.
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_TURBO |
                           MHD_USE_ITC | MHD_USE_ERROR_LOG;
    daemon_ = MHD_start_daemon(
        flags, port_, nullptr, nullptr, &MhdServerLayer::onAccess, this,
        MHD_OPTION_EXTERNAL_LOGGER, &libraryLog, nullptr,
        MHD_OPTION_LISTEN_SOCKET, fd.get(),
        MHD_OPTION_THREAD_POOL_SIZE, workerCount(),
        MHD_OPTION_NOTIFY_CONNECTION, &MhdServerLayer::onNotify, this,
        MHD_OPTION_NOTIFY_COMPLETED, &MhdServerLayer::onCompleted, this,
        MHD_OPTION_URI_LOG_CALLBACK, &MhdServerLayer::onRequestLine, this,
        MHD_OPTION_UNESCAPE_CALLBACK, &MhdServerLayer::onUnescape, this,
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(config.totalConnections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(config.connectionsPerAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(config.idleSeconds),
        MHD_OPTION_THREAD_STACK_SIZE, kThreadStack,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_END);
    if (!daemon_) {
        // The library leaves a passed socket open when it fails to start; fd closes it.
        port_ = 0;
        guard_.reset();
        return fail(EINVAL, StartResult::Failed);
    }
    // From here the library owns the socket and closes it when stopped.
    fd.release();
    lastError_ = 0;
    watchStop_ = false;
    watchdog_ = std::thread([this] { watch(); });
    return StartResult::Listening;
}

void MhdServerLayer::watch()
{
    std::unique_lock lock(watchMutex_);
    while (!watchWake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return watchStop_; }))
        guard_->closeOverdue(ConnectionGuard::Clock::now());
}

void MhdServerLayer::stopWatching()
{
    if (!watchdog_.joinable())
        return;
    {
        std::lock_guard lock(watchMutex_);
        watchStop_ = true;
    }
    watchWake_.notify_all();
    watchdog_.join();
}

void MhdServerLayer::stop()
{
    if (!daemon_)
        return;
    stopWatching();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    guard_.reset();
    shared_.clear();
    port_ = 0;
}

void MhdServerLayer::reportError(const std::string &text) const
{
    if (!callbacks_.error)
        return;
    try {
        callbacks_.error(text);
    } catch (...) {
    }
}

void MhdServerLayer::onNotify(void *cls, MHD_Connection *connection, void **socketCtx,
                              MHD_ConnectionNotificationCode code)
{
    auto *self = static_cast<MhdServerLayer *>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto *context = new SocketContext;
        const MHD_ConnectionInfo *info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        context->peer = peerAddressText(info ? info->client_addr : nullptr);
        const MHD_ConnectionInfo *socket =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (socket && self->guard_)
            context->guardId = self->guard_->opened(socket->connect_fd, ConnectionGuard::Clock::now());
        *socketCtx = context;
        if (self->callbacks_.connected) {
            try {
                self->callbacks_.connected(context->peer);
            } catch (const std::exception &e) {
                self->reportError(e.what());
            } catch (...) {
            }
        }
        return;
    }
    auto *context = static_cast<SocketContext *>(*socketCtx);
    if (!context)
        return;
    // Before the library closes the socket, so the guard never shuts a reused descriptor.
    if (context->guardId && self->guard_)
        self->guard_->closed(context->guardId);
    if (self->callbacks_.disconnected) {
        try {
            self->callbacks_.disconnected(context->peer);
        } catch (const std::exception &e) {
            self->reportError(e.what());
        } catch (...) {
        }
    }
    delete context;
    *socketCtx = nullptr;
}

std::size_t MhdServerLayer::onUnescape(void *, MHD_Connection *connection, char *s)
{
    const std::size_t length = MHD_http_unescape(s);
    // A decoded %00 would cut the path short and change what it names.
    if (std::strlen(s) != length) {
        if (SocketContext *context = socketContext(connection))
            context->nulSeen = true;
    }
    return length;
}

void *MhdServerLayer::onRequestLine(void *cls, const char *, MHD_Connection *connection)
{
    auto *self = static_cast<MhdServerLayer *>(cls);
    if (SocketContext *context = socketContext(connection); context && self->guard_)
        self->guard_->requestLine(context->guardId, ConnectionGuard::Clock::now());
    return new RequestContext;
}

void MhdServerLayer::onCompleted(void *cls, MHD_Connection *connection, void **conCls,
                                 MHD_RequestTerminationCode)
{
    auto *self = static_cast<MhdServerLayer *>(cls);
    if (SocketContext *context = socketContext(connection); context && self->guard_)
        self->guard_->requestDone(context->guardId, ConnectionGuard::Clock::now());
    delete static_cast<RequestContext *>(*conCls);
    *conCls = nullptr;
}

MHD_Result MhdServerLayer::onAccess(void *cls, MHD_Connection *connection, const char *url,
                                    const char *method, const char *, const char *upload,
                                    std::size_t *uploadSize, void **conCls)
{
    auto *self = static_cast<MhdServerLayer *>(cls);
    auto *request = static_cast<RequestContext *>(*conCls);
    if (!request) {
        request = new RequestContext;
        *conCls = request;
    }
    if (!request->started) {
        // First call: headers only. Answering here would close every keep-alive connection.
        request->started = true;
        if (SocketContext *context = socketContext(connection)) {
            request->nul = context->nulSeen;
            context->nulSeen = false;
            if (self->guard_)
                self->guard_->requestBegan(context->guardId);
        }
        const char *length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        if (length) {
            char *end = nullptr;
            errno = 0;
            const unsigned long long declared = std::strtoull(length, &end, 10);
            if (errno == ERANGE || declared > self->config_.maxBody) {
                MHD_Response *response = MHD_create_response_from_buffer(
                    std::strlen(kTooLargeBody), const_cast<char *>(kTooLargeBody),
                    MHD_RESPMEM_PERSISTENT);
                if (!response)
                    return MHD_NO;
                MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/html");
                const MHD_Result queued =
                    MHD_queue_response(connection, MHD_HTTP_CONTENT_TOO_LARGE, response);
                MHD_destroy_response(response);
                return queued;
            }
        }
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        (void)upload;
        request->bodyBytes += *uploadSize;
        *uploadSize = 0;
        // A chunked body without a declared length: drop the connection once it is too long.
        return request->bodyBytes > self->config_.maxBody ? MHD_NO : MHD_YES;
    }
    return self->answer(connection, url, method, *request);
}

HttpResponse MhdServerLayer::callHandler(const HttpRequest &request)
{
    HttpResponse failure;
    failure.status = 500;
    failure.body = std::string(kInternalErrorBody);
    if (!callbacks_.request)
        return failure;
    try {
        return callbacks_.request(request);
    } catch (const std::exception &e) {
        reportError(e.what());
    } catch (...) {
        reportError("unknown exception in the request handler");
    }
    return failure;
}

MHD_Result MhdServerLayer::answer(MHD_Connection *connection, const char *url,
                                  const char *method, const RequestContext &context)
{
    HttpResponse reply;
    const std::string verb = method ? method : "";
    if (verb != "GET" && verb != "HEAD" && verb != "POST") {
        reply.status = 501;
        reply.body = std::string(kNotImplementedBody);
    } else if (context.nul || !url || url[0] != '/') {
        reply.status = 400;
        reply.body = std::string(kBadRequestBody);
    } else {
        HttpRequest request;
        request.method = verb;
        request.path = url;
        // Read with its length: the library's own decoder hands C strings on, so a NUL in the
        // password would cut it short.
        const char *header = nullptr;
        std::size_t headerLength = 0;
        if (MHD_lookup_connection_value_n(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION,
                                          std::strlen(MHD_HTTP_HEADER_AUTHORIZATION), &header,
                                          &headerLength) == MHD_YES &&
            header)
            request.auth = parseBasicAuthorization(std::string_view(header, headerLength));
        if (SocketContext *socket = socketContext(connection))
            request.peer = socket->peer;
        reply = callHandler(request);
        if (request.auth)
            std::fill(request.auth->password.begin(), request.auth->password.end(), '\0');
    }

    SharedBody shared;
    if (auto *bytes = std::get_if<SharedBytes>(&reply.body); bytes && *bytes)
        shared = shared_.of(*bytes);
    else if (auto *body = std::get_if<SharedBody>(&reply.body); body && *body && (*body)->bytes)
        shared = *body;
    if (shared && reply.realm.empty()) {
        if (MHD_Response *response = t_workerResponse.of(shared, reply.contentType))
            return MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    }

    MHD_Response *response = nullptr;
    if (auto *text = std::get_if<std::string>(&reply.body)) {
        response = MHD_create_response_from_buffer(text->size(), text->data(),
                                                   MHD_RESPMEM_MUST_COPY);
    } else if (shared) {
        response = responseFor(*shared);
    } else if (auto *file = std::get_if<FileBody>(&reply.body)) {
        const int fd = file->fd.release();
        response = MHD_create_response_from_fd64(file->size, fd);
        if (!response && fd >= 0)
            ::close(fd);
    } else {
        response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
    }
    if (!response)
        return MHD_NO;
    addHeaders(response, reply.contentType);
    const MHD_Result queued =
        reply.realm.empty()
            ? MHD_queue_response(connection, static_cast<unsigned>(reply.status), response)
            : MHD_queue_basic_auth_fail_response(connection, reply.realm.c_str(), response);
    MHD_destroy_response(response);
    return queued;
}

} // namespace

std::unique_ptr<HttpServerLayer> makeMhdServerLayer()
{
    return std::make_unique<MhdServerLayer>();
}

} // namespace vq::http
