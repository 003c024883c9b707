// Renders every registered picture of the views into PNG files, offscreen, fed by the simulated
// devices:
//
//     VelmoraPictures <output folder> [--group <group name> ...] [part of a picture name ...]
//     VelmoraPictures --list-groups
//
// With groups, only the pictures of those groups are taken; with name parts, only the pictures whose
// names contain one of them. The exit status is 1 when a picture could not be made complete or written,
// or left a window behind it, and 2 when a group named is not there. --list-groups prints the name of
// every group, one a line.

#include "PictureRegistry.h"
#include "PictureStudio.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/DesktopLook.h"
#include "Fixtures/OffscreenScreen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool isWanted(const QString& name, const QStringList& parts)
{
    if (parts.isEmpty())
        return true;
    return std::any_of(
        parts.cbegin(), parts.cend(), [&](const QString& part) { return name.contains(part); });
}

// The windows made since `before` that are still there once everything asked to go has gone.
QWidgetList windowsLeftSince(const QWidgetList& before)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidgetList left = QApplication::topLevelWidgets();
    left.removeIf([&before](QWidget* window) { return before.contains(window); });
    return left;
}

// Shows the scene's widget at the picture's size, waits until it is complete, and writes its picture.
// Everything the picture made is gone at its end.
bool take(const Picture& picture, PictureStudio& studio, const QPalette& lightPalette, const QDir& folder)
{
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();
    DesktopLook look;
    look.usePalette(picture.theme == Picture::Theme::dark ? DesktopLook::darkPalette() : lightPalette);
    look.useFontScale(picture.fontScale);
    PictureScene scene = picture.make(studio);
    std::unique_ptr<QWidget> ownedWidget(scene.owner ? nullptr : scene.widget);
    QWidget* widget = scene.widget;

    widget->resize(picture.size);
    widget->show();
    bool complete = QTest::qWaitForWindowExposed(widget);
    if (complete && scene.isReady)
        complete = QTest::qWaitFor(scene.isReady, 20000);
    // Layouts and repaints that the last change queued.
    QCoreApplication::processEvents();

    const QString path = folder.filePath(picture.name + QStringLiteral(".png"));
    const bool written = widget->grab().save(path, "PNG");
    if (!complete)
        std::fprintf(
            stderr, "%s: not complete after 20 seconds; written as it was\n", qPrintable(picture.name));
    if (!written)
        std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(picture.name), qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));

    widget->hide();
    ownedWidget.reset();
    // The readiness check may hold the owner too.
    scene = PictureScene {};
    waitForBackgroundWork();
    studio.reset();
    const QWidgetList left = windowsLeftSince(windowsBefore);
    for (const QWidget* window : left)
        std::fprintf(stderr, "%s: a %s is left after the picture\n", qPrintable(picture.name),
            window->metaObject()->className());
    return complete && written && left.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list-groups") == 0) {
        for (const PictureGroup* group : PictureGroup::all())
            std::printf("%s\n", qPrintable(group->name()));
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's own screen (800 by 800) is smaller than a main window: the windows would be
    // fitted to it. A screen with room shows each view at its picture's size.
    QTemporaryDir screenFolder;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screenFolder.isValid()) {
        if (const std::optional<QByteArray> roomy
            = OffscreenScreen::platform(screenFolder.path(), { 2560, 1600 }))
            qputenv("QT_QPA_PLATFORM", *roomy);
    }
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brantholm"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: VelmoraPictures <output folder> [part of a picture name ...]\n");
        return 2;
    }
    const QDir folder(arguments.takeFirst());
    QStringList groups;
    for (qsizetype at = arguments.indexOf(QStringLiteral("--group")); at >= 0;
         at = arguments.indexOf(QStringLiteral("--group"))) {
        if (at + 1 >= arguments.size()) {
            std::fprintf(stderr, "--group needs the name of a group\n");
            return 2;
        }
        groups.append(arguments.at(at + 1));
        arguments.remove(at, 2);
    }
    const std::vector<const PictureGroup*> registered = PictureGroup::all();
    for (const QString& name : groups) {
        if (std::none_of(registered.cbegin(), registered.cend(),
                [&](const PictureGroup* group) { return group->name() == name; })) {
            std::fprintf(stderr, "there is no group of pictures named %s\n", qPrintable(name));
            return 2;
        }
    }
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(folder.path()));
        return 1;
    }

    // The same look on every machine: Qt's own style and palette and one font, whatever the desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette lightPalette = DesktopLook::lightPalette();
    QApplication::setFont(DesktopLook::usualFont());
    // The offscreen platform has no icon theme and does not look where themes are installed; Adwaita is
    // the one the dependencies install.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths()
        + QStandardPaths::locateAll(
            QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory));
    QIcon::setThemeName(QStringLiteral("Adwaita"));

    // The shared language manager reads the user's settings store: point the store at a temporary one,
    // so that choosing a language for a picture leaves the user's choice alone.
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    // And the user's state folder, where sync runs keep the records of what they leave behind.
    QTemporaryDir stateFolder;
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder.path()));

    bool allTaken = true;
    {
        PictureStudio studio;
        studio.reset();
        for (const PictureGroup* group : registered) {
            if (!groups.isEmpty() && !groups.contains(group->name()))
                continue;
            for (const Picture& picture : group->pictures()) {
                if (isWanted(picture.name, arguments))
                    allTaken &= take(picture, studio, lightPalette, folder);
            }
        }
    }
    return allTaken ? 0 : 1;
}
