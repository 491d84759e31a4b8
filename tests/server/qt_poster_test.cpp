// Posts from connection threads arrive on the thread that runs the event loop.
#include <QCoreApplication>
#include <QTimer>

#include <thread>

#include <gtest/gtest.h>

#include "server/ui_handoff.h"

using namespace vq::server;

TEST(QtMainThreadPoster, CallsFromOtherThreadsRunInTheLoopThread)
{
    int argc = 1;
    char name[] = "vq_server_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QObject context;
    QtMainThreadPoster poster(&context);
    const std::thread::id mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    int calls = 0;
    std::thread worker([&] {
        poster.post([&] {
            ranOn = std::this_thread::get_id();
            ++calls;
            app.quit();
        });
    });
    worker.join();
    EXPECT_EQ(calls, 0) << "a post must not run inside the posting thread";
    QTimer::singleShot(2000, &app, &QCoreApplication::quit);  // bound the wait
    app.exec();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, mainId);
}
