/*
 * Builds and refreshes the sidebar: a toolbar with a refresh action above a scroll area of
 * favourites, connected devices, storage volumes and quick shortcuts, with an empty-state view
 * lying over the same grid cell. Each model change schedules one queued updateSections. That call
 * rewrites the headers and reconciles each section's rows with the model's lists, keeping rows by
 * identity, making new ones and dropping stale ones. It then rebuilds the keyboard order and the
 * empty state. Rows read their values from themselves when clicked, since updates change them in
 * place.
 */
#include "DeviceListView.h"

#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Shell/ContentSelection.h"
#include "ViewModels/Sidebar/DeviceSidebarModel.h"
#include "ViewModels/Sidebar/QuickShortcut.h"
#include "Views/Components/CustomEmptyStateView.h"
#include "Views/Sidebar/DeviceRow.h"
#include "Views/Sidebar/FavoriteRow.h"
#include "Views/Sidebar/FavoritesSection.h"
#include "Views/Components/Icons.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Sidebar/SidebarKeyboardNavigator.h"
#include "Views/Sidebar/StorageUsageBar.h"
#include "Views/Components/SymbolView.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rows for values, in their order: a row that shows the same item as a value (sameItem) is kept
// and takes the value (refresh); a value without one gets a new row (make). The rows matched are
// taken out of unmatched, which is left with the rows that no value wants any more.
template <typename Row, typename Value, typename SameItem, typename Refresh, typename Make>
QList<Row*> matchRows(
    QList<Row*>& unmatched, const QList<Value>& values, SameItem sameItem, Refresh refresh, Make make)
{
    QList<Row*> rows;
    for (int index = 0; index < values.size(); ++index) {
        // Only unmatched rows are searched, so each row is taken by at most one value; a second
        // value with the same identity gets a new row.
        const auto found = std::find_if(unmatched.begin(), unmatched.end(),
            [&](const Row* row) { return sameItem(*row, values[index]); });
        if (found == unmatched.end()) {
            // make gets the index, not the value, and reads the value from the caller's list
            // itself.
            rows.append(make(index));
            continue;
        }
        Row* row = *found;
        // Example: unmatched [A, B] and values [B, C] give [B, C'], where B is refreshed, C' is
        // new, and A stays in unmatched for the caller to discard.
        unmatched.erase(found);
        refresh(*row, index);
        rows.append(row);
    }
    return rows;
}

// Lays the rows out in their new order; nothing moves when the order stayed.
template <typename Row>
void layOutInOrder(QVBoxLayout& layout, const QList<Row*>& before, const QList<Row*>& after)
{
    // Element by element: Qt's list comparison hands memcmp the null data of an empty list.
    if (std::equal(before.cbegin(), before.cend(), after.cbegin(), after.cend()))
        return;
    // The section's layout holds only these rows, so taking out every kept row and appending the
    // new list leaves exactly the new order; new rows enter the layout only in the second loop.
    for (Row* row : before)
        layout.removeWidget(row);
    for (Row* row : after)
        layout.addWidget(row);
}

} // namespace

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
    // A grid lets the scroll area and the empty-state view share cell 0,0.
    m_listAreaLayout = new QGridLayout(listArea);
    m_listAreaLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(listArea);
    m_scrollArea->setObjectName(QStringLiteral("sidebarScrollArea"));
    // The content takes the viewport's width, and with the horizontal bar off it never scrolls
    // sideways.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes straight to the rows, not to the area around them.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidget(createContent());
    m_listAreaLayout->addWidget(m_scrollArea, 0, 0);
    layout->addWidget(listArea, 1);

    // The navigator scrolls the item it moves to into view with a 4-pixel vertical margin.
    m_navigator = new SidebarKeyboardNavigator(
        [this](QWidget* item) { m_scrollArea->ensureWidgetVisible(item, 0, 4); }, this);

    // Model changes go through scheduleUpdate, so a burst of them costs one pass.
    connect(&m_model, &DeviceSidebarModel::contentChanged, this, &DeviceListView::scheduleUpdate);
    connect(&m_model.dropHandler(), &FavoriteDropHandler::dropFailed, this, &DeviceListView::showDropFailure);
    // The first fill runs directly, so the list shows the model's content as soon as it is built.
    updateSections();
}

QWidget* DeviceListView::createToolBar()
{
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("sidebarToolBar"));
    toolBar->setIconSize(QSize(16, 16));
    // The expanding spacer pushes the refresh action to the toolbar's right end.
    auto* spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    // The action has no text; updateToolBarIcon gives it its icon now and again on each palette
    // change.
    m_refreshAction = toolBar->addAction(QString());
    m_refreshAction->setObjectName(QStringLiteral("refreshDevicesAction"));
    m_refreshAction->setToolTip(QStringLiteral("Refresh device list"));
    connect(m_refreshAction, &QAction::triggered, &m_model, &DeviceSidebarModel::rescan);
    updateToolBarIcon();
    return toolBar;
}

QWidget* DeviceListView::createContent()
{
    // Made without a parent; setWidget on the scroll area takes it over.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("sidebarContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(8, 4, 8, 8);
    m_contentLayout->setSpacing(2);

    m_favoritesHeader = addSectionHeader(QStringLiteral("favoritesHeader"));
    // Sections appear in the order of these calls, and the closing stretch keeps them at the top
    // when they are shorter than the area.
    m_favoritesSection = new FavoritesSection(QString(), m_content);
    connect(
        m_favoritesSection, &FavoritesSection::moveRequested, &m_model, &DeviceSidebarModel::moveFavorite);
    m_contentLayout->addWidget(m_favoritesSection);
    m_devicesHeader = addSectionHeader(QStringLiteral("devicesHeader"));
    m_devicesLayout = addSectionBox(m_devicesBox, 2);
    m_volumesHeader = addSectionHeader(QStringLiteral("volumesHeader"));
    // As far apart as the cards' own padding.
    m_volumesLayout = addSectionBox(m_volumesBox, 8);
    m_volumesLayout->setContentsMargins(0, 0, 0, 4);
    m_shortcutsHeader = addSectionHeader(QStringLiteral("shortcutsHeader"));
    m_shortcutsLayout = addSectionBox(m_shortcutsBox, 2);
    createShortcutButtons();
    m_contentLayout->addStretch(1);

    // Headers are made empty and filled by updateHeaders from these keys on every update, so they
    // follow the interface language.
    m_headers = { { m_favoritesHeader, QStringLiteral("sidebar.favorites") },
        { m_devicesHeader, QStringLiteral("sidebar.connectedDevices") },
        { m_volumesHeader, QStringLiteral("sidebar.storageVolumes") },
        { m_shortcutsHeader, QStringLiteral("sidebar.quickShortcuts") } };
    return m_content;
}

PlainLabel* DeviceListView::addSectionHeader(const QString& objectName)
{
    auto* header = new PlainLabel(QString(), 11, QFont::Bold, SemanticColor::secondary, m_content);
    header->setObjectName(objectName);
    header->setContentsMargins(4, 10, 4, 2);
    m_contentLayout->addWidget(header);
    return header;
}

// box is set through the reference, so the caller's member holds the new widget; the returned
// layout is that widget's.
QVBoxLayout* DeviceListView::addSectionBox(QWidget*& box, int spacing)
{
    box = new QWidget(m_content);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    m_contentLayout->addWidget(box);
    return layout;
}

void DeviceListView::createShortcutButtons()
{
    // One flat button per quick shortcut, in the order of QuickShortcut::all(); updateShortcuts
    // matches button index to shortcut by that order.
    for (const QuickShortcut& shortcut : QuickShortcut::all()) {
        auto* button = new QPushButton(m_shortcutsBox);
        button->setObjectName(QStringLiteral("shortcutButton"));
        button->setProperty("path", shortcut.path);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"
                                             "QPushButton:focus { border: 2px solid palette(highlight);"
                                             " border-radius: 6px; }"));
        auto* layout = new QHBoxLayout(button);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->setSpacing(8);
        auto* symbol = new SymbolView(shortcut.symbol, 14, shortcut.color, button);
        symbol->setFrameWidth(18);
        // Symbol and title let mouse events through, so a click anywhere on the button reaches the
        // button.
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(symbol, 0, Qt::AlignVCenter);
        auto* title = new PlainLabel(L10n::text(shortcut.titleKey), 12, QFont::Normal, std::nullopt, button);
        title->setObjectName(QStringLiteral("shortcutTitle"));
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(title, 1, Qt::AlignVCenter);
        button->setMinimumHeight(layout->sizeHint().height());
        connect(
            button, &QPushButton::clicked, &m_model, [this, shortcut] { m_model.selectShortcut(shortcut); });
        m_shortcutsLayout->addWidget(button);
        m_shortcutButtons.append(button);
    }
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
    // The check skips a palette change that comes before the toolbar's action exists.
    if (event->type() == QEvent::PaletteChange && m_refreshAction)
        updateToolBarIcon();
}

void DeviceListView::scheduleUpdate()
{
    // The flag stays set until the queued updateSections clears it, so several changes before the
    // event loop runs again lead to one call.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    // Queued, so the update runs after the code that changed the model has returned.
    QMetaObject::invokeMethod(this, &DeviceListView::updateSections, Qt::QueuedConnection);
}

void DeviceListView::updateSections()
{
    // Cleared first, so a change signalled during this pass schedules another.
    m_updateScheduled = false;
    updateHeaders();
    updateFavorites();
    updateDevices();
    updateVolumes();
    updateShortcuts();
    // Keyboard order reads the sections' rows and which sections are hidden, so it comes after all
    // of them.
    updateKeyboardOrder();
    updateEmptyState();
}

void DeviceListView::updateEmptyState()
{
    // Made again only when the interface language gives it other texts.
    const QPair<QString, QString> texts { L10n::text(QStringLiteral("sidebar.noDevices")),
        L10n::text(QStringLiteral("sidebar.connectPrompt")) };
    // The view is made on the first call and again only when either text differs from the last
    // made; otherwise only its visibility changes.
    if (!m_emptyState || texts != m_emptyStateTexts) {
        auto* emptyState
            = new CustomEmptyStateView(texts.first, QStringLiteral("cable.connector.slash"), texts.second);
        emptyState->setObjectName(QStringLiteral("sidebarEmptyState"));
        if (m_emptyState) {
            // The layout hands back the item that held the old view; it is ours to delete.
            delete m_listAreaLayout->replaceWidget(m_emptyState, emptyState);
            // replaceWidget only takes the old view out of the layout; the widget itself is
            // deleted here.
            delete m_emptyState;
        } else {
            // Centred in the scroll area's cell, so it lies over the list.
            m_listAreaLayout->addWidget(emptyState, 0, 0, Qt::AlignCenter);
        }
        m_emptyState = emptyState;
        m_emptyStateTexts = texts;
    }
    m_emptyState->setVisible(m_model.showsEmptyState());
    // Raised because it shares its cell with the scroll area, which would otherwise cover it.
    m_emptyState->raise();
}

void DeviceListView::updateHeaders()
{
    for (const auto& [header, titleKey] : std::as_const(m_headers))
        header->setPlainText(L10n::text(titleKey));
}

void DeviceListView::updateFavorites()
{
    const QList<DeviceFavorite> favorites = m_model.favorites();
    const std::optional<DeviceInfo>& device = m_model.selection().selectedDevice();
    // Favourites show only with a device selected and at least one favourite; otherwise rows stays
    // empty and every existing row is retired.
    const bool shown = device && !favorites.isEmpty();
    QList<FavoriteRow*> unmatched = m_favoritesSection->rows();
    QList<FavoriteRow*> rows;
    if (shown) {
        m_favoritesSection->setDeviceUDID(device->udid);
        rows = matchRows(
            unmatched, favorites,
            [](const FavoriteRow& row, const DeviceFavorite& favorite) {
                // Rows match favourites by id, so a moved favourite keeps its row and takes its
                // new value and offset.
                return row.favorite().id == favorite.id;
            },
            [&](FavoriteRow& row, int offset) { row.setFavorite(favorites[offset], *device, offset); },
            [this](int offset) { return makeFavoriteRow(offset); });
    }
    // The section takes the new list before the leftover rows are retired; favourite rows are
    // retired, not deleted here.
    m_favoritesSection->setRows(rows);
    for (FavoriteRow* row : std::as_const(unmatched))
        row->retire();
    m_favoritesHeader->setVisible(shown);
    m_favoritesSection->setVisible(shown);
}

FavoriteRow* DeviceListView::makeFavoriteRow(int offset)
{
    // Called only from updateFavorites while a device is selected, which the dereference needs;
    // offset indexes the model's current favourites.
    auto* row = new FavoriteRow(m_model.favorites()[offset], *m_model.selection().selectedDevice(), offset,
        m_model.dropHandler(), m_favoritesSection);
    // The row's values change in place: read them when it is used.
    connect(row, &FavoriteRow::clicked, &m_model, [this, row] { m_model.openFavorite(row->favorite()); });
    connect(row, &FavoriteRow::removeRequested, &m_model,
        [this, row] { m_model.removeFavorite(row->favorite().id); });
    return row;
}

void DeviceListView::updateDevices()
{
    // Rows match devices by id, so a device whose record changes, such as a name arriving, keeps
    // its row and is refreshed in place.
    const QList<DeviceInfo>& devices = m_model.devices();
    QList<DeviceRow*> unmatched = m_deviceRows;
    const QList<DeviceRow*> rows = matchRows(
        unmatched, devices,
        [](const DeviceRow& row, const DeviceInfo& device) { return row.device().id() == device.id(); },
        [&](DeviceRow& row, int index) { row.setDevice(devices[index]); },
        [this](int index) { return makeDeviceRow(index); });
    // Example: rows [A, B, C] and devices [C, A]. B is dropped and deleted, m_deviceRows becomes
    // [A, C], which differs from [C, A], so the layout is rebuilt as C, A.
    m_deviceRows.removeIf([&](DeviceRow* row) { return unmatched.contains(row); });
    qDeleteAll(unmatched);
    layOutInOrder(*m_devicesLayout, m_deviceRows, rows);
    m_deviceRows = rows;
    // Selection is reapplied to every row, new or kept, from the model.
    for (DeviceRow* row : std::as_const(m_deviceRows))
        row->setSelected(m_model.isSelected(row->device()));
}

DeviceRow* DeviceListView::makeDeviceRow(int index)
{
    auto* row = new DeviceRow(m_model.deviceManager(), m_model.devices()[index], m_devicesBox);
    // The click reads the row's current device, which setDevice may have replaced since the row
    // was made.
    connect(row, &DeviceRow::clicked, &m_model, [this, row] { m_model.selectDevice(row->device()); });
    connect(row, &DeviceRow::releaseUSBLockRequested, &m_model, &DeviceSidebarModel::releaseUSBLock);
    return row;
}

void DeviceListView::updateVolumes()
{
    // Cards are reconciled by volume id like device rows; a card's click selects the volume it
    // holds at that moment.
    const QList<StorageVolume> volumes = m_model.volumes();
    QList<StorageUsageBar*> unmatched = m_storageCards;
    const QList<StorageUsageBar*> cards = matchRows(
        unmatched, volumes,
        [](const StorageUsageBar& card, const StorageVolume& volume) {
            return card.volume().id == volume.id;
        },
        [&](StorageUsageBar& card, int index) { card.setVolume(volumes[index]); },
        [this, &volumes](int index) {
            auto* card = new StorageUsageBar(volumes[index], m_volumesBox);
            connect(card, &StorageUsageBar::clicked, &m_model,
                [this, card] { m_model.selectVolume(card->volume()); });
            return card;
        });
    m_storageCards.removeIf([&](StorageUsageBar* card) { return unmatched.contains(card); });
    qDeleteAll(unmatched);
    layOutInOrder(*m_volumesLayout, m_storageCards, cards);
    m_storageCards = cards;
    // Header and box hide together when there are no volumes.
    m_volumesHeader->setVisible(!volumes.isEmpty());
    m_volumesBox->setVisible(!volumes.isEmpty());
}

void DeviceListView::updateShortcuts()
{
    const bool shown = m_model.showsQuickShortcuts();
    m_shortcutsHeader->setVisible(shown);
    m_shortcutsBox->setVisible(shown);
    // Buttons were made in the order of QuickShortcut::all(), so the index picks the matching
    // title key in the current language.
    for (int index = 0; index < m_shortcutButtons.size(); ++index) {
        m_shortcutButtons[index]
            ->findChild<PlainLabel*>(QStringLiteral("shortcutTitle"))
            ->setPlainText(L10n::text(QuickShortcut::all()[index].titleKey));
    }
}

void DeviceListView::updateKeyboardOrder()
{
    // The order runs down the sidebar: favourites, each device row followed by its buttons, volume
    // cards, then shortcut buttons; hidden sections add nothing, while device rows are always
    // listed.
    QList<QWidget*> items;
    // isHidden reads the section's own flag set by updateFavorites, which holds even while the
    // sidebar itself is not on screen.
    if (!m_favoritesSection->isHidden()) {
        for (FavoriteRow* row : m_favoritesSection->rows())
            items.append(row);
    }
    QWidget* selectedRow = nullptr;
    for (DeviceRow* row : std::as_const(m_deviceRows)) {
        items.append(row);
        if (row->isSelected())
            selectedRow = row;
        // Its buttons (release the USB lock, the storage explanation) come right after it.
        for (QAbstractButton* button : row->buttons())
            items.append(button);
    }
    if (!m_volumesBox->isHidden()) {
        for (StorageUsageBar* card : std::as_const(m_storageCards))
            items.append(card);
    }
    if (!m_shortcutsBox->isHidden()) {
        for (QPushButton* button : std::as_const(m_shortcutButtons))
            items.append(button);
    }
    // The navigator gets the selected device row as its starting item, or null when no row is
    // selected.
    m_navigator->setItems(items, selectedRow);
}

void DeviceListView::showDropFailure(const QString& message)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, L10n::text(QStringLiteral("sidebar.uploadFailed")),
        message, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("favoriteDropFailedAlert"));
    // Plain text keeps the failure message from being read as rich text.
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // open shows the alert window-modal and returns at once; WA_DeleteOnClose frees it when it is
    // dismissed.
    alert->open();
}
