/*
 * Walks root and every widget under it that belongs to root's window, and checks the ones that are
 * shown. Each table's columns are checked against the widths their cells and headers ask for. Each
 * control (label, button, line edit, combo box, spin box) is checked against the size its content
 * needs and against the geometry of its siblings. neededSize() decides what counts as needed for
 * each kind of control, and describe() names the widgets in the lines that are returned.
 */
#include "LayoutInspection.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace LayoutInspection {

namespace {

bool isControl(const QWidget& widget)
{
    // Only these kinds are checked for cut content and overlaps; containers and all other widgets
    // are not.
    return qobject_cast<const QLabel*>(&widget) || qobject_cast<const QAbstractButton*>(&widget)
        || qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget)
        || qobject_cast<const QAbstractSpinBox*>(&widget);
}

bool isShown(const QWidget& widget)
{
    // Enabled or not, a visible control still shows; an empty size means there is nothing to see.
    return widget.isVisible() && !widget.size().isEmpty();
}

// The size a push button's text and icon take: the style also widens every button with a text to a
// least width, which says nothing of whether its text fits.
int pushButtonContentWidth(const QPushButton& button)
{
    const QStyle* style = button.style();
    int width = button.fontMetrics().horizontalAdvance(button.text());
    if (!button.icon().isNull())
        width += button.iconSize().width() + 4;
    width += 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
    width += 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
    // The size hint caps the result, so a button whose hint is smaller is held only to its hint.
    return std::min(width, button.sizeHint().width());
}

// The size the control's content needs; 0 in a direction it may shrink in without losing anything.
QSize neededSize(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        // A wrapping label may be narrow as long as it grows tall enough, so only its height at
        // its current width is needed.
        if (label->hasHeightForWidth())
            return { 0, label->heightForWidth(label->width()) };
        const QSize hint = label->sizeHint();
        const bool givesUpWidth = label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored;
        return { givesUpWidth ? 0 : hint.width(), hint.height() };
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&widget))
        return { pushButtonContentWidth(*button), button->sizeHint().height() };
    if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget))
        return { 0, widget.sizeHint().height() };
    // Other controls (check boxes, radio and tool buttons, combo boxes) need their whole size
    // hint.
    return widget.sizeHint();
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

void findCutContent(const QWidget& widget, QStringList& found)
{
    const QSize needed = neededSize(widget);
    // Being too small in either direction is enough; the finding gives the actual size first, as
    // in "QLabel 'Name' is cut: 80x20 for 96x20".
    if (needed.width() > widget.width() || needed.height() > widget.height())
        found.append(QStringLiteral("%1 is cut: %2 for %3")
                         .arg(describe(widget), sizeText(widget.size()), sizeText(needed)));
}

void findOverlaps(const QWidget& widget, QStringList& found)
{
    const QWidget* parent = widget.parentWidget();
    if (!parent)
        return;
    // Siblings' geometries share their parent's coordinates, so rectangles that intersect also
    // overlap on screen.
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (!sibling || sibling == &widget || sibling->isWindow() || !isShown(*sibling))
            continue;
        // A pair of controls is told once.
        if (isControl(*sibling) && sibling < &widget)
            continue;
        // Of two overlapping controls, only the one at the lower address reports the pair; a
        // non-control sibling never runs this check itself, so a pair that includes one is
        // reported only once anyway.
        if (widget.geometry().intersects(sibling->geometry()))
            found.append(QStringLiteral("%1 overlaps %2").arg(describe(widget), describe(*sibling)));
    }
}

void findNarrowColumns(const QTableView& table, QStringList& found)
{
    const QHeaderView* header = table.horizontalHeader();
    const QAbstractItemModel* model = table.model();
    if (!header || !model)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        // A stretched column takes whatever room is left, and a hidden one shows nothing, so
        // neither is measured.
        if (header->isSectionHidden(column) || header->sectionResizeMode(column) == QHeaderView::Stretch)
            continue;
        // The cast reaches sizeHintForColumn() through QAbstractItemView, where it is public; a
        // column needs the wider of its cells and its header.
        const int needed = std::max(static_cast<const QAbstractItemView&>(table).sizeHintForColumn(column),
            header->sectionSizeHint(column));
        if (header->sectionSize(column) < needed)
            found.append(QStringLiteral("column '%1' of %2 is cut: %3 wide for %4")
                             .arg(model->headerData(column, Qt::Horizontal).toString(), describe(table))
                             .arg(header->sectionSize(column))
                             .arg(needed));
    }
}

} // namespace

QString describe(const QWidget& widget)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text();
    else if (const auto* box = qobject_cast<const QComboBox*>(&widget))
        text = box->currentText();
    // The name is the most derived class name, then #objectName when one is set, then at most 40
    // characters of text, as in "QPushButton#save 'Save'".
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        name += QLatin1Char('#') + widget.objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" '") + text.left(40) + QLatin1Char('\'');
    return name;
}

QStringList cutOrOverlapping(const QWidget& root)
{
    QStringList found;
    QList<const QWidget*> widgets { &root };
    // findChildren() returns every descendant, not only the direct children.
    for (const QWidget* widget : root.findChildren<const QWidget*>())
        widgets.append(widget);
    for (const QWidget* widget : std::as_const(widgets)) {
        // Another window (a popup, a dialog) is looked at on its own.
        if (widget != &root && widget->window() != root.window())
            continue;
        if (!isShown(*widget))
            continue;
        // Tables are not controls, so their columns are checked before the control test skips
        // them.
        if (const auto* table = qobject_cast<const QTableView*>(widget))
            findNarrowColumns(*table, found);
        if (!isControl(*widget))
            continue;
        findCutContent(*widget, found);
        findOverlaps(*widget, found);
    }
    return found;
}

} // namespace LayoutInspection
