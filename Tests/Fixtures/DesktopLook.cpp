/*
 * Saves the application's palette and font at construction and sets them back at destruction. In
 * between, usePalette and useFontScale change them for the whole application. The static helpers
 * give the fixed font and palettes that tests compare against.
 */
#include "DesktopLook.h"

#include <QApplication>
#include <QStyle>

QFont DesktopLook::usualFont()
{
    return QFont(QStringLiteral("DejaVu Sans"), 10);
}

QPalette DesktopLook::lightPalette()
{
    // Whatever standard palette the current style gives, so it follows the style in use.
    return QApplication::style()->standardPalette();
}

QPalette DesktopLook::darkPalette()
{
    // Starts from a default palette; only the roles set below, in every colour group, are dark.
    QPalette palette;
    const QColor window(0x2b, 0x2b, 0x2e);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xe8, 0xe8, 0xea);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));
    palette.setColor(QPalette::Highlight, QColor(0x3b, 0x82, 0xf6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, QColor(0x48, 0x48, 0x4c));
    palette.setColor(QPalette::Mid, QColor(0x38, 0x38, 0x3c));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    return palette;
}

DesktopLook::DesktopLook()
    : m_previousPalette(QApplication::palette())
    , m_previousFont(QApplication::font())
{
}

DesktopLook::~DesktopLook()
{
    QApplication::setPalette(m_previousPalette);
    QApplication::setFont(m_previousFont);
}

void DesktopLook::usePalette(const QPalette& palette)
{
    QApplication::setPalette(palette);
}

void DesktopLook::useFontScale(qreal scale)
{
    // Scales the usual font, not the current one, so calls don't compound: 1.5 and then 2 gives 20
    // points, not 30.
    QFont font = usualFont();
    font.setPointSizeF(font.pointSizeF() * scale);
    QApplication::setFont(font);
}
