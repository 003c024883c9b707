#pragma once

#include <QString>
#include <QWidget>

// One symbol image at a fixed side, drawn in a colour of the palette as a monochrome symbol is; it
// follows theme and screen changes because it is drawn anew each time.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    enum class Tint { secondary, accent };

    SymbolView(const QString& symbolName, int side, Tint tint, QWidget* parent = nullptr);

    const QString& symbolName() const { return m_symbolName; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbolName;
    int m_side;
    Tint m_tint;
};
