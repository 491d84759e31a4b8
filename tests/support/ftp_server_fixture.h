#pragma once
// A real FTP server (pyftpdlib, tests/support/ftp_server.py) on a free loopback port, with one
// user whose home is a fresh temporary folder, and loopback sockets that refuse or never greet.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vq::test {

struct FtpServerOptions {
    /// A mode of ftp_server.py: normal, nomask, norepl, user230, cannotlogin, diskfull, cut,
    /// stall, nopasv, perm=<letters>.
    std::string mode = "normal";
    std::string user = "webcam";
    std::string password = "secret";
};

class FtpServer {
public:
    FtpServer() = default;
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;
    ~FtpServer();

    /// True when /usr/bin/python3 can import pyftpdlib.
    static bool available();

    /// Starts the server and waits (at most 5 s) until it listens. False with a reason otherwise.
    bool start(const FtpServerOptions &options = {}, std::string *error = nullptr);
    /// Terminates the server (SIGTERM, then SIGKILL after 2 s) and removes its folder.
    void stop();

    bool running() const { return pid_ > 0; }
    std::uint16_t port() const { return port_; }
    const std::string &user() const { return options_.user; }
    const std::string &password() const { return options_.password; }
    /// The user's home folder (the login folder).
    const std::filesystem::path &root() const { return root_; }

    /// The command lines received so far, in order ("PASS ******" masked).
    std::vector<std::string> commands() const;
    void clearCommands();

    /// Names of the regular files in a folder below the root, sorted.
    std::vector<std::string> files(const std::filesystem::path &sub = {}) const;
    /// Contents of a file below the root (empty when missing).
    std::string read(const std::filesystem::path &relative) const;
    void write(const std::filesystem::path &relative, const std::string &bytes) const;

private:
    FtpServerOptions options_;
    std::filesystem::path dir_;
    std::filesystem::path root_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

/// A loopback TCP port that is bound but never listens (connections are refused), or that listens
/// and never accepts (the handshake completes, nothing is ever sent).
class LoopbackSocket {
public:
    static LoopbackSocket refusing();
    static LoopbackSocket silent();
    LoopbackSocket(LoopbackSocket &&other) noexcept;
    LoopbackSocket &operator=(LoopbackSocket &&) = delete;
    ~LoopbackSocket();
    std::uint16_t port() const { return port_; }

private:
    LoopbackSocket(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

/// Starts `server` in SetUp with serverOptions(). Without pyftpdlib the test is skipped, unless
/// CI=true or REQUIRE_FTP_TESTS=1, where that is a failure.
class FtpServerTest : public ::testing::Test {
protected:
    virtual FtpServerOptions serverOptions() const { return {}; }
    void SetUp() override;
    void TearDown() override;

    FtpServer server;
};

} // namespace vq::test
