// The libmicrohttpd layer on 127.0.0.1 with a real HTTP client.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/http/curl_client.h"
#include "platform/http/http_server_layer.h"

using namespace vq::http;
using namespace vq::testing;
using namespace std::chrono_literals;

namespace {

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startOn(0), StartResult::Listening); }
    void TearDown() override { layer->stop(); }

    StartResult startOn(std::uint16_t port, ServerConfig config = {})
    {
        config.loopbackOnly = true;
        Callbacks callbacks;
        callbacks.request = [this](const HttpRequest &r) {
            {
                std::lock_guard lock(mutex);
                requests.push_back(r);
            }
            return handler(r);
        };
        callbacks.connected = [this](const std::string &peer) {
            std::lock_guard lock(mutex);
            events.push_back("+" + peer);
        };
        callbacks.disconnected = [this](const std::string &peer) {
            std::lock_guard lock(mutex);
            events.push_back("-" + peer);
        };
        callbacks.error = [this](const std::string &text) {
            std::lock_guard lock(mutex);
            errors.push_back(text);
        };
        return layer->start(port, config, std::move(callbacks));
    }
    std::uint16_t port() const { return layer->port(); }
    HttpRequest lastRequest()
    {
        std::lock_guard lock(mutex);
        return requests.empty() ? HttpRequest{} : requests.back();
    }

    std::unique_ptr<HttpServerLayer> layer = makeMhdServerLayer();
    std::function<HttpResponse(const HttpRequest &)> handler = [](const HttpRequest &r) {
        HttpResponse response;
        response.body = "path=" + r.path;
        return response;
    };
    std::mutex mutex;
    std::vector<HttpRequest> requests;
    std::vector<std::string> events;
    std::vector<std::string> errors;
};

TEST_F(LayerTest, SendsEachBodyKindWithItsLengthAndType)
{
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(
        std::vector<std::uint8_t>{0xFF, 0xD8, 0x00, 0x01, 0xFF, 0xD9});
    const SharedBody prepared = prepareBody(std::make_shared<const std::vector<std::uint8_t>>(
        std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x00}));
    char fileName[] = "/tmp/vq_layer_XXXXXX";
    const int tmp = ::mkstemp(fileName);
    ASSERT_GE(tmp, 0);
    ASSERT_EQ(::write(tmp, "file bytes", 10), 10);
    ::close(tmp);

    handler = [&](const HttpRequest &r) {
        HttpResponse response;
        if (r.path == "/shared") {
            response.contentType = "image/jpeg";
            response.body = shared;
        } else if (r.path == "/prepared") {
            response.contentType = "image/png";
            response.body = prepared;
        } else if (r.path == "/file") {
            response.contentType = "application/java-archive";
            response.body = FileBody{UniqueFd(::open(fileName, O_RDONLY | O_CLOEXEC)), 10};
        } else if (r.path == "/text") {
            response.body = std::string("hello");
        }
        return response;
    };
    CurlClient client;
    struct Case {
        const char *path;
        const char *type;
        std::string body;
    } cases[] = {
        {"/shared", "image/jpeg", std::string(shared->begin(), shared->end())},
        {"/prepared", "image/png", std::string("\x89PNG\0", 5)},
        {"/shared", "image/jpeg", std::string(shared->begin(), shared->end())},
        {"/prepared", "image/png", std::string("\x89PNG\0", 5)},
        {"/file", "application/java-archive", "file bytes"},
        {"/text", "text/html", "hello"},
        {"/nothing", "text/html", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const CurlReply reply = client.get(url(port(), c.path));
        ASSERT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.contentType, c.type);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.contentLength, static_cast<double>(c.body.size()));
        EXPECT_NE(reply.headers.find("Server: WebCam"), std::string::npos);
    }
    ::unlink(fileName);
}

// Catches: a shared body sent from a file kept for an older body, or two bodies mixed in one
// answer while viewers fetch and the picture changes under them.
TEST_F(LayerTest, SharedBodiesAreSentWholeAndNeverStale)
{
    // Version v: (v % 7 + 1) * 40000 bytes, all of value v.
    const auto version = [](int v) {
        return std::make_shared<const std::vector<std::uint8_t>>(
            static_cast<std::size_t>(v % 7 + 1) * 40000, static_cast<std::uint8_t>(v));
    };
    const auto whole = [](int v) {
        return std::string(static_cast<std::size_t>(v % 7 + 1) * 40000, static_cast<char>(v));
    };
    // Plain bytes, and bodies prepared beforehand as the picture server's are.
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared bodies" : "plain bytes");
        std::mutex current;
        std::variant<SharedBytes, SharedBody> body;
        const auto setVersion = [&](int v) {
            std::lock_guard lock(current);
            if (prepared)
                body = prepareBody(version(v));
            else
                body = version(v);
        };
        setVersion(1);
        handler = [&](const HttpRequest &) {
            HttpResponse response;
            response.contentType = "image/jpeg";
            std::lock_guard lock(current);
            std::visit([&](const auto &b) { response.body = b; }, body);
            return response;
        };
        CurlClient client;
        for (int v = 1; v <= 5; ++v) {
            setVersion(v);
            const CurlReply reply = client.get(url(port(), "/vq.jpg"));
            ASSERT_EQ(reply.status, 200);
            EXPECT_EQ(reply.body, whole(v)) << "version " << v;
        }
        std::atomic<bool> bad{false};
        std::vector<std::thread> viewers;
        for (int t = 0; t < 4; ++t)
            viewers.emplace_back([&] {
                CurlClient own;
                for (int i = 0; i < 40; ++i) {
                    const CurlReply reply = own.get(url(port(), "/vq.jpg"));
                    const int v = reply.body.empty() ? -1 : static_cast<std::uint8_t>(reply.body[0]);
                    if (reply.status != 200 || v < 0 || reply.body != whole(v))
                        bad = true;
                }
            });
        for (int v = 6; v < 60; ++v) {
            std::this_thread::sleep_for(1ms);
            setVersion(v);
        }
        for (std::thread &t : viewers)
            t.join();
        EXPECT_FALSE(bad) << "a body was cut, mixed or of the wrong length";
    }
}

TEST_F(LayerTest, PathIsDecodedOnceWithoutQuery)
{
    struct Case {
        const char *sent;
        const char *received;
    } cases[] = {
        {"/vq.jpg?123", "/vq.jpg"},
        {"/%252e%252e/", "/%2e%2e/"},
        {"/%2e%2e/x", "/../x"},
        {"/..%2f..%2fetc", "/../../etc"},
        {"/..%5cx", "/..\\x"},
        {"/a+b%zz", "/a+b%zz"},
        {"/sub/../vq.jpg", "/sub/../vq.jpg"},
    };
    CurlClient client;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        const CurlReply reply = client.get(url(port(), c.sent));
        ASSERT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.body, std::string("path=") + c.received);
    }
}

TEST_F(LayerTest, MethodsAndBodies)
{
    CurlClient client;
    CurlOptions head;
    head.head = true;
    CurlReply reply = client.get(url(port(), "/x"), head);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.contentLength, 7.0);  // "path=/x"
    EXPECT_EQ(lastRequest().method, "HEAD");

    CurlOptions post;
    post.post = true;
    post.postBody = std::string(1000, 'p');
    reply = client.get(url(port(), "/posted"), post);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "path=/posted");
    EXPECT_EQ(lastRequest().method, "POST");

    post.postBody = std::string(64 * 1024 + 1, 'p');
    const std::size_t before = requests.size();
    reply = client.get(url(port(), "/big"), post);
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(requests.size(), before);

    for (const char *method : {"PUT", "OPTIONS", "DELETE"}) {
        CurlOptions other;
        other.customMethod = method;
        EXPECT_EQ(client.get(url(port(), "/x"), other).status, 501) << method;
    }
    EXPECT_EQ(requests.size(), before);
}

TEST_F(LayerTest, OddTargetsAndMalformedRequestsGetErrors)
{
    struct Case {
        std::string request;
        int status;  // 0: connection closed without an answer
    } cases[] = {
        {"GET http://x/../ HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET * HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET vq.jpg HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /deVuv.jar%00.txt HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /vq.jpg?a=%00 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET / HTTP/9.9\r\nHost: x\r\n\r\n", 505},
        {"GET /\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: x\r\nNoColonHere\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(100 * 1024, 'a') + "\r\n\r\n", 431},
        {"GET /" + std::string(200 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.substr(0, 40));
        const std::string answer = rawExchange(port(), c.request);
        EXPECT_EQ(rawStatus(answer), c.status);
    }
    const std::string garbage = rawExchange(port(), std::string("\x01\x02\xff garbage\r\n\r\n", 16));
    EXPECT_TRUE(garbage.empty() || rawStatus(garbage) == 400) << garbage;
    EXPECT_TRUE(requests.empty());
    // Still serving.
    CurlClient client;
    EXPECT_EQ(client.get(url(port(), "/after")).body, "path=/after");
}

TEST_F(LayerTest, BasicAuthenticationReachesTheHandlerAndRealmGoesOut)
{
    handler = [](const HttpRequest &r) {
        HttpResponse response;
        if (!r.auth || r.auth->user != "bob" || r.auth->password != "pa:ss") {
            response.status = 401;
            response.realm = "Varnolt WebCam";
            response.body = std::string("denied");
        }
        return response;
    };
    CurlClient client;
    CurlOptions login;
    login.userPassword = "bob:pa:ss";
    EXPECT_EQ(client.get(url(port(), "/"), login).status, 200);
    ASSERT_TRUE(lastRequest().auth);
    EXPECT_EQ(lastRequest().auth->user, "bob");
    EXPECT_EQ(lastRequest().auth->password, "pa:ss");

    login.userPassword = "bob:wrong";
    const CurlReply denied = client.get(url(port(), "/"), login);
    EXPECT_EQ(denied.status, 401);
    EXPECT_EQ(denied.body, "denied");
    EXPECT_NE(denied.headers.find("WWW-Authenticate: Basic realm=\"Varnolt WebCam\""),
              std::string::npos)
        << denied.headers;

    // A NUL inside the password reaches the handler with everything after it.
    rawExchange(port(), "GET / HTTP/1.1\r\nHost: x\r\nAuthorization: Basic Ym9iOnMzY3JldABqdW5r\r\n"
                        "Connection: close\r\n\r\n");
    ASSERT_TRUE(lastRequest().auth);
    EXPECT_EQ(lastRequest().auth->password, std::string("s3cret\0junk", 11));

    // Undecodable base64 counts as no credentials.
    rawExchange(port(), "GET / HTTP/1.1\r\nHost: x\r\nAuthorization: Basic !!!notbase64\r\n"
                        "Connection: close\r\n\r\n");
    EXPECT_FALSE(lastRequest().auth);
}

TEST_F(LayerTest, KeepAliveReusesOneConnection)
{
    CurlClient client;
    for (int i = 0; i < 100; ++i) {
        const CurlReply reply = client.get(url(port(), "/k"));
        ASSERT_EQ(reply.status, 200);
        if (i > 0) {
            ASSERT_EQ(reply.connects, 0) << "request " << i << " opened a new connection";
        }
    }
    std::lock_guard lock(mutex);
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0], "+127.0.0.1");
    EXPECT_EQ(std::count(events.begin(), events.end(), "+127.0.0.1"), 1);
}

TEST_F(LayerTest, ConnectAndDisconnectComeInPairsWithThePeerAddress)
{
    {
        CurlClient a;
        CurlClient b;
        CurlOptions fromTwo;
        fromTwo.interface = "127.0.0.2";
        EXPECT_EQ(a.get(url(port(), "/")).status, 200);
        EXPECT_EQ(b.get(url(port(), "/"), fromTwo).status, 200);
        EXPECT_EQ(lastRequest().peer, "127.0.0.2");
    }
    layer->stop();  // every close event has run when stop returns
    std::lock_guard lock(mutex);
    std::vector<std::string> sorted = events;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"+127.0.0.1", "+127.0.0.2", "-127.0.0.1",
                                                "-127.0.0.2"}));
}

TEST_F(LayerTest, ThrowingHandlerGivesGenericServerError)
{
    handler = [](const HttpRequest &) -> HttpResponse {
        throw std::runtime_error("secret internal detail");
    };
    CurlClient client;
    const CurlReply reply = client.get(url(port(), "/"));
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body, kInternalErrorBody);
    std::lock_guard lock(mutex);
    EXPECT_EQ(errors, std::vector<std::string>{"secret internal detail"});
}

TEST_F(LayerTest, TakenPortIsBusyAndAFreedPortRestartsAtOnce)
{
    const std::uint16_t taken = port();
    auto second = makeMhdServerLayer();
    ServerConfig config;
    config.loopbackOnly = true;
    EXPECT_EQ(second->start(taken, config, {}), StartResult::Busy);
    EXPECT_EQ(second->lastError(), EADDRINUSE);
    EXPECT_FALSE(second->listening());

    // Restart on the same port right after serving a request (TIME_WAIT on the server side).
    CurlClient client;
    EXPECT_EQ(client.get(url(taken, "/")).status, 200);
    layer->stop();
    EXPECT_FALSE(layer->listening());
    ASSERT_EQ(startOn(taken), StartResult::Listening);
    EXPECT_EQ(port(), taken);
    CurlClient fresh;
    EXPECT_EQ(fresh.get(url(taken, "/again")).body, "path=/again");
}

TEST_F(LayerTest, PrivilegedPortIsRefusedToANormalUser)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may bind port 80";
    layer->stop();
    EXPECT_EQ(startOn(80), StartResult::Refused);
}

TEST_F(LayerTest, StopReturnsPromptlyWithRequestsInFlightAndIdleConnections)
{
    std::atomic<int> inside{0};
    handler = [&](const HttpRequest &) {
        ++inside;
        std::this_thread::sleep_for(300ms);
        return HttpResponse{};
    };
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i)
        clients.emplace_back([&] {
            CurlClient client;
            client.get(url(port(), "/slow"));
        });
    std::vector<int> idle;
    for (int i = 0; i < 16; ++i)
        idle.push_back(connectLoopback(port()));
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (inside < 16 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    const auto before = std::chrono::steady_clock::now();
    layer->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    for (auto &t : clients)
        t.join();
    for (int fd : idle)
        ::close(fd);
}

} // namespace

namespace {

TEST(PeerAddressText, MappedAddressesShowAsIpv4)
{
    sockaddr_in6 mapped{};
    mapped.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, "::ffff:192.168.1.20", &mapped.sin6_addr);
    EXPECT_EQ(peerAddressText(reinterpret_cast<sockaddr *>(&mapped)), "192.168.1.20");
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, "fe80::1", &six.sin6_addr);
    EXPECT_EQ(peerAddressText(reinterpret_cast<sockaddr *>(&six)), "fe80::1");
    sockaddr_in four{};
    four.sin_family = AF_INET;
    ::inet_pton(AF_INET, "10.1.2.3", &four.sin_addr);
    EXPECT_EQ(peerAddressText(reinterpret_cast<sockaddr *>(&four)), "10.1.2.3");
    sockaddr other{};
    other.sa_family = AF_UNIX;
    EXPECT_EQ(peerAddressText(&other), "");
    EXPECT_EQ(peerAddressText(nullptr), "");
}

} // namespace

namespace {

// True once the server has closed `fd`; each step sends `drip` first.
bool closedWhileDripping(int fd, const std::string &drip, std::chrono::milliseconds every,
                         std::chrono::seconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        if (::send(fd, drip.data(), drip.size(), MSG_NOSIGNAL) < 0)
            return true;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(every.count())) > 0) {
            char byte;
            const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN))
                return true;
        }
    }
    return false;
}

ServerConfig smallServer()
{
    ServerConfig config;
    config.totalConnections = 16;
    config.connectionsPerAddress = 4;
    config.idleSeconds = 2;
    config.headerSeconds = 1;
    return config;
}

// Catches: a header trickled in a line at a time keeping its connection for ever.
TEST_F(LayerTest, ATrickledRequestIsCutOffAtItsDeadline)
{
    layer->stop();
    ASSERT_EQ(startOn(0, smallServer()), StartResult::Listening);
    const int header = connectLoopback(port(), "127.0.0.2");
    ASSERT_GE(header, 0);
    ::send(header, "GET / HTTP/1.1\r\nHost: x\r\n", 25, MSG_NOSIGNAL);
    EXPECT_TRUE(closedWhileDripping(header, "X-Slow: a\r\n", 300ms, 8s));
    ::close(header);
    // The request line itself, a byte at a time.
    const int line = connectLoopback(port(), "127.0.0.2");
    ASSERT_GE(line, 0);
    EXPECT_TRUE(closedWhileDripping(line, "G", 300ms, 8s));
    ::close(line);
    CurlClient client;
    EXPECT_EQ(client.get(url(port(), "/after")).status, 200);
}

// Until the end of the stream, or false when the server leaves it open for `bound`.
bool readsToTheEnd(int fd, std::chrono::milliseconds bound)
{
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(bound.count())) <= 0)
            return false;
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
            return true;
    }
}

// Catches: a client that has closed its sending side (as `nc -N` or a script does) kept open until
// the idle time-out, holding a place and leaving the client waiting for the end of the answer. One
// connection after another, some reset by their client, as a worker that misses a wake-up shows
// only now and then.
TEST_F(LayerTest, AHalfClosedClientIsClosedOnceAnswered)
{
    layer->stop();
    ServerConfig config;
    config.idleSeconds = 60;
    config.headerSeconds = 60;
    const SharedBody picture = prepareBody(std::make_shared<const std::vector<std::uint8_t>>(3000, 7));
    handler = [&](const HttpRequest &r) {
        HttpResponse response;
        if (r.path == "/locked")
            response.realm = "cam";
        else
            response.body = picture;
        return response;
    };
    ASSERT_EQ(startOn(0, config), StartResult::Listening);
    const std::string requests[] = {"GET /locked HTTP/1.1\r\nHost: x\r\n\r\n", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", "GET /a HTTP/1.1\r\nHost:",
                                    "GET /a HTTP/1.1\r\nHost: x\r\xce\xce\nAuthori", "GET /a HTTP/1.0\r\n\r\n"};
    int leftOpen = 0;
    for (int i = 0; i < 200 && leftOpen < 3; ++i) {
        const std::string &request = requests[i % std::size(requests)];
        const int fd = connectLoopback(port());
        ASSERT_GE(fd, 0);
        if (i % 2) {
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        ::shutdown(fd, SHUT_WR);
        if (!readsToTheEnd(fd, 5s)) {
            ++leftOpen;
            ADD_FAILURE() << "connection " << i << " left open: " << request;
        }
        ::close(fd);
    }
    EXPECT_EQ(leftOpen, 0);
    CurlClient client;
    EXPECT_EQ(client.get(url(port(), "/after")).status, 200);
}

// Catches: slow clients from a few addresses filling every place while others are refused.
TEST_F(LayerTest, SlowClientsFromSeveralAddressesLeaveRoomForAnother)
{
    layer->stop();
    ServerConfig config = smallServer();
    config.headerSeconds = 30;  // only the room near the cap protects here
    config.idleSeconds = 30;
    ASSERT_EQ(startOn(0, config), StartResult::Listening);
    const char *sources[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    std::vector<int> slow;
    const auto openSlow = [&](const char *source) {
        const int fd = connectLoopback(port(), source);
        if (fd >= 0) {
            ::send(fd, "GET / HTTP/1.1\r\nHost: x\r\n", 25, MSG_NOSIGNAL);
            slow.push_back(fd);
        }
    };
    for (const char *source : sources)
        for (int i = 0; i < 4; ++i)
            openSlow(source);
    std::this_thread::sleep_for(100ms);
    for (int round = 0; round < 10; ++round) {
        CurlClient probe;
        CurlOptions from;
        from.interface = "127.0.0.9";
        const CurlReply reply = probe.get(url(port(), "/probe"), from);
        EXPECT_EQ(reply.code, CURLE_OK) << "round " << round;
        EXPECT_EQ(reply.status, 200) << "round " << round;
        // The attackers drip on and take back every place they lose.
        for (int fd : slow)
            ::send(fd, "X-Slow: a\r\n", 11, MSG_NOSIGNAL | MSG_DONTWAIT);
        for (const char *source : sources)
            openSlow(source);
        std::this_thread::sleep_for(50ms);
    }
    for (int fd : slow)
        ::close(fd);
}

} // namespace
