// The symbols' own pictures: every symbol of the table has one, and the commands that sit side by side
// look different on a desktop without an icon theme. On a desktop whose theme draws its symbols in dark
// grey for light windows, a monochrome symbol takes the colour its control names from the palette,
// light or dark, and follows it; a picture of several colours stays as the theme draws it.

#include "Fixtures/DarkGreyIconTheme.h"
#include "Fixtures/DesktopLook.h"
#include "Views/Components/Icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// The pictures are asked for at 24 by 24 and a device pixel ratio of 1.0, so each image holds 576
// pixels, and the limits below are counted against that number.
constexpr int side = 24;

// Draws the application's bundled picture of a symbol, not the theme's, and converts it to ARGB32,
// so qAlpha on each pixel reads its alpha whatever format the pixmap came in.
QImage bundledImage(const QString& symbolName, QIcon::Mode mode = QIcon::Normal)
{
    return Icons::bundledIcon(symbolName)
        .pixmap(QSize(side, side), 1.0, mode)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// A pixel counts as drawn only when its alpha is above 64 of 255, so the faint edges of
// anti-aliasing do not count.
int drawnPixels(const QImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    return drawn;
}

// Without a desktop theme, whatever the test machine has installed.
class IconsTest : public testing::Test {
protected:
    // Each test sees the bundled pictures only, and TearDown sets the desktop theme back to used
    // for the tests that follow.
    void SetUp() override { Icons::setDesktopThemeUsed(false); }
    void TearDown() override { Icons::setDesktopThemeUsed(true); }
};

TEST_F(IconsTest, EverySymbolOfTheTableHasAPictureOfItsOwn)
{
    const QStringList symbols = Icons::knownSymbols();
    // The loop below would pass on an empty table, so the table must first hold at least 60
    // symbols.
    ASSERT_GE(symbols.size(), 60);
    for (const QString& symbol : symbols) {
        SCOPED_TRACE(symbol.toStdString());
        const QImage image = bundledImage(symbol);
        ASSERT_EQ(image.size(), QSize(side, side));
        const int drawn = drawnPixels(image);
        // More than 24 drawn pixels and fewer than 576 * 3 / 4 = 432: not a near-empty picture,
        // and not a filled square.
        EXPECT_GT(drawn, side) << "something is drawn";
        EXPECT_LT(drawn, side * side * 3 / 4) << "and it is not a blot";
    }
}

TEST_F(IconsTest, CommandsSideBySideCanBeToldApart)
{
    // Each pair is two symbols that appear next to each other, and the two are compared by shape
    // only.
    const std::pair<const char*, const char*> pairs[] = {
        { "chevron.up", "square.and.arrow.up" }, // up a folder, upload
        { "arrow.clockwise", "arrow.triangle.2.circlepath" }, // refresh, sync
        { "eye", "pencil" }, // Quick Look, rename
        { "list.bullet", "square.grid.2x2" }, // list and grid modes
        { "chevron.left", "chevron.right" }, // back and forward
        { "square.and.arrow.up", "square.and.arrow.down" }, // upload, download
        { "arrow.down.circle.fill", "arrow.up.circle.fill" }, // a transfer's direction
        { "arrow.down.circle.fill", "chevron.up" },
        { "folder.badge.plus", "folder" },
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(std::string(first) + " / " + second);
        const QImage a = bundledImage(QString::fromLatin1(first));
        const QImage b = bundledImage(QString::fromLatin1(second));
        int differing = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                differing += (qAlpha(a.pixel(x, y)) > 64) != (qAlpha(b.pixel(x, y)) > 64) ? 1 : 0;
        // More than 24 of the 576 pixels must differ for the two to count as different.
        EXPECT_GT(differing, side);
    }
}

TEST_F(IconsTest, WithoutTheDesktopThemeEverySymbolIsTheApplicationsOwn)
{
    // The same rendering as bundledImage, but for any QIcon, so the two images compare pixel by
    // pixel.
    const auto imageOf = [](const QIcon& icon) {
        return icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    for (const QString& symbol : Icons::knownSymbols())
        EXPECT_TRUE(imageOf(Icons::icon(symbol)) == bundledImage(symbol)) << symbol.toStdString();
    // An unknown name gives the picture of "doc".
    EXPECT_TRUE(imageOf(Icons::icon("no.such.symbol")) == bundledImage("doc"));
}

TEST_F(IconsTest, PicturesAreDrawnInThePalettesTextColours)
{
    const QPalette palette = QGuiApplication::palette();
    // Scans rows from the top and returns the colour of the first fully opaque pixel; a picture
    // with none gives the rgb of a default-constructed QColor.
    const auto colourOf = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    return QColor(image.pixel(x, y)).rgb();
        return QColor().rgb();
    };
    // Normal mode draws in the Active WindowText colour, and Disabled mode in the Disabled one.
    EXPECT_EQ(
        colourOf(bundledImage("folder.fill")), palette.color(QPalette::Active, QPalette::WindowText).rgb());
    EXPECT_EQ(colourOf(bundledImage("folder.fill", QIcon::Disabled)),
        palette.color(QPalette::Disabled, QPalette::WindowText).rgb());
    // A tint asked for replaces the colour.
    const QImage tinted = Icons::pixmap("folder.fill", side, 1.0, QColor(Qt::red)).toImage();
    EXPECT_EQ(colourOf(tinted.convertToFormat(QImage::Format_ARGB32)), QColor(Qt::red).rgb());
}

// The colour of the icon's fully drawn pixels; an invalid colour when it draws none or several.
QColor inkOf(const QImage& image)
{
    // Stays invalid until the first fully opaque pixel sets it.
    QColor ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only fully opaque pixels count, so edge pixels blended toward transparency are not
            // taken for a second colour.
            if (qAlpha(pixel) != 255)
                continue;
            // A second distinct opaque colour makes the result invalid; a picture whose opaque
            // pixels are all one grey returns that grey.
            if (ink.isValid() && ink.rgb() != QColor(pixel).rgb())
                return {};
            ink = QColor(pixel);
        }
    }
    // A picture with no fully opaque pixel returns the still invalid colour.
    return ink;
}

QImage imageOf(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(side, side), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Where the picture draws, whatever its colours.
QImage shapeOf(const QImage& image)
{
    // Each pixel becomes 255 where alpha is above 128 and 0 elsewhere, so two pictures compare
    // equal when they cover the same pixels, however they are coloured.
    QImage shape(image.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            shape.setPixel(x, y, qAlpha(image.pixel(x, y)) > 128 ? 255 : 0);
    return shape;
}

// Each test builds its own theme and look and drops them when it ends, so a palette switch or a
// removed theme icon does not leak into the next test.
class ThemeIconsTest : public testing::Test {
protected:
    DarkGreyIconTheme theme;
    DesktopLook look;
};

TEST_F(ThemeIconsTest, AMonochromeThemeIconTakesTheColourItsControlNamesOnLightAndDarkWindows)
{
    // One row: the palette in use, the semantic colour asked for, the mode it is drawn in, and the
    // palette group and role whose colour the ink must match.
    struct Case {
        const char* desktop;
        QPalette palette;
        SemanticColor color;
        QIcon::Mode mode;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    const QPalette light = DesktopLook::lightPalette();
    QPalette dark = DesktopLook::darkPalette();
    // The disabled rows on the dark palette then expect exactly this grey.
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6a, 0x6a, 0x6e));
    // Primary maps to WindowText, secondary to PlaceholderText and accent to Highlight; Selected
    // mode maps to HighlightedText, and Disabled mode maps to the Disabled WindowText whatever
    // colour was asked for.
    const Case cases[] = {
        { "light", light, SemanticColor::primary, QIcon::Normal, QPalette::Active, QPalette::WindowText },
        { "dark", dark, SemanticColor::primary, QIcon::Normal, QPalette::Active, QPalette::WindowText },
        { "dark", dark, SemanticColor::secondary, QIcon::Normal, QPalette::Active,
            QPalette::PlaceholderText },
        { "dark", dark, SemanticColor::accent, QIcon::Normal, QPalette::Active, QPalette::Highlight },
        { "dark", dark, SemanticColor::primary, QIcon::Active, QPalette::Active, QPalette::WindowText },
        { "dark", dark, SemanticColor::primary, QIcon::Selected, QPalette::Active,
            QPalette::HighlightedText },
        { "dark", dark, SemanticColor::primary, QIcon::Disabled, QPalette::Disabled, QPalette::WindowText },
        { "light", light, SemanticColor::secondary, QIcon::Disabled, QPalette::Disabled,
            QPalette::WindowText },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.desktop) + " " + std::to_string(int(row.color)) + " "
            + std::to_string(int(row.mode)));
        // The palette is applied before the icon is made and drawn.
        look.usePalette(row.palette);
        const QImage drawn = imageOf(Icons::icon("arrow.clockwise", row.color), row.mode);
        EXPECT_EQ(inkOf(drawn).rgb(), row.palette.color(row.group, row.role).rgb());
        // The shape matches the theme's symbolic refresh icon, so the picture is the theme's own,
        // only recoloured.
        EXPECT_EQ(shapeOf(drawn), shapeOf(imageOf(QIcon::fromTheme("view-refresh-symbolic"))))
            << "the theme's picture";
    }
}

TEST_F(ThemeIconsTest, AnOpenIconFollowsTheDesktopFromLightToDark)
{
    look.usePalette(DesktopLook::lightPalette());
    // The icon is made once, under the light palette.
    const QIcon icon = Icons::icon("chevron.up");
    EXPECT_EQ(inkOf(imageOf(icon)).rgb(), DesktopLook::lightPalette().color(QPalette::WindowText).rgb());

    look.usePalette(DesktopLook::darkPalette());
    // The same QIcon is drawn again, not a new one, so this passes only if its colour is looked up
    // when it is painted.
    EXPECT_EQ(inkOf(imageOf(icon)).rgb(), DesktopLook::darkPalette().color(QPalette::WindowText).rgb());
}

TEST_F(ThemeIconsTest, AThemeIconOfOneColourUnderAPlainNameIsMonochromeToo)
{
    // Without its symbolic icon, the theme's plain "view-refresh" stands in: one dark grey as well.
    theme.remove("view-refresh-symbolic");
    // The dark palette's WindowText differs from the theme's grey, so a matching ink shows the
    // picture was recoloured.
    look.usePalette(DesktopLook::darkPalette());
    EXPECT_EQ(inkOf(imageOf(Icons::icon("arrow.clockwise"))).rgb(),
        DesktopLook::darkPalette().color(QPalette::WindowText).rgb());
    // A tint asked for recolours this plain icon as well.
    const QImage tinted = Icons::pixmap("arrow.clockwise", side, 1.0, QColor(Qt::red))
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(inkOf(tinted).rgb(), QColor(Qt::red).rgb());
}

TEST_F(ThemeIconsTest, AColouredThemeIconIsDrawnAsTheThemeDrawsIt)
{
    // With the symbolic folder gone, only the several-coloured "folder" remains to stand in.
    theme.remove("folder-symbolic");
    theme.addColoured("folder");
    look.usePalette(DesktopLook::darkPalette());
    const QImage asTheThemeDrawsIt = imageOf(QIcon::fromTheme("folder"));
    EXPECT_FALSE(inkOf(asTheThemeDrawsIt).isValid()) << "several colours";
    // The semantic colour asked for is ignored: the result equals the theme's own drawing pixel
    // for pixel.
    EXPECT_EQ(imageOf(Icons::icon("folder", SemanticColor::secondary)), asTheThemeDrawsIt);
    EXPECT_EQ(
        Icons::pixmap("folder", side, 1.0, QColor(Qt::red)).toImage().convertToFormat(QImage::Format_ARGB32),
        asTheThemeDrawsIt)
        << "not even a tint paints over it";
}

} // namespace
