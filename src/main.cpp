#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral(" Varnolt Webcam"));
    QLabel label(QStringLiteral("Varnolt WebCam 1.0"));
    label.show();
    return app.exec();
}
