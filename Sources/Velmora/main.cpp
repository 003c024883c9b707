#include "VelmoraApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brantholm"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    VelmoraApp app;
    app.openMainWindow();
    return QApplication::exec();
}
