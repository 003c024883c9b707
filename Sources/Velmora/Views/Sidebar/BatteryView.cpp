/*
 * Shows a battery indicator as a symbol and a level label side by side. setIndicator updates both
 * widgets in place and does nothing for an indicator equal to the one shown.
 */
#include "BatteryView.h"

#include "Views/Components/PlainLabel.h"
#include "Views/Components/SymbolView.h"

#include <QHBoxLayout>

BatteryView::BatteryView(
    const BatteryIndicator& indicator, int pixelSize, QFont::Weight textWeight, QWidget* parent)
    : QWidget(parent)
    , m_indicator(indicator)
{
    setObjectName(QStringLiteral("batteryView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The symbol is two pixels larger than the text size: 13 for text of 11.
    m_symbol = new SymbolView(indicator.symbol, pixelSize + 2, indicator.color, this);
    m_symbol->setObjectName(QStringLiteral("batterySymbol"));
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_level = new PlainLabel(indicator.text, pixelSize, textWeight, std::nullopt, this);
    m_level->setObjectName(QStringLiteral("batteryLevel"));
    layout->addWidget(m_level, 0, Qt::AlignVCenter);
}

void BatteryView::setIndicator(const BatteryIndicator& indicator)
{
    if (indicator == m_indicator)
        return;
    m_indicator = indicator;
    m_symbol->setSymbolName(indicator.symbol);
    m_symbol->setColor(indicator.color);
    m_level->setPlainText(indicator.text);
}
