// The whole server on 127.0.0.1 with real HTTP clients: libcurl and raw sockets.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <mutex>
#include <thread>

#include <QImage>

#include <gtest/gtest.h>

#include "platform/http/curl_client.h"
#include "platform/jpeg/jpeg_codec.h"
#include "server/picture_server.h"
#include "server/server_texts.h"
#include "server/server_fixture.h"

using namespace vq;
using namespace vq::server;
using namespace vq::testing;
using namespace std::chrono_literals;

namespace {

int threadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return -1;
}

jpeg::DecodedImage decodeBody(const std::string &body)
{
    jpeg::DecodedImage decoded;
    if (!jpeg::decode({reinterpret_cast<const std::uint8_t *>(body.data()), body.size()}, decoded))
        decoded = {};
    return decoded;
}

class LoopbackTest : public ::testing::Test {
protected:
    LoopbackTest() : LoopbackTest(http::makeMhdServerLayer()) {}
    explicit LoopbackTest(std::unique_ptr<http::HttpServerLayer> layer)
    {
        pictures.publish(uniformPicture(320, 240, 0x40));
        port = vq::testing::freeLoopbackPort();
        options[std::string(kEnableHttpServer)] = "True";
        options[std::string(kHttpServerPort)] = std::to_string(port);
        options[std::string(kHttpTempAddress)] = "http://127.0.0.1:" + std::to_string(port) + "/";
        PictureServerEnv env;
        env.optionOn = [this](std::string_view tag) { return text(tag) == "True"; };
        env.optionText = [this](std::string_view tag) { return text(tag); };
        env.setOptionText = [this](std::string_view tag, const std::string &value) {
            std::lock_guard lock(mutex);
            options[std::string(tag)] = value;
        };
        env.log = [this](const std::string &line) {
            std::lock_guard lock(mutex);
            log.push_back(line);
        };
        env.message = [this](const std::string &, const std::string &text) {
            std::lock_guard lock(mutex);
            messages.push_back(text);
        };
        env.random = [this](int n) { return random(n); };
        env.restartDelayTimer = [this] { ++delayRestarts; };
        http::ServerConfig config;
        config.loopbackOnly = true;
        server = std::make_unique<PictureServer>(std::move(layer), config, root.folder,
                                                 pictures, poster, clock, std::move(env));
        server->setSettings(makeServerSettings(false, "", "", true, 90));
    }
    ~LoopbackTest() override { server.reset(); }

    std::string text(std::string_view tag)
    {
        std::lock_guard lock(mutex);
        return options[std::string(tag)];
    }
    void startServer()
    {
        server->buildPageTemplate(320, 240);
        ASSERT_TRUE(server->listening());
        ASSERT_EQ(server->layer().port(), port);
    }
    std::string at(const std::string &path) const { return url(port, path); }

    RootFixture root;
    imaging::OutputPictureStore pictures;
    QueuePoster poster;
    ManualClock clock;
    std::uint16_t port = 0;
    std::mutex mutex;
    std::map<std::string, std::string> options;
    std::vector<std::string> log, messages;
    std::function<int(int)> random = [](int) { return 0; };
    int delayRestarts = 0;
    std::unique_ptr<PictureServer> server;
};

TEST_F(LoopbackTest, WrongPasswordGets401WithTheRealm)
{
    startServer();
    server->setSettings(makeServerSettings(true, "bob", "pw", true, 90));
    CurlClient client;
    CurlOptions login;
    login.userPassword = "bob:wrong";
    const CurlReply denied = client.get(at("/vq.jpg"), login);
    EXPECT_EQ(denied.status, 401);
    EXPECT_EQ(denied.body, kAuthFailedBody);
    EXPECT_NE(denied.headers.find("WWW-Authenticate: Basic realm=\"Varnolt WebCam\""),
              std::string::npos);
    login.userPassword = "bob:pw";
    EXPECT_EQ(client.get(at("/vq.jpg"), login).status, 200);
}

TEST_F(LoopbackTest, APasswordWithANulIsNotTakenForItsPrefix)
{
    startServer();
    server->setSettings(makeServerSettings(true, "bob", "s3cret", true, 90));
    // base64 of "bob:s3cret", then of "bob:s3cret\0junk".
    const auto ask = [this](const char *base64) {
        return rawStatus(rawExchange(port, std::string("GET / HTTP/1.1\r\nHost: x\r\nAuthorization: Basic ") +
                                               base64 + "\r\nConnection: close\r\n\r\n"));
    };
    EXPECT_EQ(ask("Ym9iOnMzY3JldA=="), 200);
    EXPECT_EQ(ask("Ym9iOnMzY3JldABqdW5r"), 401);
}

TEST_F(LoopbackTest, MainPaths)
{
    startServer();
    CurlClient client;
    CurlReply reply = client.get(at("/vq.jpg"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "image/jpeg");
    EXPECT_EQ(reply.contentLength, static_cast<double>(reply.body.size()));
    const jpeg::DecodedImage picture = decodeBody(reply.body);
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 240);

    reply = client.get(at("/"));
    EXPECT_EQ(reply.contentType, "text/html");
    EXPECT_EQ(reply.body, pageText(320, 240));
    EXPECT_EQ(reply.contentLength, static_cast<double>(pageText(320, 240).size()));

    reply = client.get(at("/deVuv.jar"));
    EXPECT_EQ(reply.contentType, "application/java-archive");
    EXPECT_EQ(reply.body, kJarBytes);

    reply = client.get(at("/sub/../vq.jpg"));
    EXPECT_EQ(reply.contentType, "image/jpeg");
    reply = client.get(at("/%2e%2e/secret.txt"));
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.body, kAccessDeniedBody);
}

TEST_F(LoopbackTest, KeepAliveRequestsShareOneConnectionAndOneClientEntry)
{
    startServer();
    CurlClient client;
    for (int i = 0; i < 50; ++i) {
        const CurlReply reply = client.get(at("/vq.jpg"));
        ASSERT_EQ(reply.status, 200);
        if (i > 0) {
            ASSERT_EQ(reply.connects, 0) << "request " << i << " reconnected";
        }
    }
    EXPECT_EQ(server->connections().addresses(), std::vector<std::string>{"127.0.0.1"});
}

TEST_F(LoopbackTest, AViewerPollingOverOneConnectionStaysListed)
{
    startServer();
    CurlClient viewer;
    // Sixty seconds on the list's clock, two pictures a second, all over one connection.
    for (int i = 0; i < 120; ++i) {
        const CurlReply reply = viewer.get(at("/vq.jpg"));
        ASSERT_EQ(reply.status, 200);
        if (i > 0) {
            ASSERT_EQ(reply.connects, 0) << "request " << i << " reconnected";
        }
        clock.advance(500ms);
        if (i % 2 == 1) {
            ASSERT_TRUE(server->expiryTick());
            ASSERT_EQ(server->display().pickList, std::vector<std::string>{"127.0.0.1"})
                << "after " << (i + 1) / 2 << " s";
        }
    }
    // Once it stops asking, it goes after the usual 30 s.
    clock.advance(31s);
    ASSERT_TRUE(server->expiryTick());
    EXPECT_TRUE(server->display().pickList.empty());
}

TEST_F(LoopbackTest, ClientsAreListedByAddressAndExpire)
{
    startServer();
    CurlClient a;
    CurlClient b;
    CurlOptions fromTwo;
    fromTwo.interface = "127.0.0.2";
    EXPECT_EQ(a.get(at("/")).status, 200);
    EXPECT_EQ(b.get(at("/"), fromTwo).status, 200);
    ASSERT_TRUE(server->expiryTick());
    std::vector<std::string> shown = server->display().pickList;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    clock.advance(31s);
    ASSERT_TRUE(server->expiryTick());
    EXPECT_TRUE(server->display().pickList.empty());
    EXPECT_EQ(server->display().qty, "0");
}

TEST_F(LoopbackTest, TakenPortIsReplacedAndTheServerThenReallyListens)
{
    const int blocker = holdLoopbackPort(port);
    ASSERT_GE(blocker, 0);
    // Draw a replacement in 1278..1377 that is free on this machine.
    random = [](int n) {
        for (int r = 0; r < n; ++r) {
            const int fd = holdLoopbackPort(static_cast<std::uint16_t>(1278 + r));
            if (fd >= 0) {
                ::close(fd);
                return r;
            }
        }
        return 0;
    };
    server->buildPageTemplate(320, 240);
    EXPECT_FALSE(server->listening());
    ASSERT_EQ(messages.size(), 1u);
    const std::string replaced = text(kHttpServerPort);
    const int newPort = std::atoi(replaced.c_str());
    EXPECT_GE(newPort, 1278);
    EXPECT_LE(newPort, 1377);
    EXPECT_EQ(messages[0], "Selected HTTP port " + std::to_string(port) +
                               " is busy. The port will be replaced by " + replaced + ".");
    EXPECT_EQ(text(kHttpTempAddress), "http://127.0.0.1:" + replaced + "/");
    EXPECT_EQ(delayRestarts, 1);

    server->buildPageTemplate(320, 240);  // the delay timer fires
    ASSERT_TRUE(server->listening());
    CurlClient client;
    const CurlReply reply = client.get(url(static_cast<std::uint16_t>(newPort), "/"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, pageText(320, 240));
    ::close(blocker);
}

TEST_F(LoopbackTest, TraversalBatteryNeverLeaksAndAlwaysAnswers)
{
    startServer();
    const char *paths[] = {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd",
                           "/..%2f..%2fetc%2fpasswd", "/..%5c..%5cetc/passwd", "/%252e%252e/",
                           "/....//", "/.%2e/", "/../secret.txt", "/..%5csecret.txt",
                           "/sub/../../secret.txt", "/../outside/deVuv.jar"};
    CurlClient client;
    for (const char *path : paths) {
        SCOPED_TRACE(path);
        const CurlReply reply = client.get(at(path));
        ASSERT_EQ(reply.code, CURLE_OK);
        EXPECT_TRUE(reply.status == 200 || reply.status == 400 || reply.status == 403 ||
                    reply.status == 404)
            << reply.status;
        EXPECT_EQ(reply.body.find(kSentinel), std::string::npos);
    }
    for (const std::string raw :
         {"GET /deVuv.jar%00.txt HTTP/1.1\r\nHost: x\r\n\r\n",
          "GET http://x/../secret.txt HTTP/1.1\r\nHost: x\r\n\r\n",
          "GET ../secret.txt HTTP/1.1\r\nHost: x\r\n\r\n"}) {
        const std::string answer = rawExchange(port, raw);
        EXPECT_EQ(rawStatus(answer), 400) << raw;
        EXPECT_EQ(answer.find(kSentinel), std::string::npos);
    }
}

TEST_F(LoopbackTest, ManyWrongLoginsStayCheap)
{
    startServer();
    server->setSettings(makeServerSettings(true, "bob", "pw", true, 90));
    CurlClient client;
    CurlOptions login;
    login.userPassword = "bob:guess";
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(client.get(at("/vq.jpg"), login).status, 401);
    CurlClient probe;
    CurlOptions good;
    good.userPassword = "bob:pw";
    good.interface = "127.0.0.3";
    good.timeoutMs = 1000;
    EXPECT_EQ(probe.get(at("/vq.jpg"), good).status, 200);
    // Credentials near the header limit.
    login.userPassword = "bob:" + std::string(30 * 1024, 'x');
    const long status = client.get(at("/"), login).status;
    EXPECT_TRUE(status == 401 || status == 431) << status;
}

class AttackTest : public LoopbackTest {
protected:
    void SetUp() override
    {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur < 8192 && limit.rlim_max > limit.rlim_cur) {
            limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        ::getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur < 4200)
            GTEST_SKIP() << "needs about 4200 descriptors";
        startServer();
        baselineThreads = threadCount();
    }
    // The picture for a client at another address. A locked-out client would wait for the
    // attackers' 10 s header deadline; 5 s tells the two apart even on a loaded machine.
    void expectProbeServed()
    {
        CurlClient probe;
        CurlOptions options;
        options.interface = "127.0.0.3";
        options.timeoutMs = 5000;
        const CurlReply reply = probe.get(at("/vq.jpg"), options);
        EXPECT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(decodeBody(reply.body).width, 320);
    }
    void expectThreadsBackToBaseline()
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (threadCount() > baselineThreads + 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        EXPECT_LE(threadCount(), baselineThreads + 4);
    }
    // The slow clients send a byte every 100 ms while the probe asks now and then; then they go.
    void trickleWhileProbing(const std::vector<int> &slow, std::chrono::seconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        int round = 0;
        while (std::chrono::steady_clock::now() < end) {
            for (int fd : slow)
                ::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (++round % 5 == 0)
                expectProbeServed();
            std::this_thread::sleep_for(100ms);
        }
        for (int fd : slow)
            ::close(fd);
        expectThreadsBackToBaseline();
        expectProbeServed();
    }
    int baselineThreads = 0;
};

TEST_F(AttackTest, TwoThousandIdleConnectionsLeaveRoomForOthers)
{
    std::vector<int> idle;
    const char *sources[] = {"127.0.0.10", "127.0.0.11", "127.0.0.12"};
    for (int i = 0; i < 2000; ++i) {
        const int fd = connectLoopback(port, sources[i % 3]);
        if (fd >= 0)
            idle.push_back(fd);
    }
    EXPECT_GT(idle.size(), 1500u);
    std::this_thread::sleep_for(200ms);
    // Three addresses, 256 each at most: the rest were closed by the server.
    EXPECT_LE(threadCount(), baselineThreads + 3 * 256 + 8);
    expectProbeServed();
    for (int fd : idle)
        ::close(fd);
    expectThreadsBackToBaseline();
    expectProbeServed();
}

TEST_F(AttackTest, SlowHeadersDoNotStarveOtherClients)
{
    std::vector<int> slow;
    for (int i = 0; i < 300; ++i) {
        const int fd = connectLoopback(port, "127.0.0.20");
        if (fd < 0)
            continue;
        ::send(fd, "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ", 33, MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    ASSERT_FALSE(slow.empty());
    trickleWhileProbing(slow, 2s);
}

// Catches: four addresses at 256 slow connections each filling the 1024 places, every
// other client refused for as long as they trickle.
TEST_F(AttackTest, SlowHeadersFromSeveralAddressesLeaveRoomForAnother)
{
    const char *sources[] = {"127.0.0.20", "127.0.0.21", "127.0.0.22", "127.0.0.23"};
    std::vector<int> slow;
    for (const char *source : sources)
        for (int i = 0; i < 256; ++i) {
            const int fd = connectLoopback(port, source);
            if (fd < 0)
                continue;
            ::send(fd, "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ", 33, MSG_NOSIGNAL);
            slow.push_back(fd);
        }
    ASSERT_GT(slow.size(), 1000u);
    std::this_thread::sleep_for(200ms);
    trickleWhileProbing(slow, 3s);
}

TEST_F(AttackTest, MalformedRequestsAreAnsweredAndServingGoesOn)
{
    const std::pair<std::string, int> cases[] = {
        {"GET / HTTP/9.9\r\nHost: x\r\n\r\n", 505},
        {"GET /\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: x\r\nBroken header\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(100 * 1024, 'a') + "\r\n\r\n", 431},
        {"GET /" + std::string(200 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"PUT /vq.jpg HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 501},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\n\r\n", 413},
    };
    for (const auto &[request, status] : cases)
        EXPECT_EQ(rawStatus(rawExchange(port, request)), status) << request.substr(0, 30);
    rawExchange(port, std::string("\x16\x03\x01\x02\x00garbage", 12), 1000);
    expectProbeServed();
}

TEST_F(LoopbackTest, ReadersSeeWholeChangingPicturesWhileTheServerIsToggled)
{
    startServer();
    std::atomic<bool> running{true};
    std::thread composer([&] {
        for (int frame = 0; running; ++frame) {
            pictures.publish(uniformPicture(160, 120, static_cast<std::uint8_t>(frame % 256)));
            std::this_thread::sleep_for(5ms);  // about 200 frames a second
        }
    });
    std::atomic<int> torn{0};
    std::atomic<int> frozen{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 8; ++r)
        readers.emplace_back([&] {
            CurlClient client;
            std::set<int> seen;
            const auto end = std::chrono::steady_clock::now() + 1500ms;
            while (std::chrono::steady_clock::now() < end) {
                CurlOptions options;
                options.timeoutMs = 2000;
                const CurlReply reply = client.get(at("/vq.jpg"), options);
                if (reply.code != CURLE_OK || reply.status != 200)
                    continue;  // the server was off for a moment
                const jpeg::DecodedImage picture = decodeBody(reply.body);
                if (picture.bgr.empty()) {
                    ++torn;
                    continue;
                }
                const auto [lo, hi] = std::minmax_element(picture.bgr.begin(), picture.bgr.end());
                if (*hi - *lo > 4)
                    ++torn;
                seen.insert(*lo);
                std::this_thread::sleep_for(2ms);
            }
            if (seen.size() < 5)
                ++frozen;
        });
    for (int toggle = 0; toggle < 4; ++toggle) {
        std::this_thread::sleep_for(250ms);
        options[std::string(kEnableHttpServer)] = "False";
        const auto before = std::chrono::steady_clock::now();
        server->enableChanged();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
        options[std::string(kEnableHttpServer)] = "True";
        server->enableChanged();
        EXPECT_TRUE(server->listening());
    }
    for (auto &t : readers)
        t.join();
    running = false;
    composer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(frozen, 0);
}

} // namespace

namespace {

// The real layer, counting the picture requests that reach it.
std::atomic<int> pictureRequests{0};

class CountingLayer final : public http::HttpServerLayer {
public:
    http::StartResult start(std::uint16_t port, const http::ServerConfig &config, http::Callbacks callbacks) override
    {
        callbacks.request = [inner = std::move(callbacks.request)](const http::HttpRequest &r) {
            if (r.path.size() >= 6 && r.path.compare(r.path.size() - 6, 6, "vq.jpg") == 0)
                ++pictureRequests;
            return inner(r);
        };
        return layer_->start(port, config, std::move(callbacks));
    }
    void stop() override { layer_->stop(); }
    bool listening() const override { return layer_->listening(); }
    std::uint16_t port() const override { return layer_->port(); }
    int lastError() const override { return layer_->lastError(); }

private:
    std::unique_ptr<http::HttpServerLayer> layer_ = http::makeMhdServerLayer();
};

std::string chromiumPath()
{
    for (const char *candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

// One headless page load with a screenshot; false when the browser fails or takes over 60 s.
bool screenshot(const std::string &browser, const std::string &url, const std::string &png,
                const std::string &profile)
{
    std::vector<std::string> args = {browser, "--headless=new", "--disable-gpu", "--hide-scrollbars",
                                     "--no-first-run", "--user-data-dir=" + profile, "--window-size=320,240",
                                     // Timers run on virtual time: several reloads, no waiting.
                                     "--virtual-time-budget=5000", "--screenshot=" + png, url};
    if (::geteuid() == 0)
        args.insert(args.begin() + 1, "--no-sandbox");  // the browser refuses its sandbox as root
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

imaging::Picture24 filled(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    imaging::Picture24 p = imaging::Picture24::blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            p.row(y)[3 * x] = b;
            p.row(y)[3 * x + 1] = g;
            p.row(y)[3 * x + 2] = r;
        }
    return p;
}

class BrowserTest : public LoopbackTest {
protected:
    BrowserTest() : LoopbackTest(std::make_unique<CountingLayer>()) {}
};

// Catches: a page that no current browser shows anything on.
TEST_F(BrowserTest, AHeadlessBrowserShowsTheLivePicture)
{
    const std::string browser = chromiumPath();
    if (browser.empty())
        GTEST_SKIP() << "chromium is not installed";
    pictures.publish(filled(160, 120, 0, 0, 255));
    server->buildPageTemplate(160, 120);
    ASSERT_TRUE(server->listening());
    const std::filesystem::path shots = root.base / "shots";
    std::filesystem::create_directories(shots);
    // Inside the picture, past the page's 8-pixel margin.
    const auto shownAt = [](const QImage &image) { return image.pixelColor(88, 68); };

    pictureRequests = 0;
    ASSERT_TRUE(screenshot(browser, at("/"), (shots / "first.png").string(), (shots / "profile").string()));
    EXPECT_GE(pictureRequests.load(), 3) << "the page fetches the picture again and again";
    const QImage first((shots / "first.png").c_str());
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(shownAt(first).red(), 200);
    EXPECT_LT(shownAt(first).blue(), 60);

    pictures.publish(filled(160, 120, 255, 0, 0));
    ASSERT_TRUE(screenshot(browser, at("/"), (shots / "second.png").string(), (shots / "profile").string()));
    const QImage second((shots / "second.png").c_str());
    ASSERT_FALSE(second.isNull());
    EXPECT_GT(shownAt(second).blue(), 200);
    EXPECT_LT(shownAt(second).red(), 60);
    EXPECT_NE(first, second);
}

} // namespace
