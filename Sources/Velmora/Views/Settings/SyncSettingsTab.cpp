/*
 * Builds the Sync tab once from two fixed English notes: the introduction in secondary caption
 * text, then an accent info symbol beside the management hint. Nothing changes afterwards, so the
 * tab has no retranslation.
 */
#include "SyncSettingsTab.h"

#include "Views/Components/SymbolView.h"
#include "Views/Components/ViewStyle.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SyncSettingsTab::SyncSettingsTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("syncSettingsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);

    auto* section = new QGroupBox(this);
    auto* column = new QVBoxLayout(section);
    auto* intro = new QLabel(introduction, section);
    intro->setWordWrap(true);
    intro->setFont(ViewStyle::captionFont(intro->font()));
    ViewStyle::setSecondaryForeground(*intro);
    column->addWidget(intro);
    column->addSpacing(4);

    auto* row = new QHBoxLayout();
    row->addWidget(new SymbolView(QStringLiteral("info.circle"), 14, SemanticColor::accent, section), 0,
        Qt::AlignVCenter);
    auto* hint = new QLabel(managementHint, section);
    hint->setWordWrap(true);
    hint->setFont(ViewStyle::captionFont(hint->font()));
    // A stretch of 1 gives the hint all of the row's spare width, so the symbol keeps its own
    // size.
    row->addWidget(hint, 1, Qt::AlignVCenter);
    column->addLayout(row);

    layout->addWidget(section);
    layout->addStretch();
}
