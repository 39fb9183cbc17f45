#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velto"));
    QApplication::setOrganizationName(QStringLiteral("Velto"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velto"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
