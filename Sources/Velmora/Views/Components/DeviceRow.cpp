/*
 * Builds one device's row from a DeviceRowModel made once from the device at construction. The row
 * holds a header (symbol, name, subtitle, optional battery), the status banner, and a storage
 * block only when the model has a storage summary. The banner's release request is passed on as
 * the row's own signal. A left-button release inside the row emits clicked.
 */
#include "DeviceRow.h"

#include "Views/Components/BatteryView.h"
#include "Views/Components/DeviceStatusBanner.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Components/StorageInfoButton.h"
#include "Views/Components/SymbolView.h"
#include "Views/Components/UsageBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

DeviceRow::DeviceRow(DeviceManager& deviceManager, const DeviceInfo& device, QWidget* parent)
    : RoundedPanel(parent)
    , m_device(device)
    , m_model(DeviceRowModel::make(device))
{
    setObjectName(QStringLiteral("deviceRow"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(createHeader());
    // The banner gets the model's data-accessibility flag as it stood at construction.
    m_banner = new DeviceStatusBanner(deviceManager, device, m_model.isDataAccessible, this);
    // Signal-to-signal connection: the row re-emits the banner's request without handling it.
    connect(m_banner, &DeviceStatusBanner::releaseRequested, this, &DeviceRow::releaseUSBLockRequested);
    layout->addWidget(m_banner);
    if (m_model.storageSummary)
        layout->addWidget(createStorageBlock());
}

QWidget* DeviceRow::createHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* symbol = new SymbolView(m_model.platformSymbol, 16, SemanticColor::accent, header);
    symbol->setObjectName(QStringLiteral("platformSymbol"));
    layout->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = new PlainLabel(m_model.name, 13, QFont::Bold, std::nullopt, header);
    name->setObjectName(QStringLiteral("deviceName"));
    name->setSingleLine(true);
    titles->addWidget(name);
    auto* subtitle = new PlainLabel(m_model.subtitle, 10, QFont::Normal, SemanticColor::secondary, header);
    subtitle->setObjectName(QStringLiteral("deviceSubtitle"));
    subtitle->setSingleLine(true);
    titles->addWidget(subtitle);
    // Stretch 1 on the titles pushes the battery view to the right edge.
    layout->addLayout(titles, 1);

    if (m_model.battery)
        layout->addWidget(new BatteryView(*m_model.battery, 10, QFont::Normal, header), 0, Qt::AlignVCenter);
    return header;
}

QWidget* DeviceRow::createStorageBlock()
{
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("deviceStorage"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* line = new QHBoxLayout;
    line->setSpacing(3);
    auto* summary
        = new PlainLabel(*m_model.storageSummary, 10, QFont::Normal, SemanticColor::secondary, block);
    summary->setObjectName(QStringLiteral("storageSummary"));
    line->addWidget(summary);
    // The info button and the bar each appear only when the model asks for them; the trailing
    // stretch keeps the summary and button on the left.
    if (m_model.showsStorageInfoButton)
        line->addWidget(new StorageInfoButton(block));
    line->addStretch(1);
    layout->addLayout(line);
    if (m_model.usage) {
        auto* bar = new UsageBar(block);
        bar->setObjectName(QStringLiteral("deviceUsageBar"));
        bar->setFixedHeight(4);
        bar->setRatio(m_model.usage->used / m_model.usage->total);
        layout->addWidget(bar);
    }
    return block;
}

void DeviceRow::setSelected(bool selected)
{
    m_selected = selected;
    // Selection tints the panel with the accent at 0.18; deselecting passes no colour at all.
    setFill(selected ? std::optional(SemanticColor::accent) : std::nullopt, 0.18);
}

void DeviceRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the row, so pressing and then dragging off it cancels the
    // click; the base handler runs either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    RoundedPanel::mouseReleaseEvent(event);
}
