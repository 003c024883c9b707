/*
 * Measures each icon by having its window draw the control twice, once as it is and once with a
 * transparent icon of the same size swapped in, and then comparing the two images pixel by pixel.
 * measureIcons walks root and its children in root's window. It picks out buttons, the current
 * entry of combo boxes and each tab of a tab bar, and hands each to measure() with a swap function
 * that puts the given icon in place and returns the one it replaced. faintIcons keeps the results
 * that fall below a threshold.
 */
#include "IconContrast.h"

#include "Fixtures/LayoutInspection.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace IconContrast {

namespace {

double channelLuminance(int value)
{
    const double channel = value / 255.0;
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    // The weighted sum of the linearised channels, in which green weighs most and blue least:
    // white gives 1 and black gives 0.
    return 0.2126 * channelLuminance(colour.red()) + 0.7152 * channelLuminance(colour.green())
        + 0.0722 * channelLuminance(colour.blue());
}

// The pixels of that part of the widget as its window draws them, over whatever lies behind it.
QImage drawn(QWidget& widget, const QRect& area)
{
    QWidget* window = widget.window();
    // grab() takes window coordinates, so the area's top-left is mapped from the widget;
    // converting to ARGB32 gives both drawings the same pixel format.
    const QRect inWindow(widget.mapTo(window, area.topLeft()), area.size());
    return window->grab(inWindow).toImage().convertToFormat(QImage::Format_ARGB32);
}

double contrastOfChange(const QImage& with, const QImage& without)
{
    // Below this the two drawings differ only by rounding.
    constexpr int noticeable = 6;
    std::vector<double> contrasts;
    // Only the part that both images cover is compared, and a pixel counts as changed when any
    // single channel differs by more than noticeable.
    for (int y = 0; y < std::min(with.height(), without.height()); ++y) {
        for (int x = 0; x < std::min(with.width(), without.width()); ++x) {
            const QRgb a = with.pixel(x, y);
            const QRgb b = without.pixel(x, y);
            const int difference = std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)) });
            if (difference > noticeable)
                contrasts.push_back(ratio(QColor(a), QColor(b)));
        }
    }
    // An icon of a few stray pixels shows nothing a user could read.
    if (contrasts.size() < 4)
        return 1.0;
    // This is the 90th percentile by rank: with 20 changed pixels the index is 20*9/10 = 18, so
    // two contrasts lie above it and the low contrasts of soft edges do not pull it down;
    // nth_element sorts only as far as that element.
    const auto percentile = contrasts.begin() + std::ptrdiff_t(contrasts.size() * 9 / 10);
    std::nth_element(contrasts.begin(), percentile, contrasts.end());
    return *percentile;
}

QIcon blankIcon(const QSize& size, qreal devicePixelRatio)
{
    // The pixmap is made in device pixels and then given the ratio, so its logical size matches
    // iconSize: 16x16 at a ratio of 2 becomes 32x32 pixels.
    QPixmap blank(size * devicePixelRatio);
    blank.setDevicePixelRatio(devicePixelRatio);
    // It is transparent, so the blanked drawing shows whatever lies behind the icon.
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

// The contrast of the icon in that area of the widget: drawn as it is, then with the icon blanked by
// swap (which puts back what it took when given the icon it returned).
double measure(
    QWidget& widget, const QRect& area, const QSize& iconSize, const std::function<QIcon(const QIcon&)>& swap)
{
    // The order matters: first grab, then swap, then grab again, then swap back with the icon the
    // first swap returned, which leaves the control as it was.
    const QImage with = drawn(widget, area);
    const QIcon own = swap(blankIcon(iconSize, widget.devicePixelRatioF()));
    const QImage without = drawn(widget, area);
    swap(own);
    return contrastOfChange(with, without);
}

bool isShownAndEnabled(const QWidget& widget)
{
    // A control of empty size draws nothing that could be compared.
    return widget.isVisible() && widget.isEnabled() && !widget.size().isEmpty();
}

} // namespace

double ratio(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // The 0.05 added to both values keeps the ratio finite for black: black on white gives (1 +
    // 0.05) / (0 + 0.05) = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QList<Measured> measureIcons(QWidget& root)
{
    QList<Measured> measured;
    QList<QWidget*> widgets { &root };
    widgets.append(root.findChildren<QWidget*>());
    for (QWidget* widget : std::as_const(widgets)) {
        // Controls of other windows (popups, dialogs) are left out, as are hidden, disabled or
        // empty ones.
        if (widget->window() != root.window() || !isShownAndEnabled(*widget))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->icon().isNull())
                continue;
            auto* toolButton = qobject_cast<QToolButton*>(button);
            // A tool button with a default action shows the action's icon, so the swap goes
            // through the action when there is one and through the button otherwise.
            QAction* action = toolButton ? toolButton->defaultAction() : nullptr;
            const double contrast
                = measure(*button, button->rect(), button->iconSize(), [&](const QIcon& icon) {
                      const QIcon own = action ? action->icon() : button->icon();
                      if (action)
                          action->setIcon(icon);
                      else
                          button->setIcon(icon);
                      return own;
                  });
            measured.append({ LayoutInspection::describe(*button), contrast });
        } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
            // The closed box draws only its current entry; -1 means the box has no current entry
            // at all.
            const int current = box->currentIndex();
            if (current < 0 || box->itemIcon(current).isNull())
                continue;
            const double contrast = measure(*box, box->rect(), box->iconSize(), [&](const QIcon& icon) {
                const QIcon own = box->itemIcon(current);
                box->setItemIcon(current, icon);
                return own;
            });
            measured.append({ LayoutInspection::describe(*box), contrast });
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                // Each tab is measured within its own rectangle, so the icons of the other tabs do
                // not count.
                if (tabs->tabIcon(tab).isNull() || !tabs->isTabEnabled(tab) || !tabs->isTabVisible(tab))
                    continue;
                const double contrast
                    = measure(*tabs, tabs->tabRect(tab), tabs->iconSize(), [&](const QIcon& icon) {
                          const QIcon own = tabs->tabIcon(tab);
                          tabs->setTabIcon(tab, icon);
                          return own;
                      });
                // A tab is named by its text and its bar, since describe() can name only widgets.
                measured.append({ QStringLiteral("tab '%1' of %2")
                                      .arg(tabs->tabText(tab), LayoutInspection::describe(*tabs)),
                    contrast });
            }
        }
    }
    return measured;
}

QStringList faintIcons(QWidget& root, double least)
{
    QStringList faint;
    for (const Measured& icon : measureIcons(root)) {
        // The contrast is written with two decimals, so 2.346 becomes "2.35".
        if (icon.contrast < least)
            faint.append(QStringLiteral("%1: %2").arg(icon.control).arg(icon.contrast, 0, 'f', 2));
    }
    return faint;
}

} // namespace IconContrast
