#pragma once
// The HTTP server layer: a few worker threads, listening on one port, handing each request to a
// callback and sending back what it returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/http/unique_fd.h"

namespace vq::http {

/// Basic-authentication credentials; absent when there is no header or its base64 does not decode.
struct Credentials {
    std::string user;
    std::string password;
};

struct HttpRequest {
    std::string method;  ///< "GET", "HEAD" or "POST"
    std::string path;    ///< decoded once, query removed, begins with "/"
    std::optional<Credentials> auth;
    std::string peer;    ///< "a.b.c.d" (IPv4-mapped addresses shown plain) or IPv6 text
};

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

/// A body written once into a sealed memory file, so that every answer sends it with sendfile.
/// Immutable, shared by every answer; made with `prepareBody`, off the request path.
struct PreparedBody {
    SharedBytes bytes;
    UniqueFd file;  ///< holds `bytes`; invalid when no memory file could be made (sent from bytes)
};
using SharedBody = std::shared_ptr<const PreparedBody>;

/// Any thread. Null for null bytes.
SharedBody prepareBody(SharedBytes bytes);

/// A checked regular file, sent from this descriptor.
struct FileBody {
    UniqueFd fd;
    std::uint64_t size = 0;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/html";
    std::variant<std::monostate, std::string, SharedBytes, SharedBody, FileBody> body;
    /// Non-empty: sent as 401 with WWW-Authenticate: Basic realm="...".
    std::string realm;
};

enum class StartResult { Listening, Busy, Refused, Failed };

struct ServerConfig {
    unsigned totalConnections = 1024;
    unsigned connectionsPerAddress = 256;
    /// No traffic for this long closes a connection; a connection waiting for its next request
    /// is closed this long after the wait began, however its bytes trickle in.
    unsigned idleSeconds = 15;
    /// From a request line to the end of its header, however its bytes trickle in.
    unsigned headerSeconds = 10;
    std::size_t maxBody = 64 * 1024;
    /// Listen on 127.0.0.1 only instead of every local address (tests).
    bool loopbackOnly = false;
};

struct Callbacks {
    /// A worker thread, which serves other connections only after it returns: no long waits.
    /// An exception is answered with 500 and a generic body.
    std::function<HttpResponse(const HttpRequest &)> request;
    /// Once per TCP connection, before its first request.
    std::function<void(const std::string &peer)> connected;
    /// Once, after the last request of that connection, with the same peer text.
    std::function<void(const std::string &peer)> disconnected;
    /// Detail of a failure the client only sees as 500. Any thread.
    std::function<void(const std::string &text)> error;
};

class HttpServerLayer {
public:
    virtual ~HttpServerLayer() = default;
    /// Main thread. Stops a running server first. Port 0 binds an ephemeral port.
    virtual StartResult start(std::uint16_t port, const ServerConfig &config, Callbacks callbacks) = 0;
    /// Main thread. Joins every worker; no callback runs after it returns.
    virtual void stop() = 0;
    virtual bool listening() const = 0;
    /// The bound port, 0 while not listening.
    virtual std::uint16_t port() const = 0;
    /// errno of the last failed start, 0 after a success.
    virtual int lastError() const = 0;
};

/// A peer address as text: IPv4 dotted (also for an IPv4-mapped IPv6 address) or IPv6 text;
/// empty for anything else.
std::string peerAddressText(const struct sockaddr *address);

/// The libmicrohttpd implementation.
std::unique_ptr<HttpServerLayer> makeMhdServerLayer();

/// Generic body of a 500 answer; internal detail never goes to the client.
inline constexpr const char *kInternalErrorBody =
    "<html><head><title>Error</title></head><body><h1>Internal server error</h1></body></html>";

} // namespace vq::http
