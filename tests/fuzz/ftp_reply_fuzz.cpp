// Fuzz entry for the FTP client's reply handling: a scripted server on loopback answers each command
// with the next NUL-separated piece of the input, then closes. Every client call either succeeds or
// fails with its own error; nothing hangs (short reply limits, so a reply that never completes costs little) and nothing else is thrown. The reply
// parsers for PASV, EPSV and PWD get every piece as well.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz_support.h"
#include "platform/ftp/ftp_client.h"

namespace {

std::vector<std::string> pieces(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            out.emplace_back();
        else
            out.back() += static_cast<char>(data[i]);
    }
    return out;
}

void sendAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

/// Reads one command line (or gives up after a short while).
bool readCommand(int fd)
{
    char c = 0;
    for (int n = 0; n < 4096; ++n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30) <= 0 || ::recv(fd, &c, 1, 0) != 1)
            return false;
        if (c == '\n')
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vq::ftp;
    const std::vector<std::string> script = pieces(data, size);
    for (const std::string &piece : script) {
        (void)parsePasvPort(piece);
        (void)parseEpsvPort(piece);
        (void)parsePwdPath(piece);
    }

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        vq::fuzz::broken("no loopback listener");
    std::thread server([&] {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return;
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        sendAll(fd, script[0]);
        for (std::size_t i = 1; i < script.size() && readCommand(fd); ++i)
            sendAll(fd, script[i]);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    });

    CancelToken token;
    const auto client = makeSocketClient(token);
    Limits limits;
    limits.connect = std::chrono::milliseconds(30); // also bounds the wait for the greeting
    limits.reply = std::chrono::milliseconds(25);
    limits.idle = std::chrono::milliseconds(25);
    auto step = [&](auto &&call) {
        try {
            call();
        } catch (const Failure &) {
        }
    };
    step([&] { client->connect("127.0.0.1", ntohs(address.sin_port), limits); });
    step([&] { client->user("name"); });
    step([&] { client->pass("secret"); });
    step([&] { client->cwd("folder"); });
    step([&] { (void)client->pwd(); });
    step([&] { client->type('I'); });
    step([&] { client->remove("vq0002.jpg"); });
    step([&] { client->rename("vq0001.jpg", "vq0002.jpg"); });
    step([&] { client->noop(); });
    step([&] { client->quit(); });
    client->close();
    server.join();
    ::close(listener);
    return 0;
}
