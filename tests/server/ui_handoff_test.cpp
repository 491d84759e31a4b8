// The button colour that picture requests hand to the main thread: bounded under a flood, and
// never left yellow once the last request has ended.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "server/server_texts.h"
#include "server/ui_handoff.h"

using namespace vq::server;
using namespace std::chrono_literals;

namespace {

class HandoffTest : public ::testing::Test {
protected:
    // Paints that changed the colour, as the button would see them.
    int changes() const
    {
        int n = 0;
        for (std::size_t i = 0; i < colours.size(); ++i)
            n += i == 0 || colours[i] != colours[i - 1];
        return n;
    }

    QueuePoster poster;
    ManualClock clock;
    std::vector<std::uint32_t> colours;
    ServerUiHandoff ui{poster,
                       UiSinks{[this](std::uint32_t c) { colours.push_back(c); }, [] { return true; }, {}},
                       &clock};
};

TEST_F(HandoffTest, AFloodFlashesTheButtonAtABoundedRate)
{
    // Ten seconds of one picture a millisecond, the main loop running between every step.
    std::size_t posted = 0;
    for (int i = 0; i < 10000; ++i) {
        clock.advance(1ms);
        ui.pictureBegins();
        posted += poster.drain();
        ui.pictureEnds();
        posted += poster.drain();
    }
    const int flashes = 10000 / static_cast<int>(ServerUiHandoff::kFlashGap.count());
    EXPECT_LE(changes(), 2 * flashes + 2);
    EXPECT_LE(posted, static_cast<std::size_t>(2 * flashes + 2));
    EXPECT_GE(changes(), 2) << "requests still show as busy now and then";
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.back(), kColourOn);
}

TEST_F(HandoffTest, TheLastRequestToEndBringsTheButtonBack)
{
    // Threads begin and end pictures while the main loop drains; whatever the interleaving,
    // the colour settles on the listening state.
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (i % 100 == 0)
                    clock.advance(ServerUiHandoff::kFlashGap);
                ui.pictureBegins();
                ui.pictureEnds();
            }
        });
    std::thread finisher([&] {
        for (auto &t : threads)
            t.join();
        done = true;
    });
    while (!done)
        poster.drain();
    finisher.join();
    poster.drain();
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.back(), kColourOn);
}

} // namespace
