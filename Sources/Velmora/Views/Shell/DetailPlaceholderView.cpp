#include "DetailPlaceholderView.h"

#include "Views/Components/CustomEmptyStateView.h"

#include <QVBoxLayout>

DetailPlaceholderView::DetailPlaceholderView(
    Kind kind, const DeviceInfo& device, const QString& folder, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_device(device)
    , m_folder(folder)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(
        kind == Kind::appList ? QStringLiteral("appListPlaceholder") : QStringLiteral("browserPlaceholder"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void DetailPlaceholderView::setDevice(const DeviceInfo& device)
{
    if (device == m_device)
        return;
    m_device = device;
    rebuild();
}

QString DetailPlaceholderView::deviceTitle(const DeviceInfo& device)
{
    // A device without a name yet is titled by its udid.
    return device.deviceName.value_or(device.udid);
}

QString DetailPlaceholderView::message(Kind kind, const QString& folder)
{
    if (kind == Kind::appList)
        return QStringLiteral("The list of this device's apps is not available in this version of Velmora.");
    return QStringLiteral("Browsing %1 is not available in this version of Velmora.").arg(folder);
}

void DetailPlaceholderView::rebuild()
{
    // The old view goes first so that the layout holds only one; on the first call m_state is null
    // and nothing is deleted.
    delete m_state;
    m_state = new CustomEmptyStateView(deviceTitle(m_device),
        m_kind == Kind::appList ? QStringLiteral("iphone") : QStringLiteral("folder"),
        message(m_kind, m_folder), this);
    m_layout->addWidget(m_state);
}
