#include "BuildVersion.h"
#include "VelmoraApp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brantholm"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The About tab and every update comparison read this.
    QApplication::setApplicationVersion(QString::fromLatin1(BuildVersion::text));
    // Matches the installed desktop entry, so the desktop shows its name and icon for the windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));

    auto* app = new VelmoraApp();
    app->launch();
    const int status = QApplication::exec();

    // The application ends here at once: transfers and device work still running on pool threads end
    // with the process, as quitting promises, instead of keeping a process without windows alive until
    // they finish. The settings store was written when quitting began.
    std::fflush(nullptr);
    std::_Exit(status);
}
