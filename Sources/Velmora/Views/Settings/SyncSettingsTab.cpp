#include "SyncSettingsTab.h"

#include "Views/Icons.h"
#include "Views/TextStyles.h"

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
    TextStyles::caption(intro);
    TextStyles::secondary(intro);
    column->addWidget(intro);
    column->addSpacing(4);

    auto* row = new QHBoxLayout();
    auto* symbol = new QLabel(section);
    symbol->setPixmap(Icons::icon(QStringLiteral("info.circle")).pixmap(14, 14));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* hint = new QLabel(managementHint, section);
    hint->setWordWrap(true);
    TextStyles::caption(hint);
    row->addWidget(hint, 1, Qt::AlignVCenter);
    column->addLayout(row);

    layout->addWidget(section);
    layout->addStretch();
}
