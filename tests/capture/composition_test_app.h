#pragma once
// Captions and the idle picture draw text, which needs a QGuiApplication; this binary has no
// main() of its own, so the first test that draws makes one, and the end of the run ends it.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace vq::capture::testing {

class GuiApplicationEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { delete app; }
    QGuiApplication *app = nullptr;
};

inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vq_capture_tests";
    static char *argv[] = {name, nullptr};
    auto *environment = new GuiApplicationEnvironment; // owned by GoogleTest
    environment->app = new QGuiApplication(argc, argv);
    ::testing::AddGlobalTestEnvironment(environment);
}

} // namespace vq::capture::testing
