/*
 * Builds the browser pane's top row from five parts laid out left to right, and keeps them in step
 * with the view model, the favourites store and the selected language. The constructor creates the
 * parts and connects the view model's signals to the update methods. It then runs each update
 * once, so the bar shows the current state before any signal arrives. Every decision about what is
 * shown, enabled or navigated to comes from the controller; the bar only turns its answers into
 * widgets. The crumbs are rebuilt whole on each change, but the rebuild is put off while one of
 * them is still running a handler; each rebuild and each layout request refits the bar's height to
 * its tallest part.
 */
#include "Views/Browser/BreadcrumbBar.h"

#include "Services/Devices/FavoritesManager.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Browser/BreadcrumbItemView.h"
#include "Views/Browser/SearchField.h"
#include "Views/Components/Icons.h"
#include "Views/Components/ViewStyle.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// The bar's height at the usual font. fitHeight only ever raises the bar above this, never below
// it.
constexpr int barHeight = 34;
constexpr int viewModeSwitchWidth = 70;
constexpr int filterFieldWidth = 140;
// Edge of one symbol in logical pixels. The Apps button's icon size and symbolPair's picture are
// both derived from it.
constexpr int symbolSize = 12;
// The group's capsule in the palette's base colour.
const QString navigationGroupStyle
    = QStringLiteral("QFrame#breadcrumbNavigation { background: palette(base); border-radius: 6px; }");

// A symbol in one colour, dimmed while its button is disabled.
QIcon symbol(const QString& symbolName, const QPalette& palette, qreal devicePixelRatio)
{
    // The normal state is drawn in the button text colour and the disabled state in the secondary
    // colour, so a disabled back or forward button shows dimmed.
    QIcon icon(Icons::pixmap(symbolName, symbolSize, devicePixelRatio, palette.color(QPalette::ButtonText)));
    icon.addPixmap(
        Icons::pixmap(symbolName, symbolSize, devicePixelRatio, ViewStyle::secondaryColor(palette)),
        QIcon::Disabled);
    return icon;
}

// Two symbols side by side in one picture, as the Apps button shows its chevron and the grid of apps.
QPixmap symbolPair(const QStringList& symbolNames, const QColor& colour, qreal devicePixelRatio)
{
    const int gap = 2;
    // Sized in device pixels and tagged with the ratio so it draws at logical size: at a ratio of
    // 2, the 26 by 12 picture (12 * 2 + 2 wide) becomes 52 by 24 device pixels.
    QPixmap pair(QSize(symbolSize * 2 + gap, symbolSize) * devicePixelRatio);
    pair.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap's contents are undefined, so it is cleared first; this keeps the gap and any
    // unused half see-through.
    pair.fill(Qt::transparent);
    QPainter painter(&pair);
    // At most two symbols are drawn, since there is room for no more. With fewer names, the rest
    // of the picture stays transparent.
    for (int i = 0; i < symbolNames.size() && i < 2; ++i)
        painter.drawPixmap(
            i * (symbolSize + gap), 0, Icons::pixmap(symbolNames[i], symbolSize, devicePixelRatio, colour));
    return pair;
}

// Works like symbol, but for a pair: the normal and disabled pictures are drawn in the same two
// colours.
QIcon symbols(const QStringList& symbolNames, const QPalette& palette, qreal devicePixelRatio)
{
    QIcon icon(symbolPair(symbolNames, palette.color(QPalette::ButtonText), devicePixelRatio));
    icon.addPixmap(
        symbolPair(symbolNames, ViewStyle::secondaryColor(palette), devicePixelRatio), QIcon::Disabled);
    return icon;
}

} // namespace

BreadcrumbBar::BreadcrumbBar(FileBrowserViewModel& viewModel, FavoritesManager* favorites,
    TransferViewModel* transfers, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_transfers(transfers)
    , m_controller(viewModel, favorites)
{
    setObjectName(QStringLiteral("breadcrumbBar"));
    setFixedHeight(barHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    // Only the crumb area stretches (factor 1) while the other parts keep their size hint, so a
    // long trail scrolls instead of pushing the star, the switch or the field away.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(8);
    row->addWidget(createNavigationGroup());
    row->addWidget(createCrumbArea(), 1);
    row->addWidget(createFavoriteStar());
    row->addWidget(createViewModeSwitch());
    row->addWidget(createFilterField());

    // A new trail or a new folder changes the crumbs, which history buttons are possible and
    // whether the folder on screen is a favourite, so all three are refreshed.
    connect(&viewModel, &FileBrowserViewModel::breadcrumbsChanged, this, [this] {
        rebuildCrumbs();
        updateNavigation();
        updateFavoriteStar();
    });
    connect(&viewModel, &FileBrowserViewModel::currentPathChanged, this, [this] {
        rebuildCrumbs();
        updateNavigation();
        updateFavoriteStar();
    });
    connect(&viewModel, &FileBrowserViewModel::historyChanged, this, &BreadcrumbBar::updateNavigation);
    connect(&viewModel, &FileBrowserViewModel::viewModeChanged, this, &BreadcrumbBar::updateViewMode);
    // Writing the view model's text back into the field keeps the two in step when the text
    // changes elsewhere, for example when clickCrumb empties the filter.
    connect(&viewModel, &FileBrowserViewModel::searchTextChanged, this,
        [this] { m_filterField->showText(m_viewModel.searchText()); });
    connect(&viewModel, &FileBrowserViewModel::keyboardFocusReleaseRequested, m_filterField,
        [this] { m_filterField->clearFocus(); });
    // Without a store there are no favourites to follow, and showsFavorites keeps the star hidden.
    if (favorites)
        connect(favorites, &FavoritesManager::favoritesChanged, this, &BreadcrumbBar::updateFavoriteStar);
    connect(&LanguageManager::shared(), &LanguageManager::selectedLanguageChanged, this,
        &BreadcrumbBar::updateTexts);

    // The signals report only changes, so the starting state is pulled once here. updateTexts also
    // draws every icon and sets the star's tooltip.
    rebuildCrumbs();
    updateNavigation();
    updateFavoriteStar();
    updateViewMode();
    updateTexts();
}

void BreadcrumbBar::setOnNavigate(std::function<void(const QString&)> onNavigate)
{
    m_controller.setOnNavigate(std::move(onNavigate));
}

// Whether the Apps button shows depends on an action being set, so its visibility is worked out
// again here.
void BreadcrumbBar::setOnBackToApps(std::function<void()> onBackToApps)
{
    m_controller.setOnBackToApps(std::move(onBackToApps));
    updateNavigation();
}

void BreadcrumbBar::setOnSubmitFilter(std::function<void()> onSubmitFilter)
{
    m_controller.setOnSubmitFilter(std::move(onSubmitFilter));
}

// The star's visibility and state depend on the device and app just given, so the star and the
// navigation group are refreshed.
void BreadcrumbBar::setLocation(std::optional<DeviceInfo> device, std::optional<AppInfo> app)
{
    m_controller.setLocation(std::move(device), std::move(app));
    updateNavigation();
    updateFavoriteStar();
}

// The crumbs are given the drop actions when they are built, so they are rebuilt to pick up the
// new action.
void BreadcrumbBar::setMoveItemsAction(BreadcrumbDropDelegate::MoveItemsAction moveItems)
{
    m_dropActions.moveItems = std::move(moveItems);
    rebuildCrumbs();
}

void BreadcrumbBar::setMovePermission(BreadcrumbDropDelegate::MovePermission canMove)
{
    m_dropActions.canMove = std::move(canMove);
    rebuildCrumbs();
}

QWidget* BreadcrumbBar::createNavigationGroup()
{
    auto* group = new QFrame;
    group->setObjectName(QStringLiteral("breadcrumbNavigation"));
    group->setStyleSheet(navigationGroupStyle);
    // Kept so fitHeight can measure it and changeEvent can apply its style sheet again.
    m_navigationGroup = group;
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);

    m_appsButton = new QToolButton;
    m_appsButton->setObjectName(QStringLiteral("breadcrumbAppsButton"));
    m_appsButton->setAutoRaise(true);
    m_appsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A fixed text, not looked up in the translations.
    m_appsButton->setToolTip(QStringLiteral("Back to Apps List"));
    // The symbol names are kept as a dynamic property so updateTexts can redraw the icon in the
    // current palette. In updateTexts, symbolNames wins over symbolName.
    m_appsButton->setProperty(
        "symbolNames", QStringList { QStringLiteral("chevron.left"), QStringLiteral("square.grid.2x2") });
    // Room for two symbols and symbolPair's 2-pixel gap: 26 by 12.
    m_appsButton->setIconSize(QSize(symbolSize * 2 + 2, symbolSize));
    connect(m_appsButton, &QToolButton::clicked, this, [this] { m_controller.backToApps(); });
    row->addWidget(m_appsButton);

    m_appsDivider = new QFrame;
    m_appsDivider->setObjectName(QStringLiteral("breadcrumbAppsDivider"));
    m_appsDivider->setFrameShape(QFrame::VLine);
    m_appsDivider->setFixedHeight(14);
    row->addWidget(m_appsDivider);

    m_backButton
        = createNavigationButton(QStringLiteral("breadcrumbBackButton"), QStringLiteral("chevron.left"));
    connect(m_backButton, &QToolButton::clicked, this, [this] { m_controller.goBack(); });
    row->addWidget(m_backButton);
    m_forwardButton
        = createNavigationButton(QStringLiteral("breadcrumbForwardButton"), QStringLiteral("chevron.right"));
    connect(m_forwardButton, &QToolButton::clicked, this, [this] { m_controller.goForward(); });
    row->addWidget(m_forwardButton);
    return group;
}

// Only the symbol's name is stored. updateTexts draws the icon once every part exists, and draws
// it again on each palette change.
QToolButton* BreadcrumbBar::createNavigationButton(const QString& objectName, const QString& symbolName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setProperty("symbolName", symbolName);
    return button;
}

QWidget* BreadcrumbBar::createCrumbArea()
{
    m_crumbArea = new QScrollArea;
    m_crumbArea->setObjectName(QStringLiteral("breadcrumbCrumbArea"));
    m_crumbArea->setFrameShape(QFrame::NoFrame);
    m_crumbArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_crumbArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizable, so the crumbs' holder spans the whole viewport. The trailing stretch then keeps a
    // short trail against the left edge.
    m_crumbArea->setWidgetResizable(true);
    // Only a holder of the crumbs, which show no focus either: a click on the trail's empty end leaves
    // the keyboard where it was, and Tab passes the trail by.
    m_crumbArea->setFocusPolicy(Qt::NoFocus);
    // With both the viewport and the holder transparent, the bar's window colour shows behind the
    // crumbs.
    m_crumbArea->viewport()->setAutoFillBackground(false);
    auto* crumbs = new QWidget;
    crumbs->setAutoFillBackground(false);
    m_crumbRow = new QHBoxLayout(crumbs);
    m_crumbRow->setContentsMargins(0, 2, 0, 2);
    m_crumbRow->setSpacing(3);
    // The stretch stays the row's last item for good: rebuildCrumbs inserts every crumb before it
    // and deletes everything except it.
    m_crumbRow->addStretch(1);
    m_crumbArea->setWidget(crumbs);
    // The folder on screen stays in sight when the trail is wider than the bar.
    connect(m_crumbArea->horizontalScrollBar(), &QScrollBar::rangeChanged, m_crumbArea,
        [bar = m_crumbArea->horizontalScrollBar()](int, int maximum) { bar->setValue(maximum); });
    return m_crumbArea;
}

QWidget* BreadcrumbBar::createFavoriteStar()
{
    m_favoriteStar = new QToolButton;
    m_favoriteStar->setObjectName(QStringLiteral("breadcrumbFavoriteStar"));
    m_favoriteStar->setAutoRaise(true);
    m_favoriteStar->setContentsMargins(4, 0, 4, 0);
    connect(
        m_favoriteStar, &QToolButton::clicked, this, [this] { m_controller.toggleCurrentFolderFavorite(); });
    return m_favoriteStar;
}

QWidget* BreadcrumbBar::createViewModeSwitch()
{
    m_viewModeSwitch = new QWidget;
    m_viewModeSwitch->setObjectName(QStringLiteral("breadcrumbViewMode"));
    m_viewModeSwitch->setFixedWidth(viewModeSwitchWidth);
    auto* row = new QHBoxLayout(m_viewModeSwitch);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // In an exclusive group, checking one segment unchecks the other.
    auto* segments = new QButtonGroup(m_viewModeSwitch);
    segments->setExclusive(true);
    const auto addSegment = [&](ViewMode mode, const QString& objectName, const QString& symbolName) {
        auto* segment = new QToolButton;
        segment->setObjectName(objectName);
        segment->setCheckable(true);
        segment->setAutoRaise(true);
        segment->setProperty("symbolName", symbolName);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        segments->addButton(segment);
        row->addWidget(segment);
        // A click only asks the view model for the mode. updateViewMode sets the segments again
        // once the view model reports the change.
        connect(segment, &QToolButton::clicked, this, [this, mode] { m_controller.setViewMode(mode); });
        return segment;
    };
    // Segments appear in the order of allViewModes: list gets its own button and the other mode
    // gets the grid one.
    for (const ViewMode mode : allViewModes) {
        if (mode == ViewMode::list)
            m_listModeButton
                = addSegment(mode, QStringLiteral("breadcrumbListMode"), QStringLiteral("list.bullet"));
        else
            m_gridModeButton
                = addSegment(mode, QStringLiteral("breadcrumbGridMode"), QStringLiteral("square.grid.2x2"));
    }
    return m_viewModeSwitch;
}

QWidget* BreadcrumbBar::createFilterField()
{
    // The field's edits, Return and arrow keys all go through the controller's actions. Its text
    // is filled from the current filter, because searchTextChanged reports only later changes.
    m_filterField = new SearchField(QString(), m_controller.filterFieldActions());
    m_filterField->setObjectName(QStringLiteral("breadcrumbFilterField"));
    m_filterField->setFixedWidth(filterFieldWidth);
    m_filterField->showText(m_controller.filterText());
    return m_filterField;
}

void BreadcrumbBar::fitHeight()
{
    // The crumbs' own height, not their scroll area's (which asks for room for scroll bars it never
    // shows), beside the buttons' and the field's: a larger font makes them taller, and the bar with them.
    const QMargins trail = m_crumbRow->contentsMargins();
    int tallest = 0;
    for (const BreadcrumbItemView* crumb : std::as_const(m_crumbViews))
        tallest = std::max(tallest, crumb->sizeHint().height() + trail.top() + trail.bottom());
    // The static_casts give the initializer list a single element type, QWidget*.
    for (const QWidget* part : { m_navigationGroup, static_cast<QWidget*>(m_favoriteStar), m_viewModeSwitch,
             static_cast<QWidget*>(m_filterField) })
        tallest = std::max(tallest, part->sizeHint().height());
    const QMargins margins = layout()->contentsMargins();
    // Example: crumbs 22 high plus the row's 2 + 2 margins give 26, and the bar's 4 + 4 margins
    // bring that to 34, the minimum. The bar grows only when some part is taller than 26.
    setFixedHeight(std::max(barHeight, tallest + margins.top() + margins.bottom()));
}

bool BreadcrumbBar::event(QEvent* event)
{
    // The check on m_filterField, the last part created, keeps fitHeight from running before every
    // part it reads exists.
    const bool handled = QWidget::event(event);
    // A part's size changed (a font, a text): the bar's height may change with it.
    if (event->type() == QEvent::LayoutRequest && m_filterField)
        fitHeight();
    return handled;
}

void BreadcrumbBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Symbols and the star are drawn in the palette's colours. A style sheet takes the palette's colours
    // once, when it is applied: applied again, it takes the new ones (the desktop turned dark).
    if (event->type() == QEvent::PaletteChange && m_filterField) {
        m_navigationGroup->setStyleSheet(navigationGroupStyle);
        // updateTexts redraws each symbol and the star from the new palette, and rebuildCrumbs
        // redraws the separators, whose colour is baked into their pixmaps.
        updateTexts();
        rebuildCrumbs();
    }
}

void BreadcrumbBar::rebuildCrumbs()
{
    // A crumb whose handler runs (a drop waiting for promised files, its open menu) is not deleted
    // under it: the trail is rebuilt once that handler has returned.
    const auto handling = std::find_if(m_crumbViews.cbegin(), m_crumbViews.cend(),
        [](const BreadcrumbItemView* crumb) { return crumb->isHandling(); });
    if (handling != m_crumbViews.cend()) {
        // rebuildIfPending reads this flag when a crumb reports that its handler has ended.
        m_rebuildPending = true;
        return;
    }
    m_rebuildPending = false;
    // Everything but the trailing stretch goes; crumbs are cheap and follow the view model's list.
    while (m_crumbRow->count() > 1) {
        QLayoutItem* item = m_crumbRow->takeAt(0);
        // takeAt hands back the layout item but not its widget, so both the crumb or separator and
        // its item are deleted.
        delete item->widget();
        delete item;
    }
    m_crumbViews.clear();

    const QColor separatorColour = ViewStyle::secondaryColor(palette());
    const QList<BreadcrumbBarController::Crumb> crumbs = m_controller.crumbs();
    for (qsizetype i = 0; i < crumbs.size(); ++i) {
        if (i > 0) {
            auto* separator = new QLabel;
            separator->setObjectName(QStringLiteral("breadcrumbSeparator"));
            separator->setPixmap(Icons::pixmap(
                QStringLiteral("chevron.right"), symbolSize - 3, devicePixelRatioF(), separatorColour));
            // count() - 1 is the stretch's index, so each insert lands just before the stretch and
            // the crumbs stay in order.
            m_crumbRow->insertWidget(m_crumbRow->count() - 1, separator);
        }
        auto* crumb
            = new BreadcrumbItemView(crumbs[i], m_controller, &m_viewModel, m_transfers, m_dropActions);
        // The path is captured by value when the crumb is built. The scope marks the crumb busy,
        // so a rebuild set off by the navigation is put off instead of deleting the crumb during
        // its own signal.
        connect(crumb, &BreadcrumbItemView::clicked, this, [this, crumb, path = crumbs[i].path] {
            const BreadcrumbItemView::HandlerScope busy(*crumb);
            m_controller.clickCrumb(path);
        });
        // Queued: the crumb's handler is still on the stack when it says it has ended.
        connect(crumb, &BreadcrumbItemView::handlerEnded, this, &BreadcrumbBar::rebuildIfPending,
            Qt::QueuedConnection);
        m_crumbRow->insertWidget(m_crumbRow->count() - 1, crumb);
        m_crumbViews.append(crumb);
    }
    // The trail never shrinks below its crumbs: a wider one scrolls. Set here, because the new crumbs
    // count in the layout only once they are shown, and the scroll area would not look again.
    int trailWidth = m_crumbRow->contentsMargins().left() + m_crumbRow->contentsMargins().right();
    // Example: crumbs 40 and 60 wide with a 9-wide separator between them give 0 + 40 + (9 + 3) +
    // (60 + 3) = 115.
    for (int i = 0; i < m_crumbRow->count() - 1; ++i)
        trailWidth
            += m_crumbRow->itemAt(i)->widget()->sizeHint().width() + (i > 0 ? m_crumbRow->spacing() : 0);
    m_crumbArea->widget()->setMinimumWidth(trailWidth);
    // The crumbs' heights may change with the font or palette, so the bar is refitted after every
    // rebuild.
    fitHeight();
}

void BreadcrumbBar::rebuildIfPending()
{
    // Rebuilds only when a rebuild was actually put off. rebuildCrumbs may put it off again if
    // another crumb is still handling.
    if (m_rebuildPending)
        rebuildCrumbs();
}

void BreadcrumbBar::updateNavigation()
{
    const bool showsApps = m_controller.showsAppsButton();
    m_appsButton->setVisible(showsApps);
    m_appsDivider->setVisible(showsApps);
    m_backButton->setEnabled(m_controller.canGoBack());
    m_forwardButton->setEnabled(m_controller.canGoForward());
}

void BreadcrumbBar::updateFavoriteStar()
{
    m_favoriteStar->setVisible(m_controller.showsFavorites());
    const bool isFavorite = m_controller.isCurrentFolderFavorite();
    // A filled star for a favourite and an outline otherwise. It is drawn as text, so its colour
    // comes from the palette set below.
    m_favoriteStar->setText(isFavorite ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
    // A copy of the bar's palette with only ButtonText changed, so the star alone is tinted.
    QPalette starPalette = palette();
    starPalette.setColor(
        QPalette::ButtonText, isFavorite ? ViewStyle::favoriteColor() : ViewStyle::secondaryColor(palette()));
    m_favoriteStar->setPalette(starPalette);
    // Without a device there is no key, so the earlier tooltip is left as it was; showsFavorites
    // keeps the star hidden in that case.
    if (const auto key = m_controller.favoriteActionKey(m_viewModel.currentPath()))
        m_favoriteStar->setToolTip(L10n::text(*key));
}

void BreadcrumbBar::updateViewMode()
{
    const ViewMode mode = m_controller.viewMode();
    m_listModeButton->setChecked(mode == ViewMode::list);
    m_gridModeButton->setChecked(mode == ViewMode::grid);
}

void BreadcrumbBar::updateTexts()
{
    // Runs on each language change and each palette change. The star's tooltip is a translated key
    // too, hence the call to updateFavoriteStar.
    m_appsButton->setText(L10n::text(QStringLiteral("browser.apps")));
    m_viewModeSwitch->setAccessibleName(L10n::text(QStringLiteral("browser.viewMode")));
    m_filterField->setPlaceholderText(L10n::text(QStringLiteral("browser.filter")));
    updateFavoriteStar();

    // Each button's icon is redrawn from its stored names, using the current palette and pixel
    // ratio.
    for (QToolButton* button :
        { m_appsButton, m_backButton, m_forwardButton, m_listModeButton, m_gridModeButton }) {
        const QString symbolName = button->property("symbolName").toString();
        const QStringList symbolNames = button->property("symbolNames").toStringList();
        if (!symbolNames.isEmpty())
            button->setIcon(symbols(symbolNames, palette(), devicePixelRatioF()));
        else if (!symbolName.isEmpty())
            button->setIcon(symbol(symbolName, palette(), devicePixelRatioF()));
    }
}
