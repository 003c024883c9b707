/*
 * Builds an icon theme in a temporary folder and points Qt at it. The constructor writes an
 * index.theme with one scalable folder and draws a monochrome SVG for every name Icons gives for
 * each known symbol. It then swaps in its own theme name and search paths, and the destructor puts
 * the saved ones back. Later add and remove calls rewrite or delete a single SVG, then re-set the
 * search paths so that Qt looks the icons up again.
 */
#include "DarkGreyIconTheme.h"

#include "Views/Components/Icons.h"

#include <QDir>
#include <QFile>
#include <QIcon>

namespace {

const QString themeName = QStringLiteral("VelmoraDarkGreyTest");
const QString iconFolder = QStringLiteral("scalable/actions");

} // namespace

DarkGreyIconTheme::DarkGreyIconTheme()
    : m_previousTheme(QIcon::themeName())
    , m_previousSearchPaths(QIcon::themeSearchPaths())
{
    // The theme folder is named after the theme and sits inside the temporary folder, which goes
    // away with the object.
    const QDir theme(m_folder.filePath(themeName));
    theme.mkpath(iconFolder);
    QFile index(theme.filePath(QStringLiteral("index.theme")));
    index.open(QIODevice::WriteOnly);
    // One scalable folder of nominal size 16, valid from 8 to 512, so one SVG answers any size
    // asked for in that range.
    index.write("[Icon Theme]\nName=" + themeName.toUtf8()
        + "\nComment=Monochrome icons for light windows\nDirectories=" + iconFolder.toUtf8() + "\n\n["
        + iconFolder.toUtf8() + "]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    index.close();
    // Every name for each symbol gets an icon, so whichever name the application asks the theme
    // for is found.
    for (const QString& symbol : Icons::knownSymbols()) {
        for (const QString& name : Icons::themeNames(symbol))
            addMonochrome(name);
    }
    // The search paths are set before the name, so Qt finds the theme in the temporary folder.
    QIcon::setThemeSearchPaths({ m_folder.path() });
    QIcon::setThemeName(themeName);
}

DarkGreyIconTheme::~DarkGreyIconTheme()
{
    QIcon::setThemeSearchPaths(m_previousSearchPaths);
    QIcon::setThemeName(m_previousTheme);
}

void DarkGreyIconTheme::addMonochrome(const QString& name, const QColor& colour)
{
    // A ring with a bar through it: strokes and an open middle, as a symbol has.
    const QByteArray fill = colour.name().toUtf8();
    // colour.name() gives "#rrggbb"; for ink, 0x2e, 0x34, 0x36 gives "#2e3436" in both fill
    // attributes.
    write(name,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
        "<path fill=\""
            + fill
            + "\" d=\"M8 1a7 7 0 1 0 0 14A7 7 0 0 0 8 1zm0 2a5 5 0 1 1 0 10A5 5 0 0 1 8 3z\"/>"
              "<rect fill=\""
            + fill + "\" x=\"7\" y=\"4\" width=\"2\" height=\"8\"/></svg>");
}

void DarkGreyIconTheme::addColoured(const QString& name)
{
    write(name,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
        "<rect fill=\"#3584e4\" x=\"1\" y=\"2\" width=\"14\" height=\"12\" rx=\"2\"/>"
        "<rect fill=\"#ffffff\" x=\"3\" y=\"4\" width=\"10\" height=\"3\"/>"
        "<rect fill=\"#ff7800\" x=\"3\" y=\"9\" width=\"6\" height=\"3\"/></svg>");
}

void DarkGreyIconTheme::remove(const QString& name)
{
    // Qt would still show a looked-up icon, so the lookup is redone after the file goes.
    QFile::remove(pathOf(name));
    lookAgain();
}

QString DarkGreyIconTheme::pathOf(const QString& name) const
{
    // For example, "go-up" gives <temporary
    // folder>/VelmoraDarkGreyTest/scalable/actions/go-up.svg.
    return QDir(m_folder.filePath(themeName)).filePath(iconFolder + QLatin1Char('/') + name + ".svg");
}

void DarkGreyIconTheme::write(const QString& name, const QByteArray& svg)
{
    QFile file(pathOf(name));
    // Truncate, so a shorter picture fully replaces a longer one under the same name.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(svg);
    file.close();
    lookAgain();
}

void DarkGreyIconTheme::lookAgain()
{
    // The search paths are re-set only while this theme is still current, so a theme already
    // switched away from is left alone.
    if (QIcon::themeName() == themeName)
        QIcon::setThemeSearchPaths({ m_folder.path() });
}
