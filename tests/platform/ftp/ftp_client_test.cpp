#include "platform/ftp/ftp_client.h"
#include "support/ftp_server_fixture.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using vq::ftp::FailKind;
using vq::ftp::Failure;

namespace {

vq::ftp::Limits shortLimits(std::chrono::milliseconds t = 2000ms)
{
    return {t, t, t};
}

std::span<const std::uint8_t> bytesOf(const std::string &s)
{
    return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

FailKind kindOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Failure &failure) {
        return failure.kind();
    }
    ADD_FAILURE() << "no failure";
    return FailKind::Refused;
}

// One-connection server that sends a greeting, then one scripted reply per command line.
class ScriptedServer {
public:
    ScriptedServer(std::string greeting, std::vector<std::string> replies)
        : greeting_(std::move(greeting)), replies_(std::move(replies))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), size);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }
    std::vector<std::string> commands()
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    void run()
    {
        pollfd p{listener_, POLLIN, 0};
        for (int i = 0; i < 100 && !stop_ && ::poll(&p, 1, 50) == 0; ++i) {
        }
        if (stop_ || !(p.revents & POLLIN))
            return;
        const int fd = ::accept(listener_, nullptr, nullptr);
        ::send(fd, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
        std::string inbox;
        std::size_t next = 0;
        // Bounded: at most 10 s of polling in 50 ms steps.
        for (int i = 0; i < 200 && !stop_; ++i) {
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            inbox.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = inbox.find("\r\n")) != std::string::npos;) {
                {
                    std::lock_guard lock(mutex_);
                    commands_.push_back(inbox.substr(0, end));
                }
                inbox.erase(0, end + 2);
                if (next < replies_.size()) {
                    const std::string &reply = replies_[next++];
                    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
        }
        ::close(fd);
    }

    std::string greeting_;
    std::vector<std::string> replies_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> commands_;
};

} // namespace

TEST(FtpReplyParsers, PassivePorts)
{
    struct Case { std::string_view text; std::optional<std::uint16_t> port; };
    const Case cases[] = {
        {"Entering Passive Mode (127,0,0,1,200,10).", 200 * 256 + 10},
        {"Entering passive mode 10,1,2,3,4,5", 4 * 256 + 5},   // no parentheses
        {"=192,168,0,1,0,21", 21},
        {"(127,0,0,1,300,10)", std::nullopt},                   // a number above 255
        {"(127,0,0,1,200)", std::nullopt},                      // five numbers
        {"(127,0,0,1,0,0)", std::nullopt},                      // port 0
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vq::ftp::parsePasvPort(c.text), c.port) << c.text;
}

TEST(FtpReplyParsers, ExtendedPassivePorts)
{
    struct Case { std::string_view text; std::optional<std::uint16_t> port; };
    const Case cases[] = {
        {"Entering extended passive mode (|||6446|)", 6446},
        {"ok (!!!21!)", 21},
        {"(|||0|)", std::nullopt},
        {"(|||70000|)", std::nullopt},
        {"(||6446|)", std::nullopt},
        {"(|||6446)", std::nullopt},
        {"(|||", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vq::ftp::parseEpsvPort(c.text), c.port) << c.text;
}

TEST(FtpReplyParsers, WorkingFolder)
{
    EXPECT_EQ(vq::ftp::parsePwdPath("\"/pics\" is the current directory."), "/pics");
    EXPECT_EQ(vq::ftp::parsePwdPath("\"/say \"\"hi\"\"\" ok"), "/say \"hi\"");
    EXPECT_EQ(vq::ftp::parsePwdPath("  /plain  "), "/plain");
}

// Catches: a multi-line reply cut at an inner line that starts with digits, or its code lines kept.
TEST(FtpClientReplies, MultiLineReplyEndsAtOwnCode)
{
    ScriptedServer server("120 wait\r\n220-Welcome\r\n220 ready\r\n",
                          {"530-Login incorrect.\r\n230 not the end\r\n530 User cannot log in.\r\n"});
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    client->connect("127.0.0.1", server.port(), shortLimits());
    try {
        client->user("me");
        FAIL() << "USER was accepted";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.kind(), FailKind::Refused);
        EXPECT_EQ(failure.code(), 530);
        EXPECT_STREQ(failure.what(), "Login incorrect.\r\n230 not the end\r\nUser cannot log in.");
    }
    EXPECT_TRUE(client->connected());
}

// Catches: an empty password sent as a bare "PASS", which servers reject as a syntax error.
TEST(FtpClientReplies, AnEmptyArgumentKeepsItsBlankAndNoArgumentHasNone)
{
    ScriptedServer server("220 ready\r\n", {"331 password\r\n", "230 in\r\n", "257 \"/\"\r\n"});
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    client->connect("127.0.0.1", server.port(), shortLimits());
    client->user("me");
    client->pass("");
    EXPECT_EQ(client->pwd(), "/");
    EXPECT_EQ(server.commands(), (std::vector<std::string>{"USER me", "PASS ", "PWD"}));
}

// Catches: a hostile or broken server filling memory or being read as a valid reply.
TEST(FtpClientReplies, MalformedRepliesCloseTheConnection)
{
    const std::string longLine = "220 " + std::string(9000, 'x') + "\r\n";
    const std::string manyLines = [] {
        std::string s = "220-start\r\n";
        for (int i = 0; i < 1200; ++i)
            s += "more\r\n";
        return s + "220 end\r\n";
    }();
    for (const std::string &greeting : {longLine, manyLines, std::string("hello there\r\n"),
                                        std::string("22 short\r\n"), std::string("220x\r\n")}) {
        ScriptedServer server(greeting, {});
        vq::ftp::CancelToken token;
        auto client = vq::ftp::makeSocketClient(token);
        EXPECT_EQ(kindOf([&] { client->connect("127.0.0.1", server.port(), shortLimits()); }),
                  FailKind::Protocol)
            << greeting.substr(0, 20);
        EXPECT_FALSE(client->connected());
        EXPECT_EQ(kindOf([&] { client->noop(); }), FailKind::Closed);
    }
}

TEST(FtpClientReplies, BareLineFeedsAreAccepted)
{
    ScriptedServer server("220 hi\n", {"200 ok\n"});
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    client->connect("127.0.0.1", server.port(), shortLimits());
    EXPECT_NO_THROW(client->noop());
}

// Catches: a 421 kept as a live connection, so the next command reads nothing or garbage.
TEST(FtpClientReplies, ServiceClosingEndsTheConnection)
{
    ScriptedServer server("220 hi\r\n", {"421 Too many users.\r\n"});
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    client->connect("127.0.0.1", server.port(), shortLimits());
    try {
        client->user("me");
        FAIL();
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.code(), 421);
        EXPECT_STREQ(failure.what(), "Too many users.");
    }
    EXPECT_FALSE(client->connected());
}

// Catches: an option text with CR LF smuggling a second command onto the wire.
TEST(FtpClientReplies, LineBreaksInArgumentsSendNothing)
{
    ScriptedServer server("220 hi\r\n", {"250 ok\r\n"});
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    client->connect("127.0.0.1", server.port(), shortLimits());
    for (std::string_view bad : {std::string_view("a.jpg\r\nMKD x"), std::string_view("a\nb"),
                                 std::string_view("a\0b", 3)}) {
        EXPECT_EQ(kindOf([&] { client->cwd(bad); }), FailKind::BadArgument);
        EXPECT_EQ(kindOf([&] { client->store(bad, bytesOf("x")); }), FailKind::BadArgument);
        EXPECT_EQ(kindOf([&] { client->rename("a", bad); }), FailKind::BadArgument);
    }
    client->cwd("good");
    EXPECT_EQ(server.commands(), std::vector<std::string>{"CWD good"});
}

TEST(FtpClientTimeouts, ServerDownFailsAtOnce)
{
    auto down = vq::test::LoopbackSocket::refusing();
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kindOf([&] { client->connect("127.0.0.1", down.port(), shortLimits(5000ms)); }),
              FailKind::Network);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(FtpClientTimeouts, SilentServerTimesOut)
{
    auto silent = vq::test::LoopbackSocket::silent();
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kindOf([&] { client->connect("127.0.0.1", silent.port(), shortLimits(700ms)); }),
              FailKind::Timeout);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 650ms);
    EXPECT_LT(took, 3s);
    EXPECT_FALSE(client->connected());
}

// Catches: a reply wait that ignores the time bound once the greeting has come.
TEST(FtpClientTimeouts, UnansweredCommandTimesOutAndCloses)
{
    ScriptedServer server("220 hi\r\n", {});
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    client->connect("127.0.0.1", server.port(), shortLimits(500ms));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kindOf([&] { client->noop(); }), FailKind::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(client->connected());
}

TEST(FtpClientTimeouts, CancelFromAnotherThreadEndsTheWait)
{
    auto silent = vq::test::LoopbackSocket::silent();
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    std::thread canceller([&] {
        std::this_thread::sleep_for(200ms);
        token.cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kindOf([&] { client->connect("127.0.0.1", silent.port(), shortLimits(20000ms)); }),
              FailKind::Aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    canceller.join();
    EXPECT_TRUE(token.cancelled());
    token.reset();
    EXPECT_FALSE(token.cancelled());
}

class FtpClientServer : public vq::test::FtpServerTest, public ::testing::WithParamInterface<bool> {
protected:
    std::unique_ptr<vq::ftp::Client> loggedIn(vq::ftp::TraceFn trace = {})
    {
        auto client = vq::ftp::makeSocketClient(token, std::move(trace));
        client->setPassive(GetParam());
        client->connect("127.0.0.1", server.port(), shortLimits(5000ms));
        EXPECT_EQ(client->user(server.user()).code, 331);
        client->pass(server.password());
        return client;
    }
    vq::ftp::CancelToken token;
};

// The whole command set the upload uses, in both data-connection modes.
TEST_P(FtpClientServer, StoreListRenameDelete)
{
    std::vector<std::string> trace;
    auto client = loggedIn([&](std::string_view line) { trace.emplace_back(line); });
    EXPECT_EQ(client->pwd(), "/");
    client->type('A');
    client->type('I');
    std::string big(300000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    client->store("vq.tmp", bytesOf(big));
    EXPECT_FALSE(client->transferring());
    client->store("b.jpg", bytesOf("two"));
    EXPECT_EQ(server.read("vq.tmp"), big);
    EXPECT_EQ(client->nameList("*.jpg"), std::vector<std::string>{"b.jpg"});
    EXPECT_EQ(client->nameList(""), (std::vector<std::string>{"b.jpg", "vq.tmp"}));
    EXPECT_EQ(client->list("").size(), 2u);
    client->rename("vq.tmp", "vq0001.jpg");
    client->remove("b.jpg");
    EXPECT_EQ(server.files(), std::vector<std::string>{"vq0001.jpg"});
    client->noop();
    EXPECT_EQ(kindOf([&] { client->cwd("missing"); }), FailKind::Refused);
    EXPECT_TRUE(client->connected());
    client->abortTransfer();
    client->quit();
    EXPECT_FALSE(client->connected());

    const std::vector<std::string> sent = server.commands();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "USER webcam");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "PASV"),
              GetParam() ? 5 : 0);
    EXPECT_EQ(sent.back(), "QUIT");
    for (const auto &line : trace)
        EXPECT_EQ(line.find(server.password()), std::string::npos) << line;
    EXPECT_NE(std::find(trace.begin(), trace.end(), "-> PASS ****"), trace.end());
}

TEST_P(FtpClientServer, RefusedCommandsKeepTheConnection)
{
    auto client = loggedIn();
    try {
        client->rename("nothing.jpg", "x.jpg");
        FAIL();
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.kind(), FailKind::Refused);
        EXPECT_EQ(failure.code(), 550);
    }
    EXPECT_EQ(kindOf([&] { client->remove("nothing.jpg"); }), FailKind::Refused);
    client->store("a.jpg", bytesOf("a"));
    EXPECT_EQ(server.read("a.jpg"), "a");
}

TEST_P(FtpClientServer, WrongPasswordGivesTheReplyText)
{
    auto client = vq::ftp::makeSocketClient(token);
    client->connect("127.0.0.1", server.port(), shortLimits());
    client->user(server.user());
    try {
        client->pass("wrong");
        FAIL();
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.kind(), FailKind::Refused);
        EXPECT_EQ(failure.code(), 530);
        EXPECT_STREQ(failure.what(), "Authentication failed.");
    }
}

// Catches: connected() reporting a connection the server has already dropped.
TEST_P(FtpClientServer, ServerGoneIsNotConnected)
{
    auto client = loggedIn();
    server.stop();
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (client->connected() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(client->connected());
}

INSTANTIATE_TEST_SUITE_P(DataModes, FtpClientServer, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Passive" : "Active"; });

class FtpClientNoPasv : public vq::test::FtpServerTest {
protected:
    vq::test::FtpServerOptions serverOptions() const override { return {"nopasv"}; }
};

// Catches: a passive client stuck on a server that only offers extended passive mode.
TEST_F(FtpClientNoPasv, FallsBackToEpsvAndKeepsIt)
{
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    client->setPassive(true);
    client->connect("127.0.0.1", server.port(), shortLimits());
    client->user(server.user());
    client->pass(server.password());
    client->store("a.jpg", bytesOf("abc"));
    EXPECT_EQ(client->nameList("*.jpg"), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(server.read("a.jpg"), "abc");
    const auto sent = server.commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "PASV"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "EPSV"), 2);
}

class FtpClientStall : public vq::test::FtpServerTest {
protected:
    vq::test::FtpServerOptions serverOptions() const override { return {"stall"}; }
};

// Catches: a transfer that waits forever on a server that stops reading and answering.
TEST_F(FtpClientStall, StalledTransferIsBounded)
{
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    client->setPassive(true);
    client->connect("127.0.0.1", server.port(), shortLimits(800ms));
    client->user(server.user());
    client->pass(server.password());
    const std::string big(8 << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kindOf([&] { client->store("vq.tmp", bytesOf(big)); }), FailKind::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_FALSE(client->connected());
    EXPECT_FALSE(client->transferring());
}

TEST_F(FtpClientStall, CancelDuringTransferLeavesItForAbort)
{
    vq::ftp::CancelToken token;
    auto client = vq::ftp::makeSocketClient(token);
    client->setPassive(true);
    client->connect("127.0.0.1", server.port(), shortLimits(20000ms));
    client->user(server.user());
    client->pass(server.password());
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        token.cancel();
    });
    const std::string big(8 << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kindOf([&] { client->store("vq.tmp", bytesOf(big)); }), FailKind::Aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    canceller.join();
    EXPECT_TRUE(client->transferring());
    // Shut-down's own ABOR and QUIT, bounded by a short reply limit.
    token.reset();
    client->setLimits(shortLimits(300ms));
    EXPECT_THROW(client->abortTransfer(), Failure);
    EXPECT_NO_THROW(client->quit());
    EXPECT_FALSE(client->connected());
    EXPECT_FALSE(client->transferring());
}
