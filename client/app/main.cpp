// Pellard: the desktop client. For now it opens an empty main window; the
// framework's start-up and login join it as they are built.
#include "common/version.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellard"));
    QApplication::setApplicationVersion(QStringLiteral(ZELKOR_VERSION_TEXT));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zelkor客户关系管理系统"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
