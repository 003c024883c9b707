#pragma once

class QWidget;

// The few text styles the views use, derived from the widget's own font and palette so that they
// follow the desktop's size and theme.
namespace TextStyles {
// Smaller than body text, for notes under a control.
void caption(QWidget* widget);
void subheadline(QWidget* widget);
// A large bold title.
void title2Bold(QWidget* widget, int pointSizeIncrease = 5);
void semibold(QWidget* widget);
// Dimmed text for what is secondary to the content around it.
void secondary(QWidget* widget);
} // namespace TextStyles
