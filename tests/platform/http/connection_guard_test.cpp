// Deadlines and room near the cap, on times given by the test.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "platform/http/connection_guard.h"

using vq::http::ConnectionGuard;
using namespace std::chrono_literals;

namespace {

class GuardTest : public ::testing::Test {
protected:
    ConnectionGuard::Clock::time_point at(std::chrono::milliseconds t) const { return start + t; }
    bool wasClosed(int fd) const { return std::find(shut.begin(), shut.end(), fd) != shut.end(); }

    ConnectionGuard::Clock::time_point start{std::chrono::hours(1)};
    std::vector<int> shut;
    ConnectionGuard guard{ConnectionGuard::Limits{16, 15s, 10s}, [this](int fd) { shut.push_back(fd); }};
};

TEST_F(GuardTest, TheWaitForARequestHasADeadlineThatBytesDoNotMove)
{
    guard.opened(3, at(0ms));
    guard.closeOverdue(at(15000ms));
    EXPECT_TRUE(shut.empty());
    guard.closeOverdue(at(15001ms));
    EXPECT_EQ(shut, std::vector<int>{3});
    guard.closeOverdue(at(20000ms));
    EXPECT_EQ(shut, std::vector<int>{3}) << "closed once";
}

TEST_F(GuardTest, TheHeaderHasItsOwnDeadlineFromTheRequestLine)
{
    const auto id = guard.opened(3, at(0ms));
    guard.requestLine(id, at(5000ms));
    guard.closeOverdue(at(15000ms));
    EXPECT_TRUE(shut.empty());
    guard.closeOverdue(at(15001ms));
    EXPECT_EQ(shut, std::vector<int>{3});
}

TEST_F(GuardTest, AServedRequestHasNoDeadlineAndItsAnswerStartsANewWait)
{
    const auto id = guard.opened(3, at(0ms));
    guard.requestLine(id, at(100ms));
    guard.requestBegan(id);
    guard.closeOverdue(at(60000ms));
    EXPECT_TRUE(shut.empty());
    guard.requestDone(id, at(60000ms));
    guard.closeOverdue(at(74000ms));
    EXPECT_TRUE(shut.empty()) << "a keep-alive connection waits its full time again";
    guard.closeOverdue(at(75001ms));
    EXPECT_EQ(shut, std::vector<int>{3});
}

TEST_F(GuardTest, NearTheCapTheLongestWaitingMakeRoomAndServedOnesStay)
{
    ASSERT_EQ(guard.roomLimit(), 14u);
    std::vector<ConnectionGuard::Id> ids;
    for (int fd = 0; fd < 14; ++fd)
        ids.push_back(guard.opened(fd, at(std::chrono::milliseconds(fd))));
    EXPECT_TRUE(shut.empty());
    // 0 and 1 are being served; 2 waits longest among the rest.
    guard.requestBegan(ids[0]);
    guard.requestBegan(ids[1]);
    guard.opened(100, at(50ms));
    EXPECT_EQ(shut, std::vector<int>{2});
    guard.opened(101, at(60ms));
    EXPECT_EQ(shut, (std::vector<int>{2, 3}));
    // Gone connections free their places.
    guard.closed(ids[2]);
    guard.closed(ids[3]);
    guard.closed(ids[4]);
    guard.opened(102, at(70ms));
    EXPECT_EQ(shut, (std::vector<int>{2, 3}));
}

TEST_F(GuardTest, WhenEveryoneIsServedNoOneIsPushedOut)
{
    for (int fd = 0; fd < 20; ++fd)
        guard.requestBegan(guard.opened(fd, at(0ms)));
    EXPECT_TRUE(shut.empty());
    EXPECT_EQ(guard.size(), 20u);
}

} // namespace
