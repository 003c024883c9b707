/*
 * Lists the device manager's devices in a list widget and keeps the list's current row in step
 * with the shared ContentSelection. showDevices rebuilds the rows from a copy of the devices and
 * switches to an empty-state view when there are none; showSelection marks the selected device's
 * row. Both block the list's signals so that rebuilding does not feed back into chooseRow, so only
 * a row the user makes current chooses a device. retranslate recreates the empty-state view
 * whenever the language changes.
 */
#include "SimpleDeviceList.h"

#include "Services/DeviceManager.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/ContentSelection.h"
#include "Views/Components/CustomEmptyStateView.h"
#include "Views/Components/Icons.h"
#include "Views/DetailPlaceholderView.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QStackedLayout>

SimpleDeviceList::SimpleDeviceList(DeviceManager& deviceManager, ContentSelection& selection, QWidget* parent)
    : QWidget(parent)
    , m_deviceManager(deviceManager)
    , m_selection(selection)
    , m_stack(new QStackedLayout(this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("deviceList"));
    m_list->setObjectName(QStringLiteral("deviceRows"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(24, 24));
    m_list->setSpacing(2);
    m_stack->addWidget(m_list);
    // retranslate runs before showDevices so that m_emptyState exists when showDevices picks the
    // stack page.
    retranslate();

    connect(m_list, &QListWidget::currentRowChanged, this, &SimpleDeviceList::chooseRow);
    connect(&m_deviceManager, &DeviceManager::devicesChanged, this, &SimpleDeviceList::showDevices);
    connect(&m_selection, &ContentSelection::changed, this, &SimpleDeviceList::showSelection);
    connect(&LanguageManager::shared(), &LanguageManager::selectedLanguageChanged, this,
        &SimpleDeviceList::retranslate);
    showDevices();
}

void SimpleDeviceList::showDevices()
{
    // m_shown is kept index for index with the list's rows; showSelection and chooseRow both rely
    // on that.
    m_shown = m_deviceManager.devices();
    {
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (const DeviceInfo& device : m_shown) {
            m_list->addItem(new QListWidgetItem(
                Icons::icon(device.platform == DevicePlatform::android ? QStringLiteral("smartphone")
                                                                       : QStringLiteral("iphone")),
                DetailPlaceholderView::deviceTitle(device)));
        }
    }
    // The cast gives both branches of the conditional one common pointer type.
    m_stack->setCurrentWidget(m_shown.isEmpty() ? static_cast<QWidget*>(m_emptyState) : m_list);
    showSelection();
}

void SimpleDeviceList::showSelection()
{
    const QSignalBlocker blocker(m_list);
    const auto& selected = m_selection.selectedDevice();
    for (int row = 0; row < m_shown.size(); ++row) {
        // Devices are matched by udid. If the selected device is at index 2, row 2 becomes
        // current; with no match or no selection, the current row is cleared to -1.
        if (selected && m_shown[row].udid == selected->udid) {
            m_list->setCurrentRow(row);
            return;
        }
    }
    m_list->setCurrentRow(-1);
}

void SimpleDeviceList::retranslate()
{
    // On the first call there is no empty-state view yet, so wasShown is false.
    const bool wasShown = m_emptyState && m_stack->currentWidget() == m_emptyState;
    // Deleting the old view also takes it out of the stack layout before the new one is added.
    delete m_emptyState;
    m_emptyState = new CustomEmptyStateView(L10n::text(QStringLiteral("sidebar.noDevices")),
        QStringLiteral("cable.connector.slash"), L10n::text(QStringLiteral("sidebar.connectPrompt")), this);
    m_stack->addWidget(m_emptyState);
    if (wasShown)
        m_stack->setCurrentWidget(m_emptyState);
}

void SimpleDeviceList::chooseRow(int row)
{
    // The range check drops -1, which the list reports when it has no current row.
    if (row >= 0 && row < m_shown.size())
        m_selection.chooseDevice(m_shown[row]);
}
