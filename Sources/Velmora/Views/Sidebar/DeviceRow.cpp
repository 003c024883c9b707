/*
 * Builds and refreshes one device row. The constructor derives a DeviceRowModel from the record
 * and lays out the header, then the status banner, then whatever optional parts the model needs.
 * setDevice always passes the new record to the banner, but changes the row's own widgets only
 * when the derived model differs, so a rescan that changes nothing leaves them alone. Optional
 * widgets are made on first need. The battery is deleted when its reading goes, while the storage
 * block, info button and bar are only hidden, which keeps an open popover alive.
 */
#include "DeviceRow.h"

#include "Views/Sidebar/BatteryView.h"
#include "Views/Sidebar/DeviceStatusBanner.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Sidebar/StorageInfoButton.h"
#include "Views/Components/SymbolView.h"
#include "Views/Components/UsageBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

DeviceRow::DeviceRow(DeviceManager& deviceManager, const DeviceInfo& device, QWidget* parent)
    : SidebarItem(parent)
    , m_device(device)
    , m_model(DeviceRowModel::make(device))
{
    setObjectName(QStringLiteral("deviceRow"));
    setCursor(Qt::PointingHandCursor);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(6, 4, 6, 4);
    m_layout->setSpacing(4);
    // createHeader reads m_model, which the initializer list has already filled from the record.
    m_layout->addWidget(createHeader());
    m_banner = new DeviceStatusBanner(deviceManager, device, m_model.isDataAccessible, this);
    connect(m_banner, &DeviceStatusBanner::releaseRequested, this, &DeviceRow::releaseUSBLockRequested);
    m_layout->addWidget(m_banner);
    // These run after the banner is in the layout, so a storage block made now or later is
    // appended below it.
    updateBattery();
    updateStorageBlock();
}

QWidget* DeviceRow::createHeader()
{
    auto* header = new QWidget(this);
    m_headerLayout = new QHBoxLayout(header);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(6);
    m_platformSymbol = new SymbolView(m_model.platformSymbol, 16, SemanticColor::accent, header);
    m_platformSymbol->setObjectName(QStringLiteral("platformSymbol"));
    m_headerLayout->addWidget(m_platformSymbol, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_name = new PlainLabel(m_model.name, 13, QFont::Bold, std::nullopt, header);
    m_name->setObjectName(QStringLiteral("deviceName"));
    m_name->setSingleLine(true);
    titles->addWidget(m_name);
    m_subtitle = new PlainLabel(m_model.subtitle, 10, QFont::Normal, SemanticColor::secondary, header);
    m_subtitle->setObjectName(QStringLiteral("deviceSubtitle"));
    m_subtitle->setSingleLine(true);
    titles->addWidget(m_subtitle);
    m_headerLayout->addLayout(titles, 1);
    return header;
}

void DeviceRow::setDevice(const DeviceInfo& device)
{
    m_device = device;
    const DeviceRowModel model = DeviceRowModel::make(device);
    // The banner reads fields the row's model does not hold (lock state, protocol mode).
    m_banner->setDevice(device, model.isDataAccessible);
    // Equal models leave every row widget, and so its focus, hover and popover state, untouched.
    if (model == m_model)
        return;
    m_model = model;
    m_platformSymbol->setSymbolName(m_model.platformSymbol);
    m_name->setPlainText(m_model.name);
    m_subtitle->setPlainText(m_model.subtitle);
    updateBattery();
    updateStorageBlock();
}

void DeviceRow::updateBattery()
{
    // With no reading the view is deleted rather than hidden; deleting a null pointer does
    // nothing, so a row that never had a battery is covered too.
    if (!m_model.battery) {
        delete m_battery;
        m_battery = nullptr;
        return;
    }
    if (m_battery) {
        m_battery->setIndicator(*m_model.battery);
        return;
    }
    // The view is parented to the header widget (the symbol's parent) and appended after the
    // titles, so it ends the header line.
    m_battery = new BatteryView(*m_model.battery, 10, QFont::Normal, m_platformSymbol->parentWidget());
    m_headerLayout->addWidget(m_battery, 0, Qt::AlignVCenter);
}

void DeviceRow::createStorageBlock()
{
    m_storageBlock = new QWidget(this);
    m_storageBlock->setObjectName(QStringLiteral("deviceStorage"));
    auto* layout = new QVBoxLayout(m_storageBlock);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_storageLine = new QHBoxLayout;
    m_storageLine->setSpacing(3);
    m_storageSummary = new PlainLabel(QString(), 10, QFont::Normal, SemanticColor::secondary, m_storageBlock);
    m_storageSummary->setObjectName(QStringLiteral("storageSummary"));
    m_storageLine->addWidget(m_storageSummary);
    m_storageLine->addStretch(1);
    layout->addLayout(m_storageLine);
    m_layout->addWidget(m_storageBlock);
}

void DeviceRow::updateStorageBlock()
{
    // The block is hidden rather than deleted, so the info button and its popover outlive a record
    // that lacks the figures.
    if (!m_model.storageSummary) {
        if (m_storageBlock)
            m_storageBlock->hide();
        return;
    }
    if (!m_storageBlock)
        createStorageBlock();
    m_storageSummary->setPlainText(*m_model.storageSummary);
    // The button stays while the figures change, so that its popover stays open.
    if (m_model.showsStorageInfoButton && !m_infoButton) {
        m_infoButton = new StorageInfoButton(m_storageBlock);
        // Index 1 puts the button right after the summary text and before the stretch.
        m_storageLine->insertWidget(1, m_infoButton);
    }
    if (m_infoButton)
        m_infoButton->setVisible(m_model.showsStorageInfoButton);
    if (m_model.usage && !m_usageBar) {
        m_usageBar = new UsageBar(m_storageBlock);
        m_usageBar->setObjectName(QStringLiteral("deviceUsageBar"));
        m_usageBar->setFixedHeight(4);
        m_storageBlock->layout()->addWidget(m_usageBar);
    }
    if (m_usageBar) {
        // A bar made for earlier figures stays but is hidden while the model has no usage.
        if (m_model.usage)
            m_usageBar->setRatio(m_model.usage->used / m_model.usage->total);
        m_usageBar->setVisible(m_model.usage.has_value());
    }
    m_storageBlock->show();
}

QList<QAbstractButton*> DeviceRow::buttons() const
{
    QList<QAbstractButton*> result;
    if (QAbstractButton* release = m_banner->releaseButton())
        result.append(release);
    // The info button is listed only while it is actually visible: the block shows only with a
    // summary, and the button only when the model asks for it.
    if (m_infoButton && m_model.storageSummary && m_model.showsStorageInfoButton)
        result.append(m_infoButton);
    return result;
}

void DeviceRow::setSelected(bool selected)
{
    // A repeated call with the same state returns early, so the fill is reset only on a real
    // change.
    if (selected == m_selected)
        return;
    m_selected = selected;
    setFill(selected ? std::optional(SemanticColor::accent) : std::nullopt, 0.18);
}

void DeviceRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release that ends inside the row counts as a click, so pressing and then
    // dragging off the row cancels it; the base handler runs in either case.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    SidebarItem::mouseReleaseEvent(event);
}
