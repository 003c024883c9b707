/*
 * Implements a tool button with an info icon that opens and closes a popup explaining the
 * free-space figure. A press while no popup is visible builds a new frame that deletes itself when
 * closed. m_popover is a QPointer, so it reads null once that frame is gone, and a press while the
 * popup is visible closes it. The icon is redrawn in the secondary colour whenever the palette
 * changes.
 */
#include "StorageInfoButton.h"

#include "Views/Components/Icons.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Components/SemanticPalette.h"

#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>

StorageInfoButton::StorageInfoButton(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("storageInfoButton"));
    setAutoRaise(true);
    setIconSize(QSize(11, 11));
    updateIcon();
    setToolTip(explanation);
    connect(this, &QToolButton::clicked, this, &StorageInfoButton::togglePopover);
}

void StorageInfoButton::updateIcon()
{
    // The pixmap is rendered for the current device pixel ratio and palette colour, so it must be
    // rebuilt when either changes.
    setIcon(QIcon(Icons::pixmap(QStringLiteral("info.circle"), 11, devicePixelRatioF(),
        SemanticPalette::color(SemanticColor::secondary, palette()))));
}

void StorageInfoButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // The base class runs first, so palette() already returns the new colours when the icon is
    // rebuilt.
    if (event->type() == QEvent::PaletteChange)
        updateIcon();
}

bool StorageInfoButton::isPopoverShown() const
{
    return m_popover && m_popover->isVisible();
}

void StorageInfoButton::togglePopover()
{
    if (isPopoverShown()) {
        m_popover->close();
        return;
    }
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("storageInfoPopover"));
    // The frame is deleted on any close, whether by a second press or when the popup is dismissed
    // by a click outside it.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* text = new PlainLabel(explanation, 11, QFont::Normal, SemanticColor::secondary, popover);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text->setFixedWidth(220);
    text->setMinimumHeight(90);
    layout->addWidget(text);
    popover->adjustSize();
    // Beside the button, on its trailing side.
    popover->move(mapToGlobal(QPoint(width(), height() / 2 - popover->height() / 2)));
    popover->show();
    m_popover = popover;
}
