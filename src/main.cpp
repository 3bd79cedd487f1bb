#include <QApplication>
#include <QMainWindow>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // --version answers without starting the GUI, so it works with no display.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << "Pennafor² " << PENNAFOR_VERSION << Qt::endl;
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pennafor²"));
    QApplication::setApplicationVersion(QStringLiteral(PENNAFOR_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Pennafor"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pennafor²"));
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
