/*
 * Stacks a symbol, a title and a description between two equal stretches. The symbol name is kept
 * for systemImage(). The texts are read back from the labels rather than stored twice.
 */
#include "CustomEmptyStateView.h"

#include "Views/Components/SymbolView.h"
#include "Views/Components/ViewStyle.h"

#include <QLabel>
#include <QVBoxLayout>

CustomEmptyStateView::CustomEmptyStateView(
    const QString& title, const QString& systemImage, const QString& description, QWidget* parent)
    : QWidget(parent)
    , m_systemImage(systemImage)
    , m_title(new QLabel(title, this))
    , m_description(new QLabel(description, this))
{
    setObjectName(QStringLiteral("customEmptyState"));

    // The symbol is symbolSide (48) pixels in the secondary colour.
    auto* symbol = new SymbolView(systemImage, symbolSide, SemanticColor::secondary, this);
    symbol->setObjectName(QStringLiteral("emptyStateSymbol"));

    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    // Plain text keeps any markup in a caller's text from being rendered.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ViewStyle::title2Font(font()));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);

    m_description->setObjectName(QStringLiteral("emptyStateDescription"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignHCenter);
    m_description->setWordWrap(true);
    ViewStyle::setSecondaryForeground(*m_description);

    // Stretches above and below keep the block centred in an area of any height; the standard margins
    // keep wrapped text off the edges.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addStretch(1);
}

QString CustomEmptyStateView::title() const
{
    // Reads the label's current text, so it reflects any later change made to the label.
    return m_title->text();
}

QString CustomEmptyStateView::description() const
{
    return m_description->text();
}
