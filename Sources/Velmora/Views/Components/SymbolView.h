#pragma once

#include "ViewModels/Components/SemanticColor.h"

#include <QString>
#include <QWidget>

// One symbol image, drawn in a colour of the semantic palette as a monochrome symbol is; it follows
// theme and screen changes (sharp at every device pixel ratio) because it is drawn anew each time.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbolName, int side, SemanticColor color, QWidget* parent = nullptr);

    const QString& symbolName() const { return m_symbolName; }
    SemanticColor color() const { return m_color; }
    void setSymbolName(const QString& symbolName);
    void setColor(SemanticColor color);
    // The frame may be wider than the symbol (a column of rows lines its symbols up); it stays centred.
    void setFrameWidth(int width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbolName;
    int m_side;
    SemanticColor m_color;
};
