/*
 * Keeps the whole text apart from what the label shows. Every change of text, width, line mode or
 * elide mode goes through updateElidedText, which cuts the text to the width only in single-line
 * mode. A chosen semantic colour is written into the palette's WindowText and written again after
 * each palette change.
 */
#include "PlainLabel.h"

#include "Views/Components/SemanticPalette.h"

#include <QEvent>
#include <QFontMetrics>

PlainLabel::PlainLabel(const QString& text, int pixelSize, QFont::Weight weight,
    std::optional<SemanticColor> color, QWidget* parent)
    : QLabel(parent)
    , m_fullText(text)
    , m_color(color)
{
    setTextFormat(Qt::PlainText);
    QFont labelFont = font();
    labelFont.setPixelSize(pixelSize);
    labelFont.setWeight(weight);
    setFont(labelFont);
    setText(text);
    applyColor();
}

void PlainLabel::setPlainText(const QString& text)
{
    m_fullText = text;
    // Only a single-line label can be cut, so only then does the tooltip carry the whole text.
    if (m_singleLine)
        setToolTip(text);
    updateElidedText();
}

void PlainLabel::setSingleLine(bool singleLine)
{
    m_singleLine = singleLine;
    setWordWrap(!singleLine);
    if (singleLine) {
        // A zero minimum and an Ignored horizontal policy let the layout, not the text's width,
        // set the label's width; the text is then cut to fit it.
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
        setToolTip(m_fullText);
    }
    updateElidedText();
}

void PlainLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    updateElidedText();
}

void PlainLabel::setColor(std::optional<SemanticColor> color)
{
    if (color == m_color)
        return;
    m_color = color;
    // Clearing the colour restores a default palette, so that the last semantic colour does not
    // stay in WindowText.
    if (!m_color)
        setPalette(QPalette());
    applyColor();
}

void PlainLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColor();
}

void PlainLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateElidedText();
}

void PlainLabel::applyColor()
{
    if (!m_color)
        return;
    const QColor wanted = SemanticPalette::color(*m_color, palette());
    // This check ends the round trip: setPalette sends a PaletteChange, which brings the label
    // back here.
    if (palette().color(QPalette::WindowText) == wanted)
        return;
    QPalette labelPalette = palette();
    labelPalette.setColor(QPalette::WindowText, wanted);
    setPalette(labelPalette);
}

void PlainLabel::updateElidedText()
{
    // Before layout the width is 0, and the whole text is shown rather than an ellipsis alone.
    const QString shown = m_singleLine && width() > 0
        ? fontMetrics().elidedText(m_fullText, m_elideMode, width())
        : m_fullText;
    if (shown != text())
        setText(shown);
}
