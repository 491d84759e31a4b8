// The served picture: made once per picture off the other requests' way, swapped in whole.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/http/curl_client.h"
#include "platform/jpeg/jpeg_codec.h"
#include "server/served_picture.h"
#include "server/server_fixture.h"

using namespace vq;
using namespace vq::server;
using namespace vq::testing;
using namespace std::chrono_literals;

namespace {

// The encoder holds the picture of one generation until the test lets it go.
class HeldEncoder {
public:
    http::SharedBytes encode(const imaging::PublishedPicture &picture, int quality)
    {
        if (picture.generation() == held) {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait_for(lock, 60s, [this] { return released; });
        }
        if (picture.generation() == failing)
            return nullptr;
        return picture.jpeg(quality);
    }
    bool waitEntered()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, [this] { return entered; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::uint64_t held = 0;
    std::uint64_t failing = 0;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

int valueOf(const http::SharedBody &body)
{
    jpeg::DecodedImage decoded;
    if (!body || !jpeg::decode({body->bytes->data(), body->bytes->size()}, decoded))
        return -1;
    return decoded.bgr.empty() ? -1 : decoded.bgr[decoded.bgr.size() / 2];
}

class ServedPictureTest : public ::testing::Test {
protected:
    imaging::OutputPictureStore pictures;
    HeldEncoder encoder;
    ServedPicture served{pictures, [this](const imaging::PublishedPicture &p, int q) {
                             return encoder.encode(p, q);
                         }};
};

// Catches: the other requests waiting for the one that makes a new picture, a picture shown
// before it is complete, and the old one kept once the new one is done.
TEST_F(ServedPictureTest, OthersGetTheLastCompletePictureWhileTheNewOneIsMade)
{
    encoder.held = 2;
    EXPECT_EQ(served.get(90), nullptr) << "nothing published yet";
    pictures.publish(uniformPicture(32, 24, 0x20));
    const http::SharedBody first = served.get(90);
    ASSERT_TRUE(first && first->bytes);
    EXPECT_TRUE(first->file.valid());
    EXPECT_EQ(served.get(90), first) << "made again for the same picture";

    pictures.publish(uniformPicture(32, 24, 0xC0));
    auto maker = std::async(std::launch::async, [&] { return served.get(90); });
    ASSERT_TRUE(encoder.waitEntered());
    auto other = std::async(std::launch::async, [&] { return served.get(90); });
    const bool answered = other.wait_for(60s) == std::future_status::ready;
    const std::uint64_t completedMeanwhile = served.completedGeneration();
    encoder.release();
    ASSERT_TRUE(answered) << "a request waited for the picture another one was making";
    EXPECT_EQ(other.get(), first);
    EXPECT_EQ(completedMeanwhile, 1u);

    const http::SharedBody second = maker.get();
    EXPECT_NEAR(valueOf(second), 0xC0, 2);
    EXPECT_EQ(served.get(90), second);
    EXPECT_EQ(served.completedGeneration(), 2u);

    // Another quality is made at once (nothing complete at it to answer with), then kept.
    const http::SharedBody other50 = served.get(50);
    ASSERT_TRUE(other50);
    EXPECT_NE(*other50->bytes, *second->bytes);
    EXPECT_EQ(served.get(50), other50);
}

TEST_F(ServedPictureTest, AFailedPictureLeavesTheLastCompleteOne)
{
    encoder.failing = 2;
    pictures.publish(uniformPicture(16, 16, 0x30));
    const http::SharedBody first = served.get(90);
    ASSERT_TRUE(first);
    pictures.publish(uniformPicture(16, 16, 0x90));
    EXPECT_EQ(served.get(90), first);
    EXPECT_EQ(served.get(60), nullptr) << "nothing complete at that quality";
    pictures.publish(uniformPicture(16, 16, 0xA0));
    EXPECT_NEAR(valueOf(served.get(90)), 0xA0, 2);
}

// Catches: a cut or mixed body, or an answer older than a picture completed before the request
// was sent, while eight viewers fetch over HTTP and the picture changes under them.
TEST(ServedPicture, ViewersGetWholePicturesNeverOlderThanTheLastCompleted)
{
    constexpr int kFrames = 50;  // generation g shows the value 4 * g
    imaging::OutputPictureStore pictures;
    pictures.publish(uniformPicture(64, 48, 4));
    ServedPicture served(pictures);
    auto layer = http::makeMhdServerLayer();
    http::ServerConfig config;
    config.loopbackOnly = true;
    http::Callbacks callbacks;
    callbacks.request = [&](const http::HttpRequest &) {
        http::HttpResponse response;
        response.contentType = "image/jpeg";
        response.body = served.get(90);
        return response;
    };
    ASSERT_EQ(layer->start(0, config, callbacks), http::StartResult::Listening);
    const std::string at = url(layer->port(), "/vq.jpg");
    ASSERT_EQ(CurlClient().get(at).status, 200);

    std::atomic<bool> composed{false};
    std::thread composer([&] {
        for (int g = 2; g <= kFrames; ++g) {
            // Each picture gets served before the next comes, so every reader meets changes.
            for (int i = 0; i < 30000 && served.completedGeneration() < std::uint64_t(g - 1); ++i)
                std::this_thread::sleep_for(1ms);
            pictures.publish(uniformPicture(64, 48, static_cast<std::uint8_t>(4 * g)));
        }
        composed = true;
    });
    std::atomic<int> bad{0}, older{0};
    std::atomic<int> highest{0};
    std::vector<std::thread> viewers;
    for (int t = 0; t < 8; ++t)
        viewers.emplace_back([&] {
            CurlClient client;
            CurlOptions options;
            options.timeoutMs = 30000;
            int previous = 0;
            for (int i = 0; i < 4000 && (i < 20 || !composed); ++i) {
                const int completed = static_cast<int>(served.completedGeneration());
                const CurlReply reply = client.get(at, options);
                jpeg::DecodedImage decoded;
                if (reply.status != 200 ||
                    reply.contentLength != static_cast<double>(reply.body.size()) ||
                    !jpeg::decode({reinterpret_cast<const std::uint8_t *>(reply.body.data()),
                                   reply.body.size()},
                                  decoded) ||
                    decoded.bgr.empty()) {
                    ++bad;
                    continue;
                }
                const auto [lo, hi] = std::minmax_element(decoded.bgr.begin(), decoded.bgr.end());
                if (*hi - *lo > 2)
                    ++bad;
                const int generation = (decoded.bgr[0] + 2) / 4;
                if (generation < completed || generation < previous)
                    ++older;
                previous = generation;
                int seen = highest;
                while (generation > seen && !highest.compare_exchange_weak(seen, generation)) {
                }
            }
        });
    for (std::thread &v : viewers)
        v.join();
    composer.join();
    layer->stop();
    EXPECT_EQ(bad, 0) << "a body was cut, mixed or of the wrong length";
    EXPECT_EQ(older, 0) << "an answer older than a picture completed before it was asked for";
    EXPECT_GE(highest, kFrames - 1) << "the served picture stopped changing";
}

} // namespace
