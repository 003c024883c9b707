#pragma once

#include "ViewModels/SemanticColor.h"

#include <QString>
#include <QWidget>

// A symbol drawn as a one-colour glyph of the semantic palette, sharp at any device pixel ratio.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(const QString& symbol, SemanticColor color, int size, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    SemanticColor color() const { return m_color; }
    void setSymbol(const QString& symbol);
    // The frame may be wider than the glyph (a column of rows lines its symbols up).
    void setFrameWidth(int width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    SemanticColor m_color;
    int m_size;
    int m_frameWidth;
};
