/*
 * Tests UsageBar's fillWidth, which turns an available width, a ratio and a device pixel ratio
 * into the fill's width in logical pixels, and the way the bar paints its fill and track from the
 * palette. The painting tests grab the widget and compare sampled pixels, within a small
 * tolerance, against colours worked out from SemanticPalette.
 */
#include "Views/Components/UsageBar.h"
#include "Views/Components/SemanticPalette.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

struct WidthCase {
    qreal available;
    double ratio;
    qreal devicePixelRatio;
    qreal expected;
};

TEST(UsageBar, FillEndsOnADevicePixel)
{
    const WidthCase cases[] = {
        { 200, 0.5, 1, 100 }, { 201, 0.5, 1, 101 }, // 100.5 rounds to a whole pixel
        { 201, 0.5, 2, 100.5 }, // which is a whole device pixel at twice the density
        { 100, 0.333, 1.5, 50 / 1.5 }, // 49.95 device pixels round to 50
        { 100, 0.0, 2, 0 }, { 100, 1.7, 1, 100 }, // never past the track
        { 100, -0.2, 1, 0 }, // never negative
        { -5, 0.5, 1, 0 }, { 100, 0.5, 0, 50 }, // an unknown ratio counts as 1
    };
    // EXPECT_DOUBLE_EQ allows a few units of rounding, so an expected value computed as 50 / 1.5
    // matches.
    for (const WidthCase& c : cases)
        EXPECT_DOUBLE_EQ(UsageBar::fillWidth(c.available, c.ratio, c.devicePixelRatio), c.expected)
            << c.available << " x " << c.ratio << " at " << c.devicePixelRatio;
}

QPalette darkPalette()
{
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    return palette;
}

// Blends top over an opaque bottom by top's alpha, channel by channel; the result is opaque.
QColor over(const QColor& top, const QColor& bottom)
{
    const double alpha = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * alpha + bottom.redF() * (1 - alpha)),
        float(top.greenF() * alpha + bottom.greenF() * (1 - alpha)),
        float(top.blueF() * alpha + bottom.blueF() * (1 - alpha)));
}

bool near(const QColor& a, const QColor& b)
{
    // A tolerance of 2 per channel absorbs rounding in the painted colours.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2;
}

// The bar painted on its window's background in a light and a dark palette: the fill in the colour of
// its ratio, the rest the toned-down track.
TEST(UsageBar, PaintsFillAndTrackFromThePalette)
{
    for (const QPalette& palette : { QApplication::style()->standardPalette(), darkPalette() }) {
        UsageBar bar;
        bar.setPalette(palette);
        bar.setAutoFillBackground(true);
        bar.resize(200, 5);
        bar.setRatio(0.95);
        bar.setFillColor(SemanticColor::red);
        const QImage image = bar.grab().toImage();

        const QColor background = palette.color(QPalette::Window);
        const QColor fill = SemanticPalette::color(SemanticColor::red, palette);
        // The track is the secondary colour at 0.2 alpha as it shows over the window background.
        const QColor track = over(SemanticPalette::color(SemanticColor::secondary, palette, 0.2), background);
        // A ratio of 0.95 fills 190 of 200 pixels, so x = 20 lies in the fill and x = 195 in the
        // track.
        EXPECT_TRUE(near(image.pixelColor(20, 2), fill)) << image.pixelColor(20, 2).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(195, 2), track)) << image.pixelColor(195, 2).name().toStdString();
        // The red differs from the standard palette's red exactly when the palette is dark.
        EXPECT_NE(SemanticPalette::isDark(palette),
            fill == SemanticPalette::color(SemanticColor::red, QApplication::style()->standardPalette()));
    }
}

TEST(UsageBar, AnEmptyBarIsAllTrack)
{
    UsageBar bar;
    bar.setAutoFillBackground(true);
    bar.resize(100, 5);
    bar.setRatio(0);
    const QImage image = bar.grab().toImage();
    // With ratio 0, a pixel at the bar's start matches one in the middle: no sliver of fill is
    // painted.
    EXPECT_EQ(image.pixelColor(2, 2), image.pixelColor(50, 2));
}

} // namespace
