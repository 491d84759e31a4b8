#include "support/ftp_server_fixture.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char **environ;

namespace vq::test {

namespace {

constexpr const char *kPython = "/usr/bin/python3";

std::filesystem::path scriptPath()
{
    return std::filesystem::path(VQ_SUPPORT_DIR) / "ftp_server.py";
}

std::filesystem::path makeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vq-ftp-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

bool waitChild(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool requireFtpTests()
{
    const char *ci = std::getenv("CI");
    const char *require = std::getenv("REQUIRE_FTP_TESTS");
    return (ci && std::string(ci) == "true") || (require && std::string(require) == "1");
}

} // namespace

FtpServer::~FtpServer() { stop(); }

bool FtpServer::available()
{
    static const bool result = [] {
        pid_t pid = -1;
        char arg0[] = "python3", arg1[] = "-c", arg2[] = "import pyftpdlib";
        char *argv[] = {arg0, arg1, arg2, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = ::posix_spawn(&pid, kPython, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return result;
}

bool FtpServer::start(const FtpServerOptions &options, std::string *error)
{
    stop();
    options_ = options;
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        stop();
        return false;
    };
    dir_ = makeTempDir();
    root_ = dir_ / "home";
    log_ = dir_ / "commands.log";
    std::filesystem::create_directory(root_);
    std::ofstream(log_).close();

    int out[2];
    if (::pipe2(out, O_CLOEXEC) < 0)
        return fail("pipe failed");
    const std::string script = scriptPath().string();
    const std::string errPath = (dir_ / "server.err").string();
    std::vector<std::string> args = {"python3", script, "--root", root_.string(), "--port", "0",
                                     "--user", options.user, "--password", options.password,
                                     "--mode", options.mode, "--log", log_.string()};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return fail(std::string("cannot start python3: ") + std::strerror(rc));
    }
    pid_ = pid;

    // The readiness handshake: the script prints "PORT <n>" once it listens.
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[128];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (line.rfind("PORT ", 0) != 0) {
        std::ifstream err(errPath);
        std::stringstream text;
        text << err.rdbuf();
        return fail("FTP server did not start: " + text.str());
    }
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
    return true;
}

void FtpServer::stop()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        if (!waitChild(pid_, std::chrono::seconds(2))) {
            ::kill(pid_, SIGKILL);
            waitChild(pid_, std::chrono::seconds(2));
        }
        pid_ = -1;
    }
    port_ = 0;
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}

std::vector<std::string> FtpServer::commands() const
{
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void FtpServer::clearCommands()
{
    std::ofstream(log_, std::ios::trunc).close();
}

std::vector<std::string> FtpServer::files(const std::filesystem::path &sub) const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(root_ / sub, ec))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string FtpServer::read(const std::filesystem::path &relative) const
{
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void FtpServer::write(const std::filesystem::path &relative, const std::string &bytes) const
{
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
}

LoopbackSocket LoopbackSocket::refusing()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), size) < 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) < 0)
        throw std::runtime_error("cannot bind a loopback socket");
    return LoopbackSocket(fd, ntohs(address.sin_port));
}

LoopbackSocket LoopbackSocket::silent()
{
    LoopbackSocket socket = refusing();
    if (::listen(socket.fd_, 8) < 0)
        throw std::runtime_error("cannot listen on a loopback socket");
    return socket;
}

LoopbackSocket::LoopbackSocket(LoopbackSocket &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), port_(other.port_)
{
}

LoopbackSocket::~LoopbackSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void FtpServerTest::SetUp()
{
    if (!FtpServer::available()) {
        if (requireFtpTests())
            FAIL() << "pyftpdlib is required (CI=true or REQUIRE_FTP_TESTS=1)";
        GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
    }
    std::string error;
    ASSERT_TRUE(server.start(serverOptions(), &error)) << error;
}

void FtpServerTest::TearDown() { server.stop(); }

} // namespace vq::test
