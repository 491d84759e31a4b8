// Recently seen clients, on a clock moved by hand; the pass is run by the test.
#include <thread>

#include <gtest/gtest.h>

#include "server/connection_list.h"

using namespace vq::server;
using namespace std::chrono_literals;

namespace {

class ConnectionListTest : public ::testing::Test {
protected:
    // Moves the clock to `at` (from the start) and runs one pass into the display.
    bool passAt(std::chrono::milliseconds at)
    {
        clock.advance(at - elapsed);
        elapsed = at;
        const auto ops = list.expiryPass();
        if (!ops)
            return false;
        for (const auto &op : *ops)
            display.apply(op);
        return true;
    }
    void moveTo(std::chrono::milliseconds at)
    {
        clock.advance(at - elapsed);
        elapsed = at;
    }
    std::vector<std::string> shown() const { return display.pickList; }

    ManualClock clock;
    std::chrono::milliseconds elapsed{0};
    ConnectionList list{clock};
    ConnectionsDisplay display;
};

TEST_F(ConnectionListTest, ExpiresStrictlyAfterThirtySeconds)
{
    list.connected("A");
    passAt(100ms);
    EXPECT_EQ(shown(), std::vector<std::string>{"A"});
    passAt(30000ms);
    EXPECT_EQ(shown(), std::vector<std::string>{"A"});
    passAt(30001ms);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(display.qty, "0");
    EXPECT_TRUE(list.addresses().empty());
}

TEST_F(ConnectionListTest, ABrowserThatKeepsFetchingStaysShown)
{
    for (int s = 0; s <= 60; ++s) {
        moveTo(std::chrono::seconds(s));
        list.connected("A");
        list.disconnected("A");
        passAt(std::chrono::seconds(s) + 500ms);
        ASSERT_EQ(shown(), std::vector<std::string>{"A"}) << "second " << s;
    }
    passAt(90000ms);
    EXPECT_EQ(shown(), std::vector<std::string>{"A"});
    passAt(91000ms);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ConnectionListTest, AnExpiredConnectionIsNotBroughtBackByItsDisconnect)
{
    list.connected("A");
    passAt(31000ms);
    moveTo(40000ms);
    list.disconnected("A");
    passAt(41000ms);
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(list.addresses().empty());
}

TEST_F(ConnectionListTest, OneEntryPerAddressAndTheFirstShownStaysAsText)
{
    list.connected("A");
    list.connected("A");
    passAt(1000ms);
    EXPECT_EQ(list.addresses(), std::vector<std::string>{"A"});
    moveTo(5000ms);
    list.connected("B");
    passAt(6000ms);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(display.qty, "2");
    passAt(31000ms);
    EXPECT_EQ(shown(), std::vector<std::string>{"B"});
    EXPECT_EQ(display.editText, "A");
    EXPECT_EQ(display.qty, "1");
}

TEST_F(ConnectionListTest, EmptyListChangesNothing)
{
    display.clear();
    EXPECT_TRUE(passAt(1000ms));
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(display.qty, "0");
}

// A clock that stops a connection thread inside its change, with the list's lock held.
class GateClock final : public SteadyClock {
public:
    std::chrono::steady_clock::time_point now() const override
    {
        if (armed) {
            armed = false;
            inside = true;
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (!open && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
        }
        return base.now();
    }
    ManualClock base;
    mutable std::atomic<bool> armed{false};
    mutable std::atomic<bool> inside{false};
    std::atomic<bool> open{false};
};

TEST(ConnectionListBusy, PassSkipsWhileAThreadChangesTheListAndCatchesUpLater)
{
    GateClock clock;
    ConnectionList list(clock);
    ConnectionsDisplay display;
    clock.armed = true;
    std::thread client([&] { list.connected("A"); });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!clock.inside && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(clock.inside);
    EXPECT_FALSE(list.expiryPass()) << "the pass must skip, not wait";
    clock.open = true;
    client.join();
    clock.base.advance(1s);
    auto ops = list.expiryPass();
    ASSERT_TRUE(ops);
    for (const auto &op : *ops)
        display.apply(op);
    EXPECT_EQ(display.pickList, std::vector<std::string>{"A"});
}

TEST(ConnectionListStress, ThreadsAndPassesAgreeAtTheEnd)
{
    ManualClock clock;
    ConnectionList list(clock);
    ConnectionsDisplay display;
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            const std::string peer = "10.0.0." + std::to_string(t % 4);
            for (int i = 0; i < 2000; ++i) {
                list.connected(peer);
                list.disconnected(peer);
            }
        });
    for (int pass = 0; pass < 200; ++pass) {
        clock.advance(100ms);
        if (auto ops = list.expiryPass())
            for (const auto &op : *ops)
                display.apply(op);
    }
    for (auto &t : threads)
        t.join();
    auto ops = list.expiryPass();
    ASSERT_TRUE(ops);
    for (const auto &op : *ops)
        display.apply(op);
    std::vector<std::string> listed = list.addresses();
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> pick = display.pickList;
    std::sort(pick.begin(), pick.end());
    EXPECT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed, pick);
    EXPECT_EQ(display.qty, std::to_string(pick.size()));
    clock.advance(31s);
    ops = list.expiryPass();
    ASSERT_TRUE(ops);
    for (const auto &op : *ops)
        display.apply(op);
    EXPECT_TRUE(display.pickList.empty());
}

} // namespace
