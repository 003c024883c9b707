#pragma once

#include "ViewModels/Components/SemanticColor.h"

#include <QWidget>

#include <optional>

// A container drawn as a rounded rectangle: a fill of a semantic colour at some opacity and, when set,
// an outline. The colours are read from the palette at every paint, so light and dark both work.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal defaultRadius = 6;

    explicit RoundedPanel(QWidget* parent = nullptr);

    void setFill(std::optional<SemanticColor> color, qreal opacity = 1.0);
    void setOutline(std::optional<SemanticColor> color, qreal width = 1.5);
    void setRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SemanticColor> m_fill;
    qreal m_fillOpacity = 1.0;
    std::optional<SemanticColor> m_outline;
    qreal m_outlineWidth = 1.5;
    qreal m_radius = defaultRadius;
};
