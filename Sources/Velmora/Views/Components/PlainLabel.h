#pragma once

#include "ViewModels/Components/SemanticColor.h"

#include <QFont>
#include <QLabel>

#include <optional>

// A label of the sidebar: plain text always (names from devices are never read as markup), a pixel
// size and weight, and optionally a colour of the semantic palette that follows palette changes.
class PlainLabel : public QLabel {
    Q_OBJECT

public:
    PlainLabel(const QString& text, int pixelSize, QFont::Weight weight = QFont::Normal,
        std::optional<SemanticColor> color = std::nullopt, QWidget* parent = nullptr);

    // Use in place of setText(), which would show the text uncut.
    void setPlainText(const QString& text);
    // The whole text, also while the label shows it cut.
    const QString& fullText() const { return m_fullText; }
    // One line: a longer text is cut with an ellipsis instead of widening the sidebar.
    void setSingleLine(bool singleLine);
    // Where a single line is cut; at its end unless set.
    void setElideMode(Qt::TextElideMode mode);
    void setColor(std::optional<SemanticColor> color);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColor();
    void updateElidedText();

    QString m_fullText;
    std::optional<SemanticColor> m_color;
    bool m_singleLine = false;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};
