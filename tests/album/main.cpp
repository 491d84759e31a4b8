// One QApplication for the album tests: the list views, the clipboard and the image readers.
#include <QApplication>
#include <QLocale>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English)); // sorting must not follow the machine's LANG
    return RUN_ALL_TESTS();
}
