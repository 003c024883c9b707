/*
 * Renders one transfer job as a row. The constructor builds the symbol, the source and counts
 * texts, the bar, the badge and the cancel button once, and setJob() maps the job through
 * TransferRowPresentation and copies the result into them. The presentation is stored, so an
 * unchanged job costs no widget updates and updateSymbol() can redraw the icon from it. The row
 * keeps only the job's id, which its cancel button sends in cancelRequested.
 */
#include "TransferRowView.h"

#include "Views/Components/Icons.h"
#include "Views/Components/ViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int symbolSide = 20;
constexpr int barWidth = 100;
constexpr int barSteps = 1000;

// The badge colours: semantic constants that read on light and dark backgrounds alike.
QColor toneColour(TransferRowPresentation::BadgeTone tone, const QPalette& palette)
{
    switch (tone) {
    case TransferRowPresentation::BadgeTone::green:
        return QColor(0x2E, 0x9E, 0x44);
    case TransferRowPresentation::BadgeTone::red:
        return QColor(0xD9, 0x30, 0x25);
    case TransferRowPresentation::BadgeTone::orange:
        return QColor(0xE8, 0x80, 0x0C);
    case TransferRowPresentation::BadgeTone::secondary:
        break;
    }
    // The secondary tone, and any value outside the listed cases, falls out of the switch and
    // takes the palette's secondary colour.
    return ViewStyle::secondaryColor(palette);
}

QString badgeStyle(const QColor& colour)
{
    QColor background = colour;
    // The badge's fill is its text colour at 15% opacity; HexArgb keeps that alpha in the style
    // sheet string.
    background.setAlphaF(0.15);
    return QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: 8px; padding: 2px 6px; }")
        .arg(colour.name(QColor::HexArgb), background.name(QColor::HexArgb));
}

} // namespace

TransferRowView::TransferRowView(const TransferJob& job, QWidget* parent)
    : QWidget(parent)
    , m_jobId(job.id)
    , m_symbol(new QLabel(this))
    , m_title(new QLabel(this))
    , m_detail(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_badge(new QLabel(this))
    , m_cancel(new QToolButton(this))
{
    setObjectName(QStringLiteral("transferRow"));
    m_symbol->setObjectName(QStringLiteral("transferSymbol"));
    m_symbol->setFixedSize(symbolSide, symbolSide);

    m_title->setObjectName(QStringLiteral("transferSource"));
    m_title->setTextFormat(Qt::PlainText);
    // A long source stays on one line, cut at the panel's edge.
    m_title->setWordWrap(false);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detail->setObjectName(QStringLiteral("transferCounts"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(ViewStyle::captionFont(font()));
    // Like the title, the counts take whatever width is left instead of widening the row.
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ViewStyle::setSecondaryForeground(*m_detail);

    m_bar->setObjectName(QStringLiteral("transferProgress"));
    m_bar->setFixedWidth(barWidth);
    m_bar->setRange(0, barSteps);
    m_bar->setTextVisible(false);
    m_badge->setObjectName(QStringLiteral("transferBadge"));
    m_badge->setFont(ViewStyle::captionFont(font()));
    m_cancel->setObjectName(QStringLiteral("cancelTransferButton"));
    m_cancel->setAutoRaise(true);
    m_cancel->setIcon(Icons::icon(QStringLiteral("xmark.circle.fill"), SemanticColor::secondary));
    m_cancel->setToolTip(QStringLiteral("Cancel"));
    // The signal carries only the id captured at construction.
    connect(m_cancel, &QToolButton::clicked, this, [this] { emit cancelRequested(m_jobId); });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(m_symbol);
    layout->addLayout(texts, 1);
    layout->addWidget(m_bar);
    layout->addWidget(m_badge);
    layout->addWidget(m_cancel);

    // Draws the first state before the row is shown.
    setJob(job);
}

void TransferRowView::setJob(const TransferJob& job)
{
    const TransferRowPresentation presentation = TransferRowPresentation::of(job);
    // The title is empty only before the first draw, so the constructor's call always applies,
    // even when the new presentation equals the default one.
    if (presentation == m_presentation && !m_title->text().isEmpty())
        return;
    m_presentation = presentation;
    updateSymbol();
    m_title->setText(presentation.title);
    m_title->setToolTip(presentation.title);
    m_detail->setText(presentation.detail);
    m_bar->setVisible(presentation.progress.has_value());
    // Missing progress hides the bar; a present fraction is scaled and truncated, so 0.25 shows as
    // 250 of the 1000 steps.
    m_bar->setValue(int(presentation.progress.value_or(0.0) * barSteps));
    m_badge->setVisible(presentation.badge.has_value());
    m_badge->setText(presentation.badge.value_or(QString()));
    // The style sheet is rebuilt on every change, since the tone may change along with the badge
    // text.
    m_badge->setStyleSheet(badgeStyle(toneColour(presentation.badgeTone, palette())));
    m_cancel->setVisible(presentation.cancellable);
}

void TransferRowView::updateSymbol()
{
    const QColor tint = m_presentation.symbolShowsFailure
        ? toneColour(TransferRowPresentation::BadgeTone::red, palette())
        : ViewStyle::accentColor(palette());
    // The pixmap is rendered at the widget's device pixel ratio so the symbol stays sharp on
    // high-density screens; a failed job gets the red tone, and any other job the accent colour.
    m_symbol->setPixmap(Icons::pixmap(m_presentation.symbolName, symbolSide, devicePixelRatioF(), tint));
}
