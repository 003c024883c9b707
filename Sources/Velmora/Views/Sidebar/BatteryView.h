#pragma once

#include "ViewModels/Sidebar/BatteryIndicator.h"

#include <QFont>
#include <QWidget>

class PlainLabel;
class SymbolView;

// The battery group of a device row or mode banner: the symbol in its colour and the level.
class BatteryView : public QWidget {
    Q_OBJECT

public:
    BatteryView(const BatteryIndicator& indicator, int pixelSize, QFont::Weight textWeight = QFont::Normal,
        QWidget* parent = nullptr);

    const BatteryIndicator& indicator() const { return m_indicator; }
    // A new level, shown in the same widgets.
    void setIndicator(const BatteryIndicator& indicator);

private:
    BatteryIndicator m_indicator;
    SymbolView* m_symbol = nullptr;
    PlainLabel* m_level = nullptr;
};
