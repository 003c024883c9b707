#pragma once

#include <QFont>
#include <QPalette>

// The look of the desktop the application runs on, changed as a desktop changes it while the application
// runs (its palette between light and dark, the size of its font) and put back as it was when the object
// goes.
class DesktopLook {
public:
    // The usual desktop font: the one the pictures and these tests measure against.
    static QFont usualFont();
    // Qt's own light palette, and a dark one as a dark desktop theme gives it.
    static QPalette lightPalette();
    static QPalette darkPalette();

    DesktopLook();
    ~DesktopLook();
    DesktopLook(const DesktopLook&) = delete;
    DesktopLook& operator=(const DesktopLook&) = delete;

    void usePalette(const QPalette& palette);
    // The usual font, its size multiplied by scale (a desktop font of 15 points in place of 10 is 1.5).
    void useFontScale(qreal scale);

private:
    QPalette m_previousPalette;
    QFont m_previousFont;
};
