/*
 * Computes the height a window needs from its layout, and gives 0 when the window has no layout.
 */
#include "WindowFit.h"

#include <QLayout>
#include <QWidget>

namespace WindowFit {

int heightFor(QWidget& window, int width)
{
    QLayout* layout = window.layout();
    if (!layout)
        return 0;
    // Activating first brings the layout's size figures up to date before they are read.
    layout->activate();
    const int least = layout->totalMinimumSize().height();
    return layout->hasHeightForWidth() ? std::max(least, layout->totalHeightForWidth(width)) : least;
}

} // namespace WindowFit
