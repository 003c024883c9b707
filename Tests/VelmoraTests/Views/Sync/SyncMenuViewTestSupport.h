/*
 * Each test builds one fixture: a temporary computer folder, a private folder holding the
 * simulated device and the manager's run data, throwaway settings behind a SyncManager, and, once
 * openBrowser is called, a browser pane with a SyncMenuView in its toolbar. The constructor gives
 * every run the manager starts an ObservedBackend over the simulated side. Its upload hook goes
 * through m_uploads only while m_holdUploads is set, so a test can stop a run mid-upload and
 * inspect the views. Tests must call openBrowser before using m_menu and should end their runs
 * with waitUntilNoRun. TearDown opens the gate first, so a held run cannot block that last wait.
 */
#pragma once

// The sync menu in a browser pane over the simulated iPhone, with real sync runs: a sync manager on a
// store of its own, the deletion questions' queue, and file panels that answer as the test says.

#include "VelmoraTests/Views/Browser/BrowserViewTestSupport.h"

#include "VelmoraTests/Services/Sync/SyncRunTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/Gate.h"
#include "Services/AppNotifications.h"
#include "Services/Sync/DeletionConfirmationQueue.h"
#include "Views/AppList/AppListView.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Sync/DeletionAlertPresenter.h"
#include "Views/Sync/SyncBannerArea.h"
#include "Views/Sync/SyncDeletionAlert.h"
#include "Views/Sync/SyncMenuPopover.h"
#include "Views/Sync/SyncMenuView.h"
#include "Views/Sync/SyncPairRow.h"
#include "Views/Sync/SyncProgressBannerView.h"
#include "Views/Sync/SyncSettingsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace SyncMenuViewTesting {

using namespace SyncRunTesting;

// File panels whose sync folder answers the test gives, one per question.
class SyncFolderPanels : public ScriptedFilePanels {
public:
    // Answers handed out in order, one per chooseSyncFolder call; once the list is empty, every
    // further question gets nullopt, the same as a cancelled panel.
    QList<std::optional<QString>> syncFolders;
    // Every prompt and message the panel was asked with, in order, so tests can check its wording
    // and how many times it was asked.
    QStringList prompts;
    QStringList messages;
    // What the panel's window does to others while it asks (a modal dialog closes an open popup).
    std::function<void()> whileAsking;

    // runWhileOpen comes before anything is recorded, so a test's whileOpen hook can destroy the
    // pane inside the question; whileAsking runs after recording and before the answer is
    // returned.
    std::optional<QString> chooseSyncFolder(QWidget*, const QString& prompt, const QString& message) override
    {
        runWhileOpen();
        prompts.append(prompt);
        messages.append(message);
        if (whileAsking)
            whileAsking();
        return syncFolders.isEmpty() ? std::nullopt : syncFolders.takeFirst();
    }
};

// Uses the simulated device's bundle id, the same one addPair stores, so the pairs tests add
// belong to the app the pane shows.
inline AppInfo notes()
{
    return { SimulatedAppDevice::bundleId, "Notes", true, true };
}

class SyncMenuViewTest : public ::testing::Test {
protected:
    // The backend factory runs once per sync run, not once per test; its upload callback ignores
    // the gate unless m_holdUploads is true, so runs go straight through by default.
    SyncMenuViewTest()
    {
        EXPECT_TRUE(m_local.isValid());
        m_manager.setRunDependencies(SyncManager::RunDependencies {
            [this](const DeviceInfo&, const SyncPair&) -> std::shared_ptr<SyncDeviceBackend> {
                return std::make_shared<ObservedBackend>(
                    m_side.openBackend(),
                    [this](int) {
                        if (m_holdUploads)
                            m_uploads.pass();
                    },
                    false, false);
            },
            m_private.filePath("sync"), "Studio" });
    }

    // Opening the gate must come first: a run still held at an upload would never end and
    // waitUntilNoRun would fail; the pane goes only after every run has stopped, and processEvents
    // then delivers what its destruction queued.
    void TearDown() override
    {
        m_uploads.open();
        waitUntilNoRun();
        m_browser.reset();
        QCoreApplication::processEvents();
    }

    // A browser pane of the iPhone's app container with the sync menu in its toolbar, showing folder.
    FileBrowserView& openBrowser(const QString& folder = "/Documents")
    {
        // Any earlier pane is replaced; the final wait holds until folder has finished its first
        // listing, so tests start with the pane's rows already loaded.
        FileBrowserController::Inputs inputs;
        inputs.device = m_side.device();
        inputs.app = notes();
        inputs.initialPath = folder;
        FileBrowserController::Environment environment;
        environment.syncManager = &m_manager;
        m_browser = std::make_unique<FileBrowserView>(inputs, environment, m_transfers, m_panels);
        // The menu's device list always holds just the simulated iPhone.
        m_menu = new SyncMenuView({ m_manager, [this] { return QList<DeviceInfo> { m_side.device() }; },
            m_questions, m_panels });
        m_browser->setSyncMenu(m_menu);
        m_browser->resize(900, 600);
        m_browser->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_browser.get()));
        EXPECT_TRUE(waitUntil([&] {
            return !m_browser->viewModel().isLoading() && m_browser->viewModel().currentPath() == folder;
        }));
        return *m_browser;
    }

    // The pair is appended and saved at once, so the stored settings hold it before any view
    // opens; setUp may change any field first, and the returned copy is what later checks compare
    // with current().
    SyncPair addPair(const QString& remote, const QString& localName, const std::function<void(SyncPair&)>& setUp = {})
    {
        SyncPair pair;
        pair.id = QUuid::createUuid();
        pair.deviceUDID = m_side.device().udid;
        pair.deviceName = "Anna's iPhone";
        pair.appBundleID = SimulatedAppDevice::bundleId;
        pair.appName = "Notes";
        pair.remoteFolderPath = remote;
        pair.localFolderPath = m_local.filePath(localName);
        if (setUp)
            setUp(pair);
        QList<SyncPair> pairs = m_manager.syncPairs();
        pairs.append(pair);
        m_manager.setSyncPairs(pairs);
        m_manager.saveSyncPairs();
        return pair;
    }

    // Returns the manager's live copy, which runs keep updating; an unknown id records a failure
    // and returns a default pair instead of stopping the test.
    SyncPair current(const QUuid& id) const
    {
        for (const SyncPair& pair : m_manager.syncPairs()) {
            if (pair.id == id)
                return pair;
        }
        ADD_FAILURE() << "no pair " << id.toString().toStdString();
        return {};
    }

    // Clicks the menu only when no popover exists, so calling this with one already open returns
    // it instead of toggling it closed.
    SyncMenuPopover& openPopover()
    {
        if (!m_menu->popover())
            QTest::mouseClick(m_menu, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return m_menu->popover() != nullptr; }));
        return *m_menu->popover();
    }

    // Looks up a descendant by object name; when none exists the failure is recorded with the name
    // and null is returned.
    template <typename Widget>
    Widget* in(QWidget& parent, const char* name)
    {
        auto* found = parent.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Only pairs still in the manager's list are checked; processEvents afterwards delivers the
    // updates the runs' ends queued, so the views show the final state.
    void waitUntilNoRun()
    {
        EXPECT_TRUE(
            waitUntil([&] {
                return std::none_of(m_manager.syncPairs().cbegin(), m_manager.syncPairs().cend(),
                    [&](const SyncPair& pair) { return m_manager.isRunning(pair.id); });
            }));
        QCoreApplication::processEvents();
    }

    // Missing parent folders are created and an existing file is overwritten; a failed open stops
    // only this helper, since ASSERT returns from it.
    void writeLocal(const QString& relativePath, const QByteArray& bytes)
    {
        const QString path = m_local.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    Gate m_uploads; // destroyed after the runs it holds
    // Read by every upload callback; while false, uploads never touch the gate.
    std::atomic_bool m_holdUploads = false;
    QTemporaryDir m_local;
    QTemporaryDir m_private;
    // Declaration order matters here: m_side uses m_private, m_handle comes from m_settings and
    // m_manager uses m_handle, so each must stay declared after what it uses.
    iOSSide m_side { m_private.filePath("side") };
    TemporarySettings m_settings;
    std::unique_ptr<QSettings> m_handle = m_settings.open();
    SyncManager m_manager { *m_handle };
    DeletionConfirmationQueue m_questions;
    TransferViewModel m_transfers;
    SyncFolderPanels m_panels;
    // Declared after the manager, the queue and the panels, so on destruction the pane goes before
    // everything it refers to.
    std::unique_ptr<FileBrowserView> m_browser;
    // Not owned by the fixture; tests that destroy the pane or the menu set it back to null.
    SyncMenuView* m_menu = nullptr;
};

} // namespace SyncMenuViewTesting
