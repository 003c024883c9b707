/*
 * Draws one sync pair as a rounded card in the sync menu: names and two icon buttons on top, a
 * progress block, then mode, last sync and status. The constructor builds the widgets once with
 * empty text and calls refresh, which fills every widget from m_row and SyncProgressPresentation.
 * setRow replaces m_row and refreshes only when the pair value differs. The buttons emit the
 * current m_row's pair or id, so they follow later setRow calls.
 */
#include "SyncPairRow.h"

#include "ViewModels/Sync/SyncProgressPresentation.h"
#include "Views/Components/ActivitySpinner.h"
#include "Views/Components/Icons.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Components/SymbolView.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int subheadlineSize = 12;
constexpr int captionSize = 11;
constexpr int caption2Size = 10;
// The bar runs over 0..1000 so a fraction maps to a whole step: a fraction of 0.4567 becomes
// int(456.7), so setValue(456).
constexpr int barScale = 1000;

// Makes the fixed 26 by 22 row button with a 12 by 12 icon; the caller adds it to a layout, which
// reparents it.
QToolButton* iconButton(const QString& symbol, const QString& help, const char* objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(Icons::icon(symbol));
    button->setIconSize(QSize(12, 12));
    button->setToolTip(help);
    button->setFixedSize(26, 22);
    return button;
}

} // namespace

SyncPairRow::SyncPairRow(const SyncMenuModel::Row& row, QWidget* parent)
    : RoundedPanel(parent)
    , m_row(row)
{
    setObjectName(QStringLiteral("syncPairRow"));
    setFill(SemanticColor::controlBackground);
    setRadius(8);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    auto* first = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_title = new PlainLabel(QString(), subheadlineSize, QFont::DemiBold);
    m_title->setObjectName(QStringLiteral("syncPairTitle"));
    m_title->setSingleLine(true);
    names->addWidget(m_title);
    auto* localLine = new QHBoxLayout;
    localLine->setSpacing(4);
    localLine->addWidget(new SymbolView(QStringLiteral("arrow.right"), 9, SemanticColor::secondary));
    m_localFolder = new PlainLabel(QString(), captionSize, QFont::Normal, SemanticColor::secondary);
    m_localFolder->setObjectName(QStringLiteral("syncPairLocalFolder"));
    m_localFolder->setSingleLine(true);
    localLine->addWidget(m_localFolder, 1);
    names->addLayout(localLine);
    first->addLayout(names, 1);
    first->addSpacing(6);

    m_syncNow = iconButton(QStringLiteral("arrow.clockwise"), SyncMenuModel::syncNowHelp, "syncNowButton");
    // The spinner is a child of the button at (7, 5), which centres a 12-pixel spinner in the 26
    // by 22 button; refresh swaps the icon for it while the pair runs.
    m_syncNowSpinner = new ActivitySpinner(m_syncNow, 12);
    m_syncNowSpinner->move(7, 5);
    connect(m_syncNow, &QToolButton::clicked, this, [this] { emit syncNowClicked(m_row.pair); });
    first->addWidget(m_syncNow, 0, Qt::AlignTop);
    m_settings = iconButton(QStringLiteral("gearshape"), SyncMenuModel::settingsHelp, "syncSettingsButton");
    connect(m_settings, &QToolButton::clicked, this, [this] { emit settingsClicked(m_row.pair.id); });
    first->addWidget(m_settings, 0, Qt::AlignTop);
    layout->addLayout(first);

    m_progress = createProgress();
    layout->addWidget(m_progress);

    auto* third = new QHBoxLayout;
    third->setSpacing(12);
    auto* modeLabel = new QHBoxLayout;
    modeLabel->setSpacing(4);
    m_modeSymbol = new SymbolView(QString(), 10, SemanticColor::secondary);
    modeLabel->addWidget(m_modeSymbol);
    m_mode = new PlainLabel(QString(), caption2Size, QFont::Normal, SemanticColor::secondary);
    m_mode->setObjectName(QStringLiteral("syncPairMode"));
    modeLabel->addWidget(m_mode);
    third->addLayout(modeLabel);
    m_lastSync = new PlainLabel(QString(), caption2Size, QFont::Normal, SemanticColor::secondary);
    m_lastSync->setObjectName(QStringLiteral("syncPairLastSync"));
    third->addWidget(m_lastSync);
    third->addStretch(1);
    m_status = new PlainLabel(QString(), caption2Size);
    m_status->setObjectName(QStringLiteral("syncPairStatus"));
    m_status->setSingleLine(true);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With stretch 2 against the stretch of 1 before it, the status takes about two thirds of the
    // row's spare width, right-aligned.
    third->addWidget(m_status, 2);
    layout->addLayout(third);
    // Fills every label from the row given to the constructor; without this the card would stay
    // empty until a setRow with a different pair.
    refresh();
}

QWidget* SyncPairRow::createProgress()
{
    auto* progress = new QWidget;
    progress->setObjectName(QStringLiteral("syncPairProgress"));
    auto* layout = new QVBoxLayout(progress);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);

    // Two alternative blocks: a spinner with a status word while the run's size is unknown, or the
    // bar with stage, bytes and files once it is known; refresh shows exactly one of them.
    m_indeterminate = new QWidget;
    auto* waiting = new QHBoxLayout(m_indeterminate);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(6);
    waiting->addStretch(1);
    waiting->addWidget(new ActivitySpinner(m_indeterminate, 12));
    m_statusLabel = new PlainLabel(QString(), caption2Size, QFont::Normal, SemanticColor::blue);
    m_statusLabel->setObjectName(QStringLiteral("syncPairProgressStatus"));
    waiting->addWidget(m_statusLabel);
    waiting->addStretch(1);
    layout->addWidget(m_indeterminate);

    m_determinate = new QWidget;
    auto* figures = new QVBoxLayout(m_determinate);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(4);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("syncPairBar"));
    m_bar->setRange(0, barScale);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    figures->addWidget(m_bar);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_stage = new PlainLabel(QString(), caption2Size);
    m_stage->setObjectName(QStringLiteral("syncPairStage"));
    m_stage->setSingleLine(true);
    // Middle elision keeps both the start and the end of a long stage text visible.
    m_stage->setElideMode(Qt::ElideMiddle);
    line->addWidget(m_stage, 1);
    m_bytes = new PlainLabel(QString(), caption2Size, QFont::Normal, SemanticColor::secondary);
    m_bytes->setObjectName(QStringLiteral("syncPairBytes"));
    line->addWidget(m_bytes);
    figures->addLayout(line);
    m_files = new PlainLabel(QString(), caption2Size, QFont::Normal, SemanticColor::secondary);
    m_files->setObjectName(QStringLiteral("syncPairFiles"));
    figures->addWidget(m_files);
    layout->addWidget(m_determinate);
    return progress;
}

void SyncPairRow::setRow(const SyncMenuModel::Row& row)
{
    // Only the pair is compared: when it is equal, the other fields of the new row (title, texts,
    // colour) are not applied.
    if (row.pair == m_row.pair)
        return;
    m_row = row;
    refresh();
}

void SyncPairRow::refresh()
{
    m_title->setPlainText(m_row.title);
    m_localFolder->setPlainText(m_row.localFolderName);
    m_syncNow->setEnabled(!m_row.isRunning);
    // An empty icon leaves the button blank under the spinner for the length of the run, while
    // both Sync Now and settings are disabled.
    m_syncNow->setIcon(m_row.isRunning ? QIcon() : Icons::icon(QStringLiteral("arrow.clockwise")));
    m_syncNowSpinner->setVisible(m_row.isRunning);
    m_settings->setEnabled(!m_row.isRunning);

    // The whole progress block shows only during a run, whatever the presentation holds.
    m_progress->setVisible(m_row.isRunning);
    const SyncProgressPresentation shown = SyncProgressPresentation::of(m_row.pair);
    m_indeterminate->setVisible(!shown.isDeterminate);
    m_statusLabel->setPlainText(shown.statusLabel);
    m_determinate->setVisible(shown.isDeterminate);
    m_bar->setValue(int(shown.fraction * barScale));
    m_stage->setPlainText(shown.rowStageText);
    // A stage text that names a file keeps the label's default colour; any other stage text is
    // drawn in the secondary colour.
    m_stage->setColor(shown.fileNamed ? std::nullopt : std::optional(SemanticColor::secondary));
    m_bytes->setPlainText(shown.bytesText);
    m_files->setVisible(shown.filesText.has_value());
    // The count gets " files" appended; with no count the label was hidden just above, so that
    // text is never seen.
    m_files->setPlainText(shown.filesText.value_or(QString()) + QStringLiteral(" files"));

    m_modeSymbol->setSymbolName(m_row.modeSymbol);
    m_mode->setPlainText(m_row.modeText);
    m_lastSync->setVisible(m_row.lastSyncText.has_value());
    m_lastSync->setPlainText(m_row.lastSyncText.value_or(QString()));
    m_status->setPlainText(m_row.statusText);
    m_status->setColor(m_row.statusColor);
}
