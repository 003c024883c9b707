/*
 * Builds the sidebar from a DeviceSidebarModel: a toolbar with a refresh action sits above a grid
 * that stacks a scroll area and a centred empty-state view in one cell. Each contentChanged queues
 * at most one rebuild. The rebuild makes a fresh content widget with the favourites, devices,
 * volumes and shortcuts sections, swaps it into the scroll area at the old scroll position, then
 * remakes the empty state. Rows and buttons forward their clicks to the model through lambdas that
 * copy the record they show, and the model's drop failures open a warning box.
 */
#include "DeviceListView.h"

#include "Services/Localization/LanguageManager.h"
#include "ViewModels/ContentSelection.h"
#include "ViewModels/DeviceSidebarModel.h"
#include "ViewModels/QuickShortcut.h"
#include "Views/Components/CustomEmptyStateView.h"
#include "Views/Components/DeviceRow.h"
#include "Views/Components/FavoriteRow.h"
#include "Views/Components/FavoritesSection.h"
#include "Views/Components/Icons.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Components/StorageUsageBar.h"
#include "Views/Components/SymbolView.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

DeviceListView::DeviceListView(DeviceSidebarModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("deviceListView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createToolBar());

    auto* listArea = new QWidget(this);
    // A grid lets the empty state share cell 0,0 with the scroll area and lie over it.
    m_listAreaLayout = new QGridLayout(listArea);
    m_listAreaLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(listArea);
    m_scrollArea->setObjectName(QStringLiteral("sidebarScrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The content is never scrolled sideways.
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listAreaLayout->addWidget(m_scrollArea, 0, 0);
    layout->addWidget(listArea, 1);

    connect(&m_model, &DeviceSidebarModel::contentChanged, this, &DeviceListView::scheduleRebuild);
    connect(&m_model.dropHandler(), &FavoriteDropHandler::dropFailed, this, &DeviceListView::showDropFailure);
    // The first build runs at once, so the sidebar has its sections right after construction.
    rebuildNow();
}

QWidget* DeviceListView::createToolBar()
{
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("sidebarToolBar"));
    toolBar->setIconSize(QSize(16, 16));
    // The expanding spacer pushes the refresh button to the toolbar's trailing end.
    auto* spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    // The text stays empty, so the button shows only the tinted icon and its tooltip.
    m_refreshAction = toolBar->addAction(QString());
    m_refreshAction->setObjectName(QStringLiteral("refreshDevicesAction"));
    m_refreshAction->setToolTip(QStringLiteral("Refresh device list"));
    connect(m_refreshAction, &QAction::triggered, &m_model, &DeviceSidebarModel::rescan);
    updateToolBarIcon();
    return toolBar;
}

void DeviceListView::updateToolBarIcon()
{
    // Theme symbols are drawn dark; tinted with the text colour they show on a dark window too.
    m_refreshAction->setIcon(QIcon(Icons::pixmap(
        QStringLiteral("arrow.clockwise"), 16, devicePixelRatioF(), palette().color(QPalette::ButtonText))));
}

void DeviceListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The null check skips any palette change that arrives before the action exists.
    if (event->type() == QEvent::PaletteChange && m_refreshAction)
        updateToolBarIcon();
}

void DeviceListView::updateEmptyState()
{
    // Made again on every build, so that it speaks the current interface language.
    auto* emptyState = new CustomEmptyStateView(L10n::text(QStringLiteral("sidebar.noDevices")),
        QStringLiteral("cable.connector.slash"), L10n::text(QStringLiteral("sidebar.connectPrompt")));
    emptyState->setObjectName(QStringLiteral("sidebarEmptyState"));
    if (m_emptyState) {
        m_listAreaLayout->replaceWidget(m_emptyState, emptyState);
        // The old view is deleted here, because replaceWidget only takes it out of the grid.
        delete m_emptyState;
    } else {
        m_listAreaLayout->addWidget(emptyState, 0, 0, Qt::AlignCenter);
    }
    m_emptyState = emptyState;
    // Hidden while the model has content to show; raise keeps it above the scroll area it
    // overlaps.
    m_emptyState->setVisible(m_model.showsEmptyState());
    m_emptyState->raise();
}

void DeviceListView::scheduleRebuild()
{
    // Many change signals within one event collapse into a single queued rebuild.
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QMetaObject::invokeMethod(this, &DeviceListView::rebuildNow, Qt::QueuedConnection);
}

void DeviceListView::rebuildNow()
{
    // Cleared first, so a change signalled during this build schedules another rebuild; after a
    // direct call, a call already queued still runs once more.
    m_rebuildScheduled = false;
    // Read before the old content goes, so the list can be put back where the user had scrolled.
    const int scrollPosition
        = m_scrollArea->verticalScrollBar() ? m_scrollArea->verticalScrollBar()->value() : 0;
    // Made without a parent; setWidget below reparents it into the scroll area.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("sidebarContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(8, 4, 8, 8);
    m_contentLayout->setSpacing(2);
    addFavoritesSection();
    addDevicesSection();
    addVolumesSection();
    addShortcutsSection();
    m_contentLayout->addStretch(1);
    // The old content goes with this call.
    m_scrollArea->setWidget(m_content);
    m_scrollArea->verticalScrollBar()->setValue(scrollPosition);

    // Remade after the sections, so its visibility reads the same model state the sections just
    // showed.
    updateEmptyState();
}

void DeviceListView::addSectionHeader(const QString& titleKey, const QString& objectName)
{
    // Headers are 11-point bold in the secondary colour, and their title is looked up by key on
    // each build.
    auto* header = new PlainLabel(L10n::text(titleKey), 11, QFont::Bold, SemanticColor::secondary, m_content);
    header->setObjectName(objectName);
    header->setContentsMargins(4, 10, 4, 2);
    m_contentLayout->addWidget(header);
}

void DeviceListView::addFavoritesSection()
{
    const QList<DeviceFavorite> favorites = m_model.favorites();
    const std::optional<DeviceInfo>& device = m_model.selection().selectedDevice();
    // Favourites belong to a selected device, so the section is left out when no device is
    // selected.
    if (favorites.isEmpty() || !device)
        return;
    addSectionHeader(QStringLiteral("sidebar.favorites"), QStringLiteral("favoritesHeader"));
    auto* section = new FavoritesSection(device->udid, m_content);
    // Each row gets its index in the model's favourites list along with the shared drop handler.
    for (int offset = 0; offset < favorites.size(); ++offset) {
        const DeviceFavorite& favorite = favorites[offset];
        auto* row = new FavoriteRow(favorite, *device, offset, m_model.dropHandler(), section);
        // Captured by value, because favorites is a local list that is gone once this function
        // returns.
        connect(row, &FavoriteRow::clicked, &m_model, [this, favorite] { m_model.openFavorite(favorite); });
        connect(row, &FavoriteRow::removeRequested, &m_model,
            [this, id = favorite.id] { m_model.removeFavorite(id); });
        section->addRow(row);
    }
    connect(section, &FavoritesSection::moveRequested, &m_model, &DeviceSidebarModel::moveFavorite);
    m_contentLayout->addWidget(section);
}

void DeviceListView::addDevicesSection()
{
    addSectionHeader(QStringLiteral("sidebar.connectedDevices"), QStringLiteral("devicesHeader"));
    // The header is added even when no device is connected.
    for (const DeviceInfo& device : m_model.devices()) {
        auto* row = new DeviceRow(m_model.deviceManager(), device, m_content);
        // A row's selected mark is set only here, at build time.
        row->setSelected(m_model.isSelected(device));
        // Captured by value, as the loop's reference does not outlive the list it walks.
        connect(row, &DeviceRow::clicked, &m_model, [this, device] { m_model.selectDevice(device); });
        connect(row, &DeviceRow::releaseUSBLockRequested, &m_model, &DeviceSidebarModel::releaseUSBLock);
        m_contentLayout->addWidget(row);
    }
}

void DeviceListView::addVolumesSection()
{
    const QList<StorageVolume> volumes = m_model.volumes();
    if (volumes.isEmpty())
        return;
    addSectionHeader(QStringLiteral("sidebar.storageVolumes"), QStringLiteral("volumesHeader"));
    for (const StorageVolume& volume : volumes) {
        auto* card = new StorageUsageBar(volume, m_content);
        connect(card, &StorageUsageBar::clicked, &m_model, [this, volume] { m_model.selectVolume(volume); });
        m_contentLayout->addWidget(card);
        m_contentLayout->addSpacing(4);
    }
}

void DeviceListView::addShortcutsSection()
{
    if (!m_model.showsQuickShortcuts())
        return;
    addSectionHeader(QStringLiteral("sidebar.quickShortcuts"), QStringLiteral("shortcutsHeader"));
    for (int index = 0; index < QuickShortcut::all().size(); ++index)
        m_contentLayout->addWidget(createShortcutButton(index));
}

QWidget* DeviceListView::createShortcutButton(int index)
{
    // index must lie in 0 to all().size() - 1, and addShortcutsSection passes only such values.
    const QuickShortcut& shortcut = QuickShortcut::all()[index];
    auto* button = new QPushButton(m_content);
    button->setObjectName(QStringLiteral("shortcutButton"));
    button->setProperty("path", shortcut.path);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The stylesheet removes the border and left-aligns the button so it reads as a sidebar row.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(8);
    auto* symbol = new SymbolView(shortcut.symbol, 14, shortcut.color, button);
    symbol->setFrameWidth(18);
    // The symbol and the title let mouse events through, so a click anywhere on the row reaches
    // the button.
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* title = new PlainLabel(L10n::text(shortcut.titleKey), 12, QFont::Normal, std::nullopt, button);
    title->setObjectName(QStringLiteral("shortcutTitle"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(title, 1, Qt::AlignVCenter);
    // The button is made at least as tall as its symbol and title need.
    button->setMinimumHeight(layout->sizeHint().height());
    connect(button, &QPushButton::clicked, &m_model, [this, shortcut] { m_model.selectShortcut(shortcut); });
    return button;
}

void DeviceListView::showDropFailure(const QString& message)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, L10n::text(QStringLiteral("sidebar.uploadFailed")),
        message, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("favoriteDropFailedAlert"));
    // Plain text, so any markup in the failure message shows exactly as written.
    alert->setTextFormat(Qt::PlainText);
    // open() shows the box without blocking, and the box deletes itself when closed, so nothing
    // here keeps a pointer to it.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}
