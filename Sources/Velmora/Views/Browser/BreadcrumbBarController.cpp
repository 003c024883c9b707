/*
 * Answers the breadcrumb bar's questions and carries out its actions by reading and calling the
 * pane's view model and the favourites store. It holds only the callbacks and the location it is
 * given. The bar sets these, then asks the show and can methods whenever it refreshes. The action
 * methods either forward to the view model or call a stored callback, and do nothing while that
 * callback is unset. Favourites are keyed by the device's udid, the folder path and, inside an app
 * container, the app's bundle identifier.
 */
#include "Views/Browser/BreadcrumbBarController.h"

#include "Services/Devices/FavoritesManager.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <utility>

BreadcrumbBarController::BreadcrumbBarController(FileBrowserViewModel& viewModel, FavoritesManager* favorites)
    : m_viewModel(viewModel)
    , m_favorites(favorites)
{
}

void BreadcrumbBarController::setOnNavigate(std::function<void(const QString&)> onNavigate)
{
    m_onNavigate = std::move(onNavigate);
}

void BreadcrumbBarController::setOnBackToApps(std::function<void()> onBackToApps)
{
    m_onBackToApps = std::move(onBackToApps);
}

void BreadcrumbBarController::setOnSubmitFilter(std::function<void()> onSubmitFilter)
{
    m_onSubmitFilter = std::move(onSubmitFilter);
}

void BreadcrumbBarController::setLocation(std::optional<DeviceInfo> device, std::optional<AppInfo> app)
{
    m_device = std::move(device);
    m_app = std::move(app);
}

bool BreadcrumbBarController::showsAppsButton() const
{
    const auto& device = m_viewModel.activeDevice();
    // Example: with an action set and an active device whose platform is Android, the button is
    // hidden; with no active device at all, it shows.
    return m_onBackToApps && !(device && device->platform == DevicePlatform::android);
}

void BreadcrumbBarController::backToApps() const
{
    if (m_onBackToApps)
        m_onBackToApps();
}

bool BreadcrumbBarController::canGoBack() const
{
    // From the second history entry on: at index 0 there is nothing earlier to go back to.
    return m_viewModel.historyIndex() >= 1;
}

bool BreadcrumbBarController::canGoForward() const
{
    return m_viewModel.canGoForward();
}

void BreadcrumbBarController::goBack() const
{
    m_viewModel.goBack();
}

void BreadcrumbBarController::goForward() const
{
    m_viewModel.goForward();
}

QList<BreadcrumbBarController::Crumb> BreadcrumbBarController::crumbs() const
{
    const auto& components = m_viewModel.breadcrumbs();
    QList<Crumb> crumbs;
    crumbs.reserve(components.size());
    for (qsizetype i = 0; i < components.size(); ++i)
        crumbs.append({ components[i].name, components[i].path, i == components.size() - 1 });
    return crumbs;
}

void BreadcrumbBarController::clickCrumb(const QString& path) const
{
    // Clicking the folder already on screen empties the filter first, then navigates like any
    // other crumb.
    if (path == m_viewModel.currentPath())
        m_viewModel.setSearchText(QString());
    if (m_onNavigate)
        m_onNavigate(path);
}

bool BreadcrumbBarController::isFavorite(const QString& path) const
{
    // showsFavorites is checked first, so m_device is only dereferenced when it holds a device and
    // a store exists.
    return showsFavorites() && m_favorites->isFavorite(m_device->udid, path, bundleIdentifier());
}

bool BreadcrumbBarController::isCurrentFolderFavorite() const
{
    return isFavorite(m_viewModel.currentPath());
}

std::optional<QString> BreadcrumbBarController::favoriteActionKey(const QString& path) const
{
    if (!showsFavorites())
        return std::nullopt;
    return QString::fromLatin1(isFavorite(path) ? removeFromFavoritesKey : addToFavoritesKey);
}

void BreadcrumbBarController::toggleFavorite(const QString& path, const QString& name) const
{
    if (!showsFavorites())
        return;
    // The app's display name is passed only inside an app container, where bundleIdentifier also
    // holds a value.
    m_favorites->toggleFavorite(m_device->udid, name, path, bundleIdentifier(),
        m_app ? std::optional<QString>(m_app->displayName) : std::nullopt);
}

void BreadcrumbBarController::toggleCurrentFolderFavorite() const
{
    const auto& components = m_viewModel.breadcrumbs();
    // With no crumbs, the folder gets the fixed fallback name.
    const QString name
        = components.isEmpty() ? QString::fromLatin1(unnamedFolderName) : components.constLast().name;
    toggleFavorite(m_viewModel.currentPath(), name);
}

ViewMode BreadcrumbBarController::viewMode() const
{
    return m_viewModel.viewMode();
}

void BreadcrumbBarController::setViewMode(ViewMode mode) const
{
    m_viewModel.setViewMode(mode);
}

QString BreadcrumbBarController::filterText() const
{
    return m_viewModel.searchText();
}

SearchFieldController::Actions BreadcrumbBarController::filterFieldActions() const
{
    // The submit action captures this, so it reads m_onSubmitFilter when Return is pressed and
    // picks up a callback set after the field was built.
    FileBrowserViewModel* viewModel = &m_viewModel;
    return {
        [viewModel](const QString& text) { viewModel->setSearchText(text); },
        [this] {
            if (m_onSubmitFilter)
                m_onSubmitFilter();
        },
        [viewModel] { viewModel->selectNextItem(); },
        [viewModel] { viewModel->selectPreviousItem(); },
    };
}

std::optional<QString> BreadcrumbBarController::bundleIdentifier() const
{
    // Empty outside an app container, so favourites outside one are keyed by device and path
    // alone.
    if (!m_app)
        return std::nullopt;
    return m_app->bundleIdentifier;
}
