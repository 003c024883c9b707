#pragma once

#include "Platform/URLOpener.h"
#include "Services/Devices/DeviceManagerDependencies.h"
#include "Views/Shell/AppContext.h"
#include "Views/Shell/MainWindow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class AppDelegate;
class DeletionAlertPresenter;
class DeletionConfirmationQueue;
class DeviceManager;
class LeftoverCopiesCleanup;
class LocalTemporaryRecord;
class QuitShortcuts;
class TransferProcessRegistry;
class FavoritesManager;
class LanguageManager;
class QSettings;
class SyncManager;

class UpdateCheckerService;

// The application object: owns the application-wide objects for the whole run and shares them with
// every main window through one AppContext, opens main windows (1200 by 800, or the largest size that
// fits on a smaller screen, frame included), the settings window, and carries out quitting. Each shared object is made once, when the application object is.
class VelmoraApp : public QObject {
    Q_OBJECT
public:
    // What the application object is built from; tests give a temporary store, simulated devices and a
    // recorder of the exit.
    struct Setup {
        // The settings store of the shared objects (the language manager keeps its own).
        std::unique_ptr<QSettings> settings;
        DeviceManagerDependencies deviceManagerDependencies;
        // The process-wide one unless given; it must outlive the application object.
        LanguageManager* languageManager = nullptr;
        // Ends the event loop with the status; QCoreApplication::exit unless given.
        std::function<void(int status)> exit;
        // Opens web addresses (the update's homepage); the desktop's browser unless given.
        std::unique_ptr<URLOpener> urlOpener;
        // The private per-user folder in which the drag and preview copies that earlier runs left are
        // removed at start; nothing is removed when empty.
        QString leftoverCopiesRoot;
        // The per-user state folder in which this run records the hidden copies it makes beside the
        // user's files (downloads in progress), and in whose records of earlier runs those left behind
        // are found and removed at start; nothing is recorded or removed when empty.
        QString stateRoot;

        // The user's settings store, the real devices, the shared language manager, the user's private
        // and state folders.
        static Setup standard();
    };

    static constexpr int defaultWindowWidth = 1200;
    static constexpr int defaultWindowHeight = 800;
    // How long the end of the application waits, once in all, for the transfers it has ended to go (the
    // tools that transfers run, the uploads to an iPhone removing their hidden parts): a killed tool goes
    // at once, and its runner looks at its stop four times a second.
    static constexpr std::chrono::milliseconds transferProcessesEndWait { 3000 };

    explicit VelmoraApp(QObject* parent = nullptr);
    explicit VelmoraApp(Setup setup, QObject* parent = nullptr);
    // Closes the windows that are still open before the shared objects they refer to go.
    ~VelmoraApp() override;

    AppContext& context() { return m_context; }
    QSettings& settings() { return *m_settings; }

    // Opens the first main window and hands over to the delegate's launch steps.
    MainWindow* launch();
    MainWindow* openMainWindow();
    // The main windows not yet closed, oldest first.
    QList<MainWindow*> mainWindows() const;

    // Shows the one settings window, opening it on first use.
    void showSettings();
    QWidget* settingsWindow() const { return m_settingsWindow; }

    // The termination request of the Quit command (from any window) and of the last main window's close:
    // the settings store is written out, the tools that transfers run and the uploads to an iPhone are
    // ended (an upload removes its hidden part from the phone), and the copies of downloads still running
    // are removed, then the application ends with status 0. Other running transfers and device work are
    // not waited for.
    void quit();

private:
    // What every end of the application does before the process goes.
    void finishRun();
    // The tools that transfers run end first, so that nothing writes into what is removed after them.
    void endTransfers();

    std::unique_ptr<QSettings> m_settings;
    // Holds this run's claim on the private folder's copies.
    std::unique_ptr<LeftoverCopiesCleanup> m_leftoverCopies;
    // Installed for the whole run; none without a state folder.
    std::shared_ptr<LocalTemporaryRecord> m_temporaries;
    // Installed for the whole run.
    std::shared_ptr<TransferProcessRegistry> m_transferProcesses;
    std::function<void(int)> m_exit;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<QuitShortcuts> m_quitShortcuts;
    std::unique_ptr<DeviceManager> m_deviceManager;
    std::unique_ptr<FavoritesManager> m_favoritesManager;
    std::unique_ptr<URLOpener> m_urlOpener;
    std::unique_ptr<UpdateCheckerService> m_updateChecker;
    std::unique_ptr<SyncManager> m_syncManager;
    std::unique_ptr<DeletionConfirmationQueue> m_deletionConfirmations;
    LanguageManager& m_languageManager;
    AppContext m_context;
    QList<QPointer<MainWindow>> m_mainWindows;
    QPointer<QWidget> m_settingsWindow;
    // Goes before the queue whose questions it asks.
    std::unique_ptr<DeletionAlertPresenter> m_deletionAlerts;
};
