// One QApplication for the whole binary: the status bar and the option view need widgets.
#include <QtGlobal>

#include <gtest/gtest.h>

#include "shell/life_cycle.h"

int main(int argc, char **argv)
{
    // gtest_discover_tests runs the binary without ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The program's own application object, so its guard around events is tested too.
    vq::shell::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
