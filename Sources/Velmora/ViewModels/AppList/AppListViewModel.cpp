/*
 * Implements the app list's view model. loadApps runs the injected loader on a background thread
 * and applies its apps, or its error, back on this object's thread. The keyboard, click and
 * type-ahead handlers all move one shared highlight, which is stored as an AppInfo and found again
 * in m_apps by bundle identifier. handleKey maps a key through actionForKey and then calls the
 * matching method. The private setters emit their change signals only on a real change, and
 * handleAppear and handleDisappear keep the sync manager's active device in step with the list
 * being on screen.
 */
#include "AppListViewModel.h"

#include "Bridge/ErrorDescription.h"
#include "Platform/Background.h"
#include "Platform/QueuedContinuation.h"
#include "Services/iOS/AppLister.h"
#include "Services/iOS/LockdownSession.h"
#include "Services/Sync/SyncManager.h"

namespace {

// The default loader opens a lockdown session to the device and lists its file-sharing apps
// through it. Both calls block, so it only runs inside loadApps' background task.
QList<AppInfo> listAppsOfDevice(const QString& udid)
{
    LockdownSession session(udid);
    return AppLister::listFileSharingApps(session);
}

// Only the first character counts, and it must be a letter, digit, punctuation mark or symbol.
// Empty text, whitespace and control characters therefore pass on.
bool startsTypeahead(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first.isLetter() || first.isNumber() || first.isPunct() || first.isSymbol();
}

} // namespace

AppListViewModel::AppListViewModel(const DeviceInfo& device, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_dependencies(std::move(dependencies))
    , m_typeahead(m_dependencies.typeaheadClock ? m_dependencies.typeaheadClock
                                                : TypeaheadSearch::Clock(std::chrono::steady_clock::now))
{
    // Without an injected loader the device itself is asked, and without an injected clock the
    // type-ahead is timed by the steady clock.
    if (!m_dependencies.loadApps)
        m_dependencies.loadApps = listAppsOfDevice;
}

QString AppListViewModel::windowTitle() const
{
    return windowTitle(m_device);
}

QString AppListViewModel::windowTitle(const DeviceInfo& device)
{
    return device.shownName();
}

QFuture<void> AppListViewModel::loadApps()
{
    setIsLoading(true);
    // The old error is cleared when loading starts, so a retry after a failure shows no stale
    // message while it runs.
    setErrorMessage(std::nullopt);
    // The loader and udid are copied into the task, so the background thread reads no member of
    // this object.
    const QFuture<QList<AppInfo>> loading
        = runInBackground([load = m_dependencies.loadApps, udid = m_device.udid] { return load(udid); },
            TaskPriority::userInitiated);
    // The handler runs back on this object's thread, where m_apps and the signals may be touched.
    return continueOnThreadOf(this, loading, [this](const QFuture<QList<AppInfo>>& result) {
        try {
            // result() rethrows what the loader threw; the catch then keeps the previous apps and
            // sets only the error text.
            m_apps = result.result();
            emit appsChanged();
            // A fresh list drops the highlight, since the highlighted app may no longer be in it.
            setHighlightedApp(std::nullopt);
        } catch (...) {
            setErrorMessage(describeError(std::current_exception()));
        }
        // Loading ends after a success and after a failure alike.
        setIsLoading(false);
    });
}

void AppListViewModel::highlight(const AppInfo& app)
{
    setHighlightedApp(app);
}

// Because the highlight is an app value and not an index, it is looked up again by bundle
// identifier. The result is -1 when nothing is highlighted or the app is no longer listed.
qsizetype AppListViewModel::highlightedIndex() const
{
    if (!m_highlightedApp)
        return -1;
    for (qsizetype index = 0; index < m_apps.size(); ++index) {
        if (m_apps.at(index).bundleIdentifier == m_highlightedApp->bundleIdentifier)
            return index;
    }
    return -1;
}

void AppListViewModel::selectNextApp()
{
    if (m_apps.isEmpty())
        return;
    const qsizetype current = highlightedIndex();
    // With 3 apps: index -1 goes to row 0, index 0 goes to row 1, and index 2 stays at 2 through
    // the min with size - 1.
    setHighlightedApp(m_apps.at(current < 0 ? 0 : std::min(m_apps.size() - 1, current + 1)));
}

void AppListViewModel::selectPreviousApp()
{
    if (m_apps.isEmpty())
        return;
    const qsizetype current = highlightedIndex();
    // max(current, 1) - 1 keeps the first row in place: index 0 gives 0, index 2 gives 1, and -1
    // (none or vanished) gives row 0.
    setHighlightedApp(m_apps.at(current < 0 ? 0 : std::max<qsizetype>(current, 1) - 1));
}

void AppListViewModel::handleTypeahead(const QString& character)
{
    QStringList names;
    // The names are rebuilt on each keystroke in list order, so the index the type-ahead returns
    // indexes m_apps directly.
    names.reserve(m_apps.size());
    for (const AppInfo& app : m_apps)
        names.append(app.displayName);
    if (const std::optional<qsizetype> chosen = m_typeahead.typeIndex(character, names, highlightedIndex()))
        setHighlightedApp(m_apps.at(*chosen));
}

void AppListViewModel::openHighlightedApp()
{
    if (!m_highlightedApp)
        return;
    // The app is copied before the signals, so the app that is emitted stays the same even if a
    // receiver changes the highlight.
    const AppInfo app = *m_highlightedApp;
    // Nothing in this class clears openingAppID again once it is set.
    m_openingAppID = app.bundleIdentifier;
    emit openingAppIDChanged();
    emit appOpened(app);
}

AppListViewModel::KeyAction AppListViewModel::actionForKey(
    int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Keypad arrows carry the keypad flag; it changes nothing here.
    modifiers &= ~Qt::KeypadModifier;
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    const bool otherModifier = modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::MetaModifier);
    // Ctrl together with Alt or Meta passes on. Ctrl with or without Shift opens only on O or
    // Down, and a Ctrl key never reaches the type-ahead.
    if (command) {
        if (otherModifier)
            return KeyAction::pass;
        return key == Qt::Key_O || key == Qt::Key_Down ? KeyAction::openHighlighted : KeyAction::pass;
    }
    if (otherModifier)
        return KeyAction::pass;
    // Arrows and Return act only when no modifier is left, so Shift+Down falls through to the
    // type-ahead test.
    if (modifiers == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Down:
            return KeyAction::selectNext;
        case Qt::Key_Up:
            return KeyAction::selectPrevious;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return KeyAction::openHighlighted;
        default:
            break;
        }
    }
    return startsTypeahead(text) ? KeyAction::typeahead : KeyAction::pass;
}

bool AppListViewModel::handleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    switch (actionForKey(key, modifiers, text)) {
    case KeyAction::pass:
        return false;
    case KeyAction::selectNext:
        selectNextApp();
        return true;
    case KeyAction::selectPrevious:
        selectPreviousApp();
        return true;
    case KeyAction::openHighlighted:
        openHighlightedApp();
        return true;
    case KeyAction::typeahead:
        // Only the first character of the event's text is handed on, one character per call.
        handleTypeahead(text.left(1));
        return true;
    }
    return false;
}

void AppListViewModel::handleAppear()
{
    // Without a sync manager the list reports nothing.
    if (!m_dependencies.syncManager)
        return;
    m_dependencies.syncManager->setActiveDevice(m_device);
    m_dependencies.syncManager->setActiveApp(std::nullopt);
}

void AppListViewModel::handleDisappear()
{
    SyncManager* sync = m_dependencies.syncManager;
    if (!sync)
        return;
    // The device is cleared only while the sync manager still shows this device with no app. If an
    // opened app or another device's list took over meanwhile, that newer state is kept.
    if (sync->activeDevice() && sync->activeDevice()->udid == m_device.udid && !sync->activeApp())
        sync->setActiveDevice(std::nullopt);
}

// Each setter emits only on a real change: setHighlightedApp with the app already highlighted
// emits nothing.
void AppListViewModel::setHighlightedApp(const std::optional<AppInfo>& app)
{
    if (m_highlightedApp == app)
        return;
    m_highlightedApp = app;
    emit highlightedAppChanged();
}

void AppListViewModel::setIsLoading(bool isLoading)
{
    if (m_isLoading == isLoading)
        return;
    m_isLoading = isLoading;
    emit isLoadingChanged();
}

void AppListViewModel::setErrorMessage(const std::optional<QString>& errorMessage)
{
    if (m_errorMessage == errorMessage)
        return;
    m_errorMessage = errorMessage;
    emit errorMessageChanged();
}
