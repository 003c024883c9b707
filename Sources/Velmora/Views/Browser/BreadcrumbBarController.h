#pragma once

#include "Models/Devices/AppInfo.h"
#include "Models/Devices/DeviceInfo.h"
#include "ViewModels/Browser/ViewMode.h"
#include "Views/Browser/SearchFieldController.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class FavoritesManager;
class FileBrowserViewModel;

// The rules of a browser pane's path bar: going back to the app list, back and forward in the history,
// the crumbs of the folder on screen, the favourite star of a folder, the list/grid switch and the
// filter field. It keeps no state of its own: everything comes from the pane's view model and the
// favourites store, so the bar shows again whatever they publish.
class BreadcrumbBarController {
public:
    struct Crumb {
        QString name;
        QString path;
        bool isCurrent = false; // the last crumb only

        bool operator==(const Crumb&) const = default;
    };

    static constexpr const char* addToFavoritesKey = "browser.addToFavorites";
    static constexpr const char* removeFromFavoritesKey = "browser.removeFromFavorites";
    // The favourite's name for the folder on screen when the pane has no crumbs.
    static constexpr const char* unnamedFolderName = "Folder";

    // Both must outlive the controller. Without a favourites store there are no favourites, as
    // without a device.
    BreadcrumbBarController(FileBrowserViewModel& viewModel, FavoritesManager* favorites);

    // Opens a crumb's folder (the browser navigates there, recording history).
    void setOnNavigate(std::function<void(const QString& path)> onNavigate);
    // Returns the window to the app list; none where that makes no sense.
    void setOnBackToApps(std::function<void()> onBackToApps);
    // Return pressed in the filter field.
    void setOnSubmitFilter(std::function<void()> onSubmitFilter);
    // The browsed device and, for an iOS app container, the app; favourites are kept for these.
    void setLocation(std::optional<DeviceInfo> device, std::optional<AppInfo> app);

    // ---- Navigation group ----
    // Set, and the pane is not on an Android phone (a pane without a device counts as not Android).
    bool showsAppsButton() const;
    void backToApps() const;
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack() const;
    void goForward() const;

    // ---- Crumbs ----
    QList<Crumb> crumbs() const;
    // A click on the crumb of the folder on screen first empties the filter; every click navigates,
    // also to the folder on screen.
    void clickCrumb(const QString& path) const;

    // ---- Favourites (only with a device and a store) ----
    bool showsFavorites() const { return m_device && m_favorites; }
    bool isFavorite(const QString& path) const;
    bool isCurrentFolderFavorite() const;
    // The text key of the star's help and a crumb's menu entry; none without a device.
    std::optional<QString> favoriteActionKey(const QString& path) const;
    // Removes every favourite of this device, path and app, or appends one named name; saved at once.
    // Without a device nothing happens.
    void toggleFavorite(const QString& path, const QString& name) const;
    // The star: the folder on screen, named after its crumb.
    void toggleCurrentFolderFavorite() const;

    // ---- View mode and filter ----
    ViewMode viewMode() const;
    void setViewMode(ViewMode mode) const;
    QString filterText() const;
    // The filter field's binding and keys.
    SearchFieldController::Actions filterFieldActions() const;

private:
    std::optional<QString> bundleIdentifier() const;

    FileBrowserViewModel& m_viewModel;
    FavoritesManager* m_favorites;
    std::function<void(const QString&)> m_onNavigate;
    std::function<void()> m_onBackToApps;
    std::function<void()> m_onSubmitFilter;
    std::optional<DeviceInfo> m_device;
    std::optional<AppInfo> m_app;
};
