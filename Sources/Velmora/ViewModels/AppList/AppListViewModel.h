#pragma once

#include "Models/Devices/AppInfo.h"
#include "Models/Devices/DeviceInfo.h"
#include "ViewModels/Browser/TypeaheadSearch.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class SyncManager;

// The list of an iOS device's apps that share their documents, as the app list shows it: loading,
// the apps or the error of the last load, the highlighted row (the keyboard cursor), the app being
// opened, and type-ahead over the display names. Opening an app hands it to the window, which then
// shows that app's container instead of the list.
//
// Lives and changes on the GUI thread only. The lockdown session and the listing block, so a load runs
// them on a background thread and applies the result on a later turn of the event loop; a load whose
// view model is gone by then changes nothing.
class AppListViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<AppInfo> apps READ apps NOTIFY appsChanged)
    Q_PROPERTY(std::optional<AppInfo> highlightedApp READ highlightedApp NOTIFY highlightedAppChanged)
    Q_PROPERTY(std::optional<QString> openingAppID READ openingAppID NOTIFY openingAppIDChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    // Lists the file-sharing apps of the device with that identifier; runs on a background thread,
    // blocks there and throws what the session or the listing throws.
    using AppLoader = std::function<QList<AppInfo>(const QString& udid)>;

    struct Dependencies {
        // A lockdown session for the device and AppLister when absent.
        AppLoader loadApps;
        TypeaheadSearch::Clock typeaheadClock;
        // Told which device is browsed while the list is on screen; none when absent.
        SyncManager* syncManager = nullptr;
    };

    // What a key pressed while the list is shown does.
    enum class KeyAction { pass, selectNext, selectPrevious, openHighlighted, typeahead };

    AppListViewModel(const DeviceInfo& device, Dependencies dependencies, QObject* parent = nullptr);

    const DeviceInfo& device() const { return m_device; }
    const QList<AppInfo>& apps() const { return m_apps; }
    const std::optional<AppInfo>& highlightedApp() const { return m_highlightedApp; }
    const std::optional<QString>& openingAppID() const { return m_openingAppID; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const QString& typeaheadBuffer() const { return m_typeahead.buffer(); }
    // The device's name, or "iOS Device" while it has none.
    QString windowTitle() const;
    // The title of a device's app list: its name, or "iOS Device" while it has none (or an empty one).
    static QString windowTitle(const DeviceInfo& device);

    // Loads the apps; the returned future finishes once the result has been applied. A success replaces
    // the apps and clears the highlight; a failure keeps the apps and sets the error text.
    QFuture<void> loadApps();

    // A click on a row.
    void highlight(const AppInfo& app);
    // The down and up arrow keys: one row on, staying at either end; with nothing (or a vanished app)
    // highlighted, the first app.
    void selectNextApp();
    void selectPreviousApp();
    // One typed character: highlights the app whose display name begins with the letters typed in
    // quick succession (the browser's type-ahead rules).
    void handleTypeahead(const QString& character);
    // Return, Ctrl+O, Ctrl+Down and a double click: opens the highlighted app; nothing when none is.
    void openHighlightedApp();

    // The key's action: Down, Up and Return alone; Ctrl+O and Ctrl+Down (Shift allowed; not with Alt or
    // Meta) open; a letter, digit, punctuation mark or symbol typed without Ctrl, Alt and Meta goes to
    // the type-ahead; everything else passes on.
    static KeyAction actionForKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    // Carries the action out; returns false for pass.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

    // The list came on screen: the sync manager browses this device, no app.
    void handleAppear();
    // The list went: the sync manager forgets this device, unless it browses another device or an app.
    void handleDisappear();

signals:
    void appsChanged();
    void highlightedAppChanged();
    void openingAppIDChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    // The user opened this app: the window shows its container now.
    void appOpened(const AppInfo& app);

private:
    qsizetype highlightedIndex() const;
    void setHighlightedApp(const std::optional<AppInfo>& app);
    void setIsLoading(bool isLoading);
    void setErrorMessage(const std::optional<QString>& errorMessage);

    DeviceInfo m_device;
    Dependencies m_dependencies;
    QList<AppInfo> m_apps;
    std::optional<AppInfo> m_highlightedApp;
    std::optional<QString> m_openingAppID;
    bool m_isLoading = true;
    std::optional<QString> m_errorMessage;
    TypeaheadSearch m_typeahead;
};
