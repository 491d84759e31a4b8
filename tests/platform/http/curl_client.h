#pragma once
// A small libcurl client and a raw-socket exchange for loopback tests. Every call is time-bounded.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

namespace vq::testing {

struct CurlReply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string contentType;
    std::string headers;
    std::string body;
    long connects = 0;
    double contentLength = -1;
};

struct CurlOptions {
    std::string userPassword;  // "user:password", sent as basic authentication
    std::string interface;     // source address, e.g. "127.0.0.2"
    bool head = false;
    bool post = false;
    std::string postBody;
    std::string customMethod;
    long timeoutMs = 5000;
};

/// One easy handle: requests made through it reuse its connection.
class CurlClient {
public:
    CurlClient() : handle_(curl_easy_init()) {}
    ~CurlClient() { curl_easy_cleanup(handle_); }
    CurlClient(const CurlClient &) = delete;
    CurlClient &operator=(const CurlClient &) = delete;

    CurlReply get(const std::string &url, const CurlOptions &options = {})
    {
        CurlReply reply;
        CURL *h = handle_;
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        // Keep "/sub/../x" as it is; curl would otherwise remove the dot segments itself.
        curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.timeoutMs);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.timeoutMs);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlClient::append);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlClient::append);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &reply.headers);
        curl_easy_setopt(h, CURLOPT_NOBODY, options.head ? 1L : 0L);
        if (options.post) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, options.postBody.c_str());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(options.postBody.size()));
        } else {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
            if (options.head)
                curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        }
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST,
                         options.customMethod.empty() ? nullptr : options.customMethod.c_str());
        if (options.userPassword.empty()) {
            curl_easy_setopt(h, CURLOPT_USERPWD, nullptr);
            curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_NONE);
        } else {
            curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
            curl_easy_setopt(h, CURLOPT_USERPWD, options.userPassword.c_str());
        }
        curl_easy_setopt(h, CURLOPT_INTERFACE,
                         options.interface.empty() ? nullptr : options.interface.c_str());
        reply.code = curl_easy_perform(h);
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
        char *type = nullptr;
        curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type);
        if (type)
            reply.contentType = type;
        curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &reply.connects);
        curl_off_t length = -1;
        curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        reply.contentLength = static_cast<double>(length);
        return reply;
    }

private:
    static std::size_t append(char *data, std::size_t size, std::size_t count, void *out)
    {
        static_cast<std::string *>(out)->append(data, size * count);
        return size * count;
    }
    CURL *handle_;
};

/// A loopback port that nothing listens on at this moment.
inline std::uint16_t freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

/// A plain listening socket on 127.0.0.1:port, as another program would hold it; -1 when the
/// port cannot be had.
inline int holdLoopbackPort(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

inline std::string url(std::uint16_t port, const std::string &path)
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

/// A TCP connection to 127.0.0.1:port from `source` (any 127.x address), or -1.
inline int connectLoopback(std::uint16_t port, const char *source = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (source) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &local.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// True once `text` holds a status line, the headers and the Content-Length bytes of a body.
inline bool completeAnswer(const std::string &text)
{
    const std::size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    std::size_t length = 0;
    const std::size_t at = text.find("Content-Length: ");
    if (at != std::string::npos && at < end)
        length = std::strtoul(text.c_str() + at + 16, nullptr, 10);
    return text.size() >= end + 4 + length;
}

/// Reads until the peer closes, a whole answer has come (`stopAtAnswer`) or `timeoutMs` passes.
inline std::string readAll(int fd, int timeoutMs, bool stopAtAnswer = true)
{
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (stopAtAnswer && completeAnswer(out))
            break;
    }
    return out;
}

/// Sends raw bytes, then reads the answer until the server closes (or the time is up).
inline std::string rawExchange(std::uint16_t port, const std::string &request, int timeoutMs = 3000,
                               bool halfClose = false)
{
    const int fd = connectLoopback(port);
    if (fd < 0)
        return "<connect failed>";
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    if (halfClose)
        ::shutdown(fd, SHUT_WR);
    std::string answer = readAll(fd, timeoutMs);
    ::close(fd);
    return answer;
}

/// The status code of a raw answer, 0 when there is none.
inline int rawStatus(const std::string &answer)
{
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12)
        return 0;
    return std::atoi(answer.substr(9, 3).c_str());
}

} // namespace vq::testing
