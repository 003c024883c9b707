/*
 * Shows at most one status panel for a device, of a kind that DeviceStatusBannerModel picks from
 * the record, the data-access flag and the device manager's USB conflict flag. Both setDevice and
 * a change of that flag lead to rebuild. rebuild computes a fresh model and, when it differs,
 * discards all content and calls the builder for its kind. Each builder parents its widgets
 * directly to the banner and installs a new layout on it, which is what clearContent relies on to
 * remove them. Only the port-locked panel has a button, and its click is re-emitted as
 * releaseRequested.
 */
#include "DeviceStatusBanner.h"

#include "Services/Devices/DeviceManager.h"
#include "Views/Sidebar/BatteryView.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Components/SymbolView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns an unparented layout for the caller to add. Its symbol and title are children of parent,
// and the builders pass the banner itself as parent.
QHBoxLayout* titleRow(const QString& symbol, SemanticColor color, const QString& title, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* icon = new SymbolView(symbol, 13, color, parent);
    icon->setObjectName(QStringLiteral("bannerSymbol"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* label = new PlainLabel(title, 11, QFont::Bold, color, parent);
    label->setObjectName(QStringLiteral("bannerTitle"));
    label->setWordWrap(true);
    row->addWidget(label, 1, Qt::AlignVCenter);
    return row;
}

PlainLabel* messageLabel(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(text, 10, QFont::Normal, SemanticColor::secondary, parent);
    label->setObjectName(QStringLiteral("bannerMessage"));
    label->setWordWrap(true);
    return label;
}

} // namespace

DeviceStatusBanner::DeviceStatusBanner(DeviceManager& deviceManager, const std::optional<DeviceInfo>& device,
    bool isDataAccessible, QWidget* parent)
    : RoundedPanel(parent)
    , m_deviceManager(deviceManager)
    , m_device(device)
    , m_isDataAccessible(isDataAccessible)
{
    setObjectName(QStringLiteral("deviceStatusBanner"));
    // Conflict changes arrive separately from setDevice, so the banner rebuilds on its own without
    // waiting for a new record.
    connect(&m_deviceManager, &DeviceManager::hasUSBConflictChanged, this, &DeviceStatusBanner::rebuild);
    rebuild();
}

void DeviceStatusBanner::setDevice(const std::optional<DeviceInfo>& device, bool isDataAccessible)
{
    m_device = device;
    m_isDataAccessible = isDataAccessible;
    rebuild();
}

void DeviceStatusBanner::rebuild()
{
    const DeviceStatusBannerModel model
        = DeviceStatusBannerModel::make(m_device, m_isDataAccessible, m_deviceManager.hasUSBConflict());
    // The layout check forces the first call to build even if the new model equals the
    // default-constructed one. Kind none builds no layout, so while it shows every call gets past
    // this test and simply clears and hides the panel again.
    if (model == m_model && layout())
        return;
    m_model = model;
    clearContent();
    switch (m_model.kind) {
    case DeviceStatusBannerModel::Kind::none:
        // This clears any coloured fill left by an earlier kind.
        setFill(std::nullopt);
        break;
    case DeviceStatusBannerModel::Kind::usbPortLocked:
        buildPortLocked();
        break;
    case DeviceStatusBannerModel::Kind::locked:
        buildLocked();
        break;
    case DeviceStatusBannerModel::Kind::chargingOnly:
        buildChargingOnly();
        break;
    case DeviceStatusBannerModel::Kind::mode:
        buildMode();
        break;
    }
    // Kind none hides the panel so that it takes no space in the row.
    setVisible(m_model.kind != DeviceStatusBannerModel::Kind::none);
}

void DeviceStatusBanner::clearContent()
{
    // The release button's own click can end the port banner (the flag falls as it is released): the
    // old content leaves the banner at once but is deleted only after that handler has returned.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    // The pointer is cleared at once, so releaseButton(), and through it the row's buttons(),
    // never hands out a button that is waiting for deletion.
    m_releaseButton = nullptr;
    // A widget holds only one layout, so the old one must go before a builder installs a new one
    // on this panel. Its widgets have already been reparented, so only the layout itself and its
    // items are destroyed.
    delete layout();
}

void DeviceStatusBanner::buildPortLocked()
{
    setFill(SemanticColor::orange, 0.12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(titleRow(QStringLiteral("exclamationmark.triangle.fill"), SemanticColor::orange,
        DeviceStatusBannerModel::portLockedTitle, this));
    layout->addWidget(messageLabel(DeviceStatusBannerModel::portLockedMessage, this));
    auto* release = new QPushButton(DeviceStatusBannerModel::releaseButtonTitle, this);
    release->setObjectName(QStringLiteral("releaseUSBLockButton"));
    release->setDefault(true);
    QFont buttonFont = release->font();
    buttonFont.setPixelSize(10);
    buttonFont.setBold(true);
    release->setFont(buttonFont);
    // The click is only forwarded; the banner never releases the lock itself, and the flag's later
    // change rebuilds it through the constructor's connection.
    connect(release, &QPushButton::clicked, this, &DeviceStatusBanner::releaseRequested);
    layout->addWidget(release, 0, Qt::AlignLeft);
    // The button is kept so the row can list it among its buttons; clearContent resets the
    // pointer.
    m_releaseButton = release;
}

void DeviceStatusBanner::buildLocked()
{
    setFill(SemanticColor::yellow, 0.15);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    auto* icon = new SymbolView(QStringLiteral("lock.fill"), 13, SemanticColor::yellow, this);
    icon->setObjectName(QStringLiteral("bannerSymbol"));
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto* text
        = new PlainLabel(DeviceStatusBannerModel::lockedMessage, 11, QFont::Medium, std::nullopt, this);
    text->setObjectName(QStringLiteral("bannerTitle"));
    text->setWordWrap(true);
    layout->addWidget(text, 1, Qt::AlignVCenter);
}

void DeviceStatusBanner::buildChargingOnly()
{
    // This panel has the same look as the port banner, but carries no button.
    setFill(SemanticColor::orange, 0.12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(5);
    layout->addLayout(titleRow(QStringLiteral("bolt.badge.clock.fill"), SemanticColor::orange,
        DeviceStatusBannerModel::chargingOnlyTitle, this));
    layout->addWidget(messageLabel(DeviceStatusBannerModel::chargingOnlyMessage, this));
}

void DeviceStatusBanner::buildMode()
{
    setFill(SemanticColor::secondary, 0.08);
    auto* layout = new QHBoxLayout(this);
    // The vertical margins are thinner than in the other kinds because this panel is a single
    // line.
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(6);
    auto* icon = new SymbolView(m_model.modeSymbol, 12, m_model.modeColor, this);
    icon->setObjectName(QStringLiteral("bannerSymbol"));
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto* text = new PlainLabel(m_model.modeText, 10, QFont::DemiBold, std::nullopt, this);
    text->setObjectName(QStringLiteral("bannerTitle"));
    text->setSingleLine(true);
    layout->addWidget(text, 1, Qt::AlignVCenter);
    // The battery ends the line only when the model carries a reading.
    if (m_model.battery)
        layout->addWidget(new BatteryView(*m_model.battery, 10, QFont::Medium, this), 0, Qt::AlignVCenter);
}
