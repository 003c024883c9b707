#pragma once

#include "ViewModels/Components/SemanticColor.h"

#include <QWidget>

// How full a storage is, as a thin bar: a rounded track in the secondary colour and, from its leading
// edge, a rounded fill whose width is the track's times the ratio. Painted from the palette at every
// paint, and with the fill's edge on a device pixel, so it stays sharp at every pixel ratio.
class UsageBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int defaultHeight = 5;
    static constexpr qreal cornerRadius = 3;
    static constexpr qreal trackOpacity = 0.2;

    explicit UsageBar(QWidget* parent = nullptr);

    // Clamped to 0...1.
    void setRatio(double ratio);
    double ratio() const { return m_ratio; }
    void setFillColor(SemanticColor color);
    SemanticColor fillColor() const { return m_fillColor; }

    // The fill's width in device-independent pixels, rounded to whole device pixels, never negative.
    static qreal fillWidth(qreal availableWidth, double ratio, qreal devicePixelRatio);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_ratio = 0;
    SemanticColor m_fillColor = SemanticColor::accent;
};
