/*
 * Builds the app list pane as a stack of four pages (loading, error, empty and list) and switches
 * between them whenever the view model's loading flag, error or app list changes. Row presses go
 * to AppRowClicks, which turns them into highlight or open requests by bundle identifier; these
 * are matched against the view model's current apps before being passed on. The rows are rebuilt
 * from scratch on every apps change and then marked again for highlight and opening. While the
 * pane is shown, it filters key presses for its whole window and hands them to the view model; its
 * first show starts the load.
 */
#include "AppListView.h"

#include "ViewModels/AppList/AppRowClicks.h"
#include "Views/AppList/AppRow.h"
#include "Views/Components/CustomEmptyStateView.h"
#include "Views/Components/TextInput.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyleHints>
#include <QToolBar>
#include <QVBoxLayout>

AppListView::AppListView(
    const DeviceInfo& device, AppListViewModel::Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(new AppListViewModel(device, std::move(dependencies), this))
    , m_clicks(new AppRowClicks(
          std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval()), {}, this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("appListView"));
    connect(m_clicks, &AppRowClicks::highlightRequested, this, [this](const QString& bundleIdentifier) {
        if (const std::optional<AppInfo> app = appWithIdentifier(bundleIdentifier))
            m_viewModel->highlight(*app);
    });
    connect(m_clicks, &AppRowClicks::openRequested, this, [this](const QString& bundleIdentifier) {
        if (const std::optional<AppInfo> app = appWithIdentifier(bundleIdentifier)) {
            m_viewModel->highlight(*app);
            m_viewModel->openHighlightedApp();
        }
    });
    m_loadingPage = createLoadingPage();
    m_errorPage = createErrorPage();
    m_emptyPage = new CustomEmptyStateView(QStringLiteral("No Apps"), QStringLiteral("app.dashed"),
        QStringLiteral("No apps with File Sharing enabled found"));
    m_emptyPage->setObjectName(QStringLiteral("appListEmpty"));
    // createListPage builds a QScrollArea, so this cast holds.
    m_listPage = static_cast<QScrollArea*>(createListPage());
    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(m_errorPage);
    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(m_listPage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    connect(m_viewModel, &AppListViewModel::isLoadingChanged, this, &AppListView::updatePage);
    connect(m_viewModel, &AppListViewModel::errorMessageChanged, this, &AppListView::updatePage);
    connect(m_viewModel, &AppListViewModel::appsChanged, this, [this] {
        rebuildRows();
        updatePage();
    });
    connect(m_viewModel, &AppListViewModel::highlightedAppChanged, this, &AppListView::updateHighlight);
    connect(m_viewModel, &AppListViewModel::openingAppIDChanged, this, &AppListView::updateOpening);
    connect(m_viewModel, &AppListViewModel::appOpened, this, &AppListView::appOpened);
    // Shows the page for the view model's starting state before any change signal arrives.
    updatePage();
}

AppListView::~AppListView()
{
    // The filter sits on the application object, not on this widget, so it is removed here while
    // the view is still intact.
    if (m_monitoring)
        qApp->removeEventFilter(this);
}

void AppListView::setSyncMenu(QWidget* menu)
{
    // The toolbar is made on the first call and put above the page stack; its expanding spacer
    // pushes each menu added later to the trailing end.
    if (!m_toolBar) {
        m_toolBar = new QToolBar;
        m_toolBar->setObjectName(QStringLiteral("appListToolBar"));
        m_toolBar->setIconSize(QSize(18, 18));
        auto* spacer = new QWidget;
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_toolBar->addWidget(spacer);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_toolBar);
    }
    m_toolBar->addWidget(menu);
}

QWidget* AppListView::createLoadingPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("appListLoading"));
    auto* spinner = new QProgressBar(page);
    // A range of 0 to 0 turns the bar into a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    auto* label = new QLabel(QStringLiteral("Loading apps\u2026"), page);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* AppListView::createErrorPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("appListError"));
    auto* retry = new QPushButton(QStringLiteral("Retry"), page);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setDefault(true);
    connect(retry, &QPushButton::clicked, this, [this] { m_viewModel->loadApps(); });
    // Kept so updatePage can put the error message at index 1, between the top stretch and Retry.
    m_errorLayout = new QVBoxLayout(page);
    m_errorLayout->setSpacing(12);
    m_errorLayout->addStretch(1);
    m_errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    m_errorLayout->addStretch(1);
    return page;
}

QWidget* AppListView::createListPage()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("appList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFocusPolicy(Qt::StrongFocus);
    auto* container = new QWidget(scroll);
    m_rowLayout = new QVBoxLayout(container);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    // The trailing stretch keeps the rows at the top; rebuildRows inserts the rows before it.
    m_rowLayout->addStretch(1);
    scroll->setWidget(container);
    return scroll;
}

QString AppListView::currentStateName() const
{
    const QWidget* page = m_pages->currentWidget();
    if (page == m_loadingPage)
        return QStringLiteral("loading");
    if (page == m_errorPage)
        return QStringLiteral("error");
    if (page == m_emptyPage)
        return QStringLiteral("empty");
    return QStringLiteral("list");
}

void AppListView::updatePage()
{
    // Loading wins over an error, and an error wins over an empty list.
    if (m_viewModel->isLoading()) {
        m_pages->setCurrentWidget(m_loadingPage);
    } else if (const std::optional<QString>& error = m_viewModel->errorMessage()) {
        // The previous message view is deleted and replaced, so only one message ever stands above
        // Retry; on the first error m_errorState is null and the delete does nothing.
        delete m_errorState;
        m_errorState = new CustomEmptyStateView(
            QStringLiteral("Error"), QStringLiteral("exclamationmark.triangle"), *error);
        m_errorState->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        m_errorLayout->insertWidget(1, m_errorState);
        m_pages->setCurrentWidget(m_errorPage);
    } else if (m_viewModel->apps().isEmpty()) {
        m_pages->setCurrentWidget(m_emptyPage);
    } else {
        m_pages->setCurrentWidget(m_listPage);
        // Gives the list the keyboard as soon as it appears with apps.
        m_listPage->setFocus();
    }
}

void AppListView::takeKeyboard()
{
    // The list takes the keyboard only when it is the current page and on screen; otherwise the
    // pane does when visible, and when neither is visible nothing changes.
    if (m_pages->currentWidget() == m_listPage && m_listPage->isVisible())
        m_listPage->setFocus(Qt::OtherFocusReason);
    else if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

std::optional<AppInfo> AppListView::appWithIdentifier(const QString& bundleIdentifier) const
{
    // The apps may have been listed anew since the press.
    for (const AppInfo& app : m_viewModel->apps()) {
        if (app.bundleIdentifier == bundleIdentifier)
            return app;
    }
    return std::nullopt;
}

void AppListView::rebuildRows()
{
    // The old rows are deleted before the new ones are inserted, one position at a time ahead of
    // the stretch, in the view model's order.
    qDeleteAll(m_rows);
    m_rows.clear();
    int position = 0;
    for (const AppInfo& app : m_viewModel->apps()) {
        auto* row = new AppRow(app);
        // The handler captures only the identifier, so a press is later resolved against whatever
        // apps are listed then.
        connect(row, &AppRow::pressed, m_clicks,
            [clicks = m_clicks, id = app.bundleIdentifier](
                quint64 timestamp, bool isDoubleClick) { clicks->press(id, timestamp, isDoubleClick); });
        m_rowLayout->insertWidget(position++, row);
        m_rows.insert(app.bundleIdentifier, row);
    }
    // New rows start unselected and not opening, so the view model's current highlight and opening
    // state are applied again.
    updateHighlight();
    updateOpening();
}

void AppListView::updateHighlight()
{
    const std::optional<AppInfo>& highlighted = m_viewModel->highlightedApp();
    for (AppRow* row : std::as_const(m_rows))
        row->setSelected(highlighted && row->app().bundleIdentifier == highlighted->bundleIdentifier);
    if (highlighted) {
        // Scrolls, with no margin, just far enough to bring the highlighted row on screen.
        if (AppRow* row = m_rows.value(highlighted->bundleIdentifier))
            m_listPage->ensureWidgetVisible(row, 0, 0);
    }
}

void AppListView::updateOpening()
{
    const std::optional<QString>& opening = m_viewModel->openingAppID();
    for (AppRow* row : std::as_const(m_rows))
        row->setOpening(opening && row->app().bundleIdentifier == *opening);
}

// The window system hides and shows the widgets of a window it minimises and restores (spontaneous
// events): the list stays in its window meanwhile, so it neither disappears nor appears.
void AppListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_viewModel->handleAppear();
    // The flag keeps the filter from being installed twice across shows and tells the destructor
    // whether to remove it.
    if (!m_monitoring) {
        qApp->installEventFilter(this);
        m_monitoring = true;
    }
    // No text field keeps the keyboard when the list comes on screen.
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == window())
        focused->clearFocus();
    // Only the first real show loads; later shows just call handleAppear, and a new load then
    // comes from Retry.
    if (!m_loadStarted) {
        m_loadStarted = true;
        m_viewModel->loadApps();
    }
}

void AppListView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    if (m_monitoring) {
        qApp->removeEventFilter(this);
        m_monitoring = false;
    }
    m_viewModel->handleDisappear();
}

bool AppListView::eventFilter(QObject* watched, QEvent* event)
{
    // Any other event passes on untouched.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // Key presses aimed at other windows are left alone.
    if (!target || target->window() != window())
        return false;
    // The keys of another part of the window that holds the keyboard (the sidebar) are its own.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != this && !isAncestorOf(focused))
        return false;
    // A text field keeps its keys, so typing in it does not move through the list.
    if (isTextInput(focused) || isTextInput(target))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The key is kept from its target exactly when the view model says it handled it.
    return m_viewModel->handleKey(key->key(), key->modifiers(), key->text());
}
