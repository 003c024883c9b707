/*
 * Shows one app as a row: a symbol, its display name above its bundle identifier, and a hidden
 * "Opening…" busy indicator at the trailing end. Selection redraws the symbol and texts in white
 * over a rounded accent-coloured background, and every row draws a faint divider along its bottom
 * edge. Left presses and double clicks are reported through pressed with the event's timestamp;
 * the listener decides what they mean.
 */
#include "AppRow.h"

#include "Views/Components/Icons.h"
#include "Views/Components/ViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr int symbolSide = 20;
constexpr int dividerInset = 12;
// The folder-blue of an unselected row's symbol.
const QColor symbolBlue(0x1E, 0x88, 0xE5);

QColor whiteAt(qreal opacity)
{
    QColor colour(Qt::white);
    colour.setAlphaF(opacity);
    return colour;
}

void setForeground(QLabel& label, const QColor& colour)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

} // namespace

AppRow::AppRow(const AppInfo& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_symbol(new QLabel(this))
    , m_name(new QLabel(app.displayName, this))
    , m_bundle(new QLabel(app.bundleIdentifier, this))
    , m_opening(new QWidget(this))
    , m_openingText(new QLabel(QStringLiteral("Opening\u2026"), m_opening))
{
    setObjectName(QStringLiteral("appRow"));
    m_symbol->setFixedSize(symbolSide, symbolSide);
    m_name->setObjectName(QStringLiteral("appName"));
    // Plain text, so a name containing markup is shown as typed.
    m_name->setTextFormat(Qt::PlainText);
    QFont medium = m_name->font();
    medium.setWeight(QFont::Medium);
    m_name->setFont(medium);
    m_bundle->setObjectName(QStringLiteral("appBundleIdentifier"));
    m_bundle->setTextFormat(Qt::PlainText);
    m_bundle->setFont(ViewStyle::captionFont(font()));

    auto* spinner = new QProgressBar(m_opening);
    spinner->setRange(0, 0);
    spinner->setFixedSize(40, 8);
    spinner->setTextVisible(false);
    m_openingText->setFont(ViewStyle::captionFont(font()));
    m_opening->setObjectName(QStringLiteral("appOpening"));
    auto* openingLayout = new QHBoxLayout(m_opening);
    openingLayout->setContentsMargins(0, 0, 0, 0);
    openingLayout->setSpacing(6);
    openingLayout->addWidget(spinner);
    openingLayout->addWidget(m_openingText);
    m_opening->hide();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_bundle);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    layout->addWidget(m_symbol);
    layout->addLayout(texts, 1);
    layout->addWidget(m_opening);
    updateColours();
}

void AppRow::setSelected(bool selected)
{
    // Returns early when nothing changes, which spares re-rendering the symbol pixmap and a
    // repaint.
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    updateColours();
    update();
}

void AppRow::setOpening(bool opening)
{
    // Only the indicator's visibility changes; the row's painting does not depend on it.
    m_isOpening = opening;
    m_opening->setVisible(opening);
}

void AppRow::updateColours()
{
    const QPalette& base = palette();
    // The symbol is rendered at the screen's pixel ratio in the colour the selection calls for.
    m_symbol->setPixmap(Icons::pixmap(QStringLiteral("app.fill"), symbolSide, devicePixelRatioF(),
        m_isSelected ? QColor(Qt::white) : symbolBlue));
    setForeground(*m_name, m_isSelected ? QColor(Qt::white) : base.color(QPalette::WindowText));
    // On the accent background the identifier and the opening text stay slightly dimmer than the
    // name, at 85% and 90% white.
    setForeground(*m_bundle, m_isSelected ? whiteAt(0.85) : ViewStyle::secondaryColor(base));
    setForeground(*m_openingText, m_isSelected ? whiteAt(0.9) : ViewStyle::secondaryColor(base));
}

void AppRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The divider below the row, inset on the leading side.
    QColor divider = palette().color(QPalette::WindowText);
    divider.setAlphaF(0.15);
    painter.setPen(divider);
    // A one-pixel line on the bottom row of pixels, from x 12 to the right edge.
    painter.drawLine(dividerInset, height() - 1, width(), height() - 1);
    if (!m_isSelected)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    // The background is inset 4 px at the sides and 2 px at top and bottom with 6 px corners, so
    // the divider on the last pixel line stays visible beneath a selected row.
    background.addRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 6, 6);
    painter.fillPath(background, ViewStyle::accentColor(palette()));
}

void AppRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed(event->timestamp(), false);
    // The press is accepted even when it is not a left press, so it does not reach the parent;
    // only left presses are reported.
    event->accept();
}

void AppRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Widgets get the second press of a double click as this event, in place of a press.
    if (event->button() == Qt::LeftButton)
        emit pressed(event->timestamp(), true);
    event->accept();
}
