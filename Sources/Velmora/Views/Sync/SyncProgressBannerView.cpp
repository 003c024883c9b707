/*
 * Shows one sync pair's progress in a single row. Every widget is built once in the constructor,
 * and refresh() only toggles visibility and sets texts from the SyncProgressPresentation derived
 * from the stored pair. The row has two states: a spinner with a status message while the run is
 * indeterminate, and a bar, byte figures, current file and file count once it is determinate.
 * setPair() is the only way in after construction, and it redraws only when the pair differs.
 */
#include "SyncProgressBannerView.h"

#include "ViewModels/Sync/SyncProgressPresentation.h"
#include "Views/Components/ActivitySpinner.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Components/SymbolView.h"
#include "Views/Components/SemanticPalette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>

namespace {

// Point sizes for the title and for the smaller figures and status text.
constexpr int captionSize = 11;
constexpr int caption2Size = 10;
// The bar's scale: fine enough that a byte-sized step of a large run still moves it.
constexpr int barScale = 1000;

} // namespace

SyncProgressBannerView::SyncProgressBannerView(const SyncPair& pair, QWidget* parent)
    : QWidget(parent)
    , m_pair(pair)
{
    setObjectName(QStringLiteral("syncProgressBanner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->setSpacing(10);
    auto* symbol = new SymbolView(QStringLiteral("arrow.triangle.2.circlepath"), 12, SemanticColor::accent, this);
    layout->addWidget(symbol);
    auto* title = new PlainLabel(QStringLiteral("Syncing:"), captionSize, QFont::Medium, std::nullopt, this);
    title->setObjectName(QStringLiteral("syncBannerTitle"));
    layout->addWidget(title);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("syncBannerBar"));
    m_bar->setRange(0, barScale);
    m_bar->setTextVisible(false);
    m_bar->setFixedSize(barWidth, 8);
    layout->addWidget(m_bar);
    m_bytes = new PlainLabel(QString(), caption2Size, QFont::Normal, SemanticColor::secondary, this);
    m_bytes->setObjectName(QStringLiteral("syncBannerBytes"));
    layout->addWidget(m_bytes);
    m_file = new PlainLabel(QString(), caption2Size, QFont::Normal, SemanticColor::secondary, this);
    m_file->setObjectName(QStringLiteral("syncBannerFile"));
    m_file->setSingleLine(true);
    m_file->setElideMode(Qt::ElideMiddle);
    // The file name takes most of the free width; the rest stays after the figures.
    layout->addWidget(m_file, 3);
    m_files = new PlainLabel(QString(), caption2Size, QFont::Normal, SemanticColor::secondary, this);
    m_files->setObjectName(QStringLiteral("syncBannerFiles"));
    layout->addWidget(m_files);

    m_spinner = new ActivitySpinner(this, 12);
    m_spinner->setObjectName(QStringLiteral("syncBannerSpinner"));
    layout->addWidget(m_spinner);
    m_status = new PlainLabel(QString(), caption2Size, QFont::Normal, SemanticColor::secondary, this);
    m_status->setObjectName(QStringLiteral("syncBannerStatus"));
    layout->addWidget(m_status);
    // The trailing stretch packs every widget to the left, so hiding the bar group or the spinner
    // group does not spread the rest across the strip.
    layout->addStretch(1);
    // Draws the first state before the banner is shown, so it never appears with empty labels.
    refresh();
}

void SyncProgressBannerView::setPair(const SyncPair& pair)
{
    // An equal pair skips both the presentation work and the repaint.
    if (pair == m_pair)
        return;
    m_pair = pair;
    refresh();
}

void SyncProgressBannerView::refresh()
{
    const SyncProgressPresentation shown = SyncProgressPresentation::of(m_pair);
    m_bar->setVisible(shown.isDeterminate);
    // The fraction is scaled and truncated to the bar's range, so 0.4567 gives 456 of 1000.
    m_bar->setValue(int(shown.fraction * barScale));
    m_bytes->setVisible(shown.isDeterminate);
    m_bytes->setPlainText(shown.bytesText);
    m_file->setVisible(shown.isDeterminate && shown.bannerFileText.has_value());
    m_file->setPlainText(shown.bannerFileText.value_or(QString()));
    m_files->setVisible(shown.isDeterminate && shown.filesText.has_value());
    // The count is wrapped as "(n files)"; with no count the label is hidden by the line above, so
    // the bare wrapper is not seen.
    m_files->setPlainText(QStringLiteral("(") + shown.filesText.value_or(QString()) + QStringLiteral(" files)"));
    m_spinner->setVisible(!shown.isDeterminate);
    m_status->setVisible(!shown.isDeterminate);
    m_status->setPlainText(shown.statusLabel);
    // Schedules a repaint so the background from paintEvent() is drawn again with the new content.
    QWidget::update();
}

void SyncProgressBannerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A plain QWidget paints no background of its own, so the strip fills its whole rect with the
    // control background colour resolved from its own palette.
    painter.fillRect(rect(), SemanticPalette::color(SemanticColor::controlBackground, palette()));
}
