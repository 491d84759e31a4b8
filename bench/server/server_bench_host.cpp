// Serves /vq.jpg from the real layer and handler on 127.0.0.1 until stdin closes or the time is up.
//   vq_server_bench_host PORT WIDTH HEIGHT FPS SECONDS
// FPS 0 freezes the picture (every response the same bytes); otherwise a composer thread
// publishes a new noisy picture FPS times a second, as the live camera would. The noise is drawn
// once for a few pictures that take turns, each stamped with its frame number, so every published
// picture differs while drawing costs the server's cores next to nothing.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "server/picture_request_handler.h"

using namespace vq;

namespace {

imaging::Picture24 noisyPicture(int width, int height, std::uint32_t seed)
{
    imaging::Picture24 p = imaging::Picture24::blank(width, height);
    std::minstd_rand rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            p.row(y)[x] = static_cast<std::uint8_t>((x + y + (rng() & 15)) & 0xFF);
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s PORT WIDTH HEIGHT FPS SECONDS\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const int fps = std::atoi(argv[4]);
    const int seconds = std::atoi(argv[5]);
    if (port <= 0 || port > 65535 || width <= 0 || height <= 0 || fps < 0 || seconds <= 0) {
        std::fprintf(stderr, "bad arguments\n");
        return 2;
    }
    auto folder = server::ProgramFolder::open(".");
    if (!folder) {
        std::fprintf(stderr, "no folder\n");
        return 1;
    }
    server::SnapshotBox<server::ServerSettings> settings;
    settings.set(server::makeServerSettings(false, "", "", true, 90));
    server::SnapshotBox<std::string> page;
    imaging::OutputPictureStore pictures;
    pictures.publish(noisyPicture(width, height, 1));
    server::PictureRequestHandler handler(
        server::RequestEnv{&settings, &page, &*folder, &pictures, nullptr, nullptr, {}});

    auto layer = http::makeMhdServerLayer();
    http::ServerConfig config;
    config.loopbackOnly = true;
    http::Callbacks callbacks;
    callbacks.request = [&](const http::HttpRequest &r) { return handler.handle(r); };
    if (layer->start(static_cast<std::uint16_t>(port), config, callbacks) !=
        http::StartResult::Listening) {
        std::fprintf(stderr, "cannot listen on %d\n", port);
        return 1;
    }
    std::printf("listening %d\n", layer->port());
    std::fflush(stdout);

    std::atomic<bool> running{true};
    std::atomic<long> frames{0};
    std::vector<imaging::Picture24> drawn;
    for (std::uint32_t n = 2; fps > 0 && n < 10; ++n)
        drawn.push_back(noisyPicture(width, height, n));
    std::thread composer([&] {
        if (fps == 0)
            return;
        const auto period = std::chrono::microseconds(1000000 / fps);
        auto next = std::chrono::steady_clock::now();
        for (std::uint32_t n = 0; running; ++n) {
            imaging::Picture24 picture = drawn[n % drawn.size()];
            std::memcpy(picture.row(0), &n, std::min<std::size_t>(sizeof n, picture.bgr.size()));
            pictures.publish(std::move(picture));
            ++frames;
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, static_cast<int>(std::min<long>(left.count(), 200))) > 0) {
            char c;
            if (::read(STDIN_FILENO, &c, 1) <= 0)
                break;
        }
    }
    running = false;
    composer.join();
    layer->stop();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "composer frames per second: %.1f\n", frames / elapsed);
    return 0;
}
