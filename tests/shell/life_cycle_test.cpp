// The guard around events and handlers, the last-line save and the real-end bookkeeping, on the
// program's own application object (tests/shell/main.cpp makes it).
#include "shell/life_cycle.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using vq::shell::Application;

// An object whose events throw, as a faulty handler would.
class Throwing : public QObject {
public:
    int delivered = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++delivered;
        throw std::runtime_error("handler failed");
    }
};

class GuardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = dynamic_cast<Application *>(QCoreApplication::instance());
        ASSERT_NE(app, nullptr);
        app->setErrorSinks([this](const QString &t) { logged << t; }, [this](const QString &t) { shown << t; });
    }
    void TearDown() override { app->setErrorSinks({}, {}); }

    Application *app = nullptr;
    QStringList logged;
    QStringList shown;
};

// Catches: an exception leaving a handler ends the loop (and with it the program, unsaved).
TEST_F(GuardFixture, ExceptionInAnEventIsShownLoggedAndTheLoopGoesOn)
{
    Throwing target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QEventLoop loop;
    int after = 0;
    // Runs after both throwing events: the same loop is still running.
    QTimer::singleShot(0, &loop, [&] {
        ++after;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // bound only
    loop.exec();
    EXPECT_EQ(target.delivered, 2);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(logged, (QStringList{QStringLiteral("handler failed"), QStringLiteral("handler failed")}));
    EXPECT_EQ(shown, logged);
}

TEST_F(GuardFixture, TimerHandlerThatThrowsKeepsTicking)
{
    QTimer timer;
    int ticks = 0;
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (++ticks == 3)
            loop.quit();
        throw std::logic_error("tick failed");
    });
    timer.start(1);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // bound only
    loop.exec();
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(logged.size(), 3);
}

// A box that repaints a window whose paint throws again would open boxes without end.
TEST_F(GuardFixture, ErrorWhileAnErrorIsShownIsLoggedButNotShownAgain)
{
    Throwing target;
    app->setErrorSinks([this](const QString &t) { logged << t; },
                       [&](const QString &t) {
                           shown << t;
                           QEvent again(QEvent::User);
                           QCoreApplication::sendEvent(&target, &again);
                       });
    QEvent first(QEvent::User);
    QCoreApplication::sendEvent(&target, &first);
    EXPECT_EQ(target.delivered, 2);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(logged.size(), 2);
}

// A box can only be shown on the main thread; an event loop of another thread logs.
TEST_F(GuardFixture, ExceptionOnAnotherThreadIsLoggedOnly)
{
    QThread worker;
    worker.start();
    Throwing target;
    target.moveToThread(&worker);
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QMetaObject::invokeMethod(&target, [&target] { target.moveToThread(QCoreApplication::instance()->thread()); },
                              Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    EXPECT_EQ(target.delivered, 1);
    EXPECT_EQ(logged, QStringList{QStringLiteral("handler failed")});
    EXPECT_TRUE(shown.isEmpty());
}

TEST(Guarded, ReportsAnyExceptionAsText)
{
    QStringList seen;
    const vq::shell::ErrorSink sink = [&](const QString &t) { seen << t; };
    vq::shell::guarded([] { throw std::runtime_error("x"); }, sink);
    vq::shell::guarded([] { throw 42; }, sink);
    vq::shell::guarded([] {}, sink);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("x"), QStringLiteral("Unknown error")}));
}

TEST(LifeCycle, OnlyTheFirstRealEndBegins)
{
    vq::shell::LifeCycle life;
    EXPECT_FALSE(life.endBegun());
    EXPECT_TRUE(life.beginEnd());
    EXPECT_FALSE(life.beginEnd());
    EXPECT_TRUE(life.endBegun());
    EXPECT_FALSE(life.shutDownDone());
    life.markShutDownDone();
    EXPECT_TRUE(life.shutDownDone());
}

// Catches: a loop that ends some other way (a plain quit, an error) losing the run's settings.
TEST(LastLineSave, RunsOnQuitOnlyWhenTheShutDownDidNot)
{
    vq::shell::LifeCycle life;
    QObject context;
    int saves = 0;
    vq::shell::saveOnQuitWithoutShutDown(*QCoreApplication::instance(), context, life, [&] { ++saves; });
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(saves, 1);
    life.markShutDownDone();
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(saves, 1);
}

} // namespace
