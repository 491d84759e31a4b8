// Fuzz entry for the picture server's request road: the input is sent as raw bytes to the real
// server layer on loopback, with the real request handler behind it (basic authentication on,
// a program folder holding the page's files). Whatever arrives, the server answers or closes, and
// it still serves a well-formed request afterwards.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "imaging/picture24.h"
#include "platform/http/http_server_layer.h"
#include "server/picture_request_handler.h"

namespace {

using namespace vq;

struct Server {
    server::SnapshotBox<server::ServerSettings> settings{
        server::makeServerSettings(true, "user", "pass", true, 90)};
    server::SnapshotBox<std::string> page{std::string("<html><body>page</body></html>")};
    std::shared_ptr<const server::ProgramFolder> folder;
    imaging::OutputPictureStore pictures;
    std::unique_ptr<server::PictureRequestHandler> handler;
    std::unique_ptr<http::HttpServerLayer> layer = http::makeMhdServerLayer();

    Server()
    {
        const auto root = fuzz::scratchFolder() / "program";
        std::filesystem::create_directories(root / "My Pictures");
        std::ofstream(root / "deVuv.jar", std::ios::binary) << "PK";
        std::ofstream(root / "vq.ini") << "[Options]\r\nFTPPassword=secret\r\n";
        folder = std::make_shared<const server::ProgramFolder>(*server::ProgramFolder::open(root.string()));
        pictures.publish(imaging::Picture24::blank(32, 24));
        server::RequestEnv env;
        env.settings = &settings;
        env.page = &page;
        env.folder = folder.get();
        env.pictures = &pictures;
        env.log = [](const std::string &) {};
        handler = std::make_unique<server::PictureRequestHandler>(std::move(env));
        http::ServerConfig config;
        config.loopbackOnly = true;
        config.idleSeconds = 2;
        http::Callbacks callbacks;
        callbacks.request = [this](const http::HttpRequest &r) { return handler->handle(r); };
        if (layer->start(0, config, std::move(callbacks)) != http::StartResult::Listening)
            fuzz::broken("the server does not start");
    }
    ~Server() { layer->stop(); }

    /// Sends the bytes, half-closes, and reads what comes back within a short bound.
    std::string exchange(const std::uint8_t *data, std::size_t size) const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(layer->port());
        // Closed with a reset, so a long run does not use up the ports in TIME_WAIT.
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            fuzz::broken("the server does not accept");
        std::size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
        std::string answer;
        char buffer[4096];
        for (int rounds = 0; rounds < 256; ++rounds) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return answer;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const Server server;
    static unsigned count = 0;
    const std::string answer = server.exchange(data, size);
    if (answer.find("secret") != std::string::npos)
        fuzz::broken("the settings file was served");
    if (++count % 64 == 0) {
        static const std::string good = "GET /vq.jpg HTTP/1.1\r\nHost: x\r\nAuthorization: Basic dXNlcjpwYXNz\r\n\r\n";
        const std::string reply = server.exchange(reinterpret_cast<const std::uint8_t *>(good.data()), good.size());
        if (reply.rfind("HTTP/1.1 200", 0) != 0)
            fuzz::broken("the server stopped serving");
    }
    return 0;
}
