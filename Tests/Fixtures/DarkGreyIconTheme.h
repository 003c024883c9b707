#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A desktop icon theme of the kind many desktops install (Adwaita among them), made in a temporary folder
// and in use while the object lives: an icon under each name the application asks the theme for, each
// drawn for light windows in one dark grey, as symbolic icons are. Pictures of several colours may be
// added under other names. The theme and the folders searched for themes are put back as they were at
// the end.
class DarkGreyIconTheme {
public:
    // Adwaita's ink.
    static inline const QColor ink { 0x2e, 0x34, 0x36 };

    DarkGreyIconTheme();
    ~DarkGreyIconTheme();
    DarkGreyIconTheme(const DarkGreyIconTheme&) = delete;
    DarkGreyIconTheme& operator=(const DarkGreyIconTheme&) = delete;

    // A monochrome icon in colour under that name (the theme's name need not end in "-symbolic").
    void addMonochrome(const QString& name, const QColor& colour = ink);
    // A picture of several colours under that name: a blue body with a white and an orange mark.
    void addColoured(const QString& name);
    // The theme has no icon of that name any more.
    void remove(const QString& name);

private:
    QString pathOf(const QString& name) const;
    void write(const QString& name, const QByteArray& svg);
    // Qt keeps what it found in the themes: told the folders again, it looks anew.
    void lookAgain();

    QTemporaryDir m_folder;
    QString m_previousTheme;
    QStringList m_previousSearchPaths;
};
