#pragma once

#include <QStringList>

class QWidget;

// What a user would see wrong in a window's layout, looked for in every control it shows: a label,
// button or field whose content does not fit in it (its size hint, or its height for its width when it
// wraps, is larger than its geometry), one that lies over a sibling, and a column of a table too
// narrow for the texts it holds. Each finding is a line naming the control and what is wrong.
//
// Names cut on purpose are not faults: a label that gives up its width (a size policy of Ignored, as the
// one-line labels that shorten names with an ellipsis do) is only held to its height, and a table's
// stretched column, the one of names, is not measured.
namespace LayoutInspection {

QStringList cutOrOverlapping(const QWidget& root);

// A widget's name in the findings: its class, object name and text.
QString describe(const QWidget& widget);

} // namespace LayoutInspection
