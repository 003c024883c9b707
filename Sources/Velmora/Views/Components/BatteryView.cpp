/*
 * Lays out a battery symbol and its level text side by side with no margins. The symbol is drawn
 * two pixels larger than the text's pixel size. Symbol, colour and text all come from the
 * indicator, of which the view keeps a copy.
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
    auto* symbol = new SymbolView(indicator.symbol, pixelSize + 2, indicator.color, this);
    symbol->setObjectName(QStringLiteral("batterySymbol"));
    layout->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* level = new PlainLabel(indicator.text, pixelSize, textWeight, std::nullopt, this);
    level->setObjectName(QStringLiteral("batteryLevel"));
    layout->addWidget(level, 0, Qt::AlignVCenter);
}
