#pragma once

#include "Fixtures/EventWait.h"
#include "SyncRunTestSupport.h"

#include <QDir>

namespace SyncRunTesting {

// One two-way pair with deletion sync on, between a local folder and a simulated device side, run the
// way the sync menu runs it; the deletions that a run asks about are confirmed and kept in asked().
class SyncRunPairFixture : public DeviceFileServiceTesting::ServiceFixture {
protected:
    // The side, made by the test's SetUp(), before anything else is used.
    template <typename Side, typename... Arguments> Side& makeSide(Arguments&&... arguments)
    {
        EXPECT_TRUE(m_local.isValid());
        auto side = std::make_unique<Side>(std::forward<Arguments>(arguments)...);
        Side& made = *side;
        m_side = std::move(side);
        m_handle = m_settings.open();
        m_manager = std::make_unique<SyncManager>(*m_handle);
        m_manager->setRunDependencies(SyncManager::RunDependencies {
            [this](const DeviceInfo&, const SyncPair&) { return m_side->openBackend(); },
            privateRoot.filePath("sync"), "Studio" });
        SyncPair pair;
        pair.id = m_pairID;
        pair.deviceUDID = m_side->device().udid;
        pair.deviceName = "Pixel";
        pair.appBundleID = SyncPair::deviceStorageBundleID;
        pair.appName = "Notes";
        pair.remoteFolderPath = m_side->remoteRoot();
        pair.localFolderPath = localFolder();
        m_manager->setSyncPairs({ pair });
        m_manager->saveSyncPairs();
        return made;
    }

    QString privateFolder() const { return privateRoot.filePath("sync"); }

    SyncPair pair() const
    {
        for (const SyncPair& pair : m_manager->syncPairs()) {
            if (pair.id == m_pairID)
                return pair;
        }
        ADD_FAILURE() << "no such pair";
        return {};
    }

    QFuture<void> start()
    {
        return m_manager->syncPair(
            pair(), [this] { return QList<DeviceInfo> { m_side->device() }; },
            [this](const QList<DeletionCandidate>& candidates, DeletionConfirmation confirmation) {
                m_asked.append(candidates);
                confirmation.answer(true);
            });
    }

    static void waitFor(const QFuture<void>& run)
    {
        ASSERT_TRUE(waitUntil([&] { return run.isFinished(); }));
    }

    void sync() { waitFor(start()); }

    // Runs the pair until the side holds it where the test asked, makes the change meanwhile, lets the
    // run go on and waits for its end.
    void syncWhileHeld(const std::function<void()>& change)
    {
        const QFuture<void> run = start();
        ASSERT_TRUE(waitUntil([&] { return m_side->isHolding() || run.isFinished(); }));
        const bool held = m_side->isHolding();
        if (held)
            change();
        m_side->release();
        waitFor(run);
        ASSERT_TRUE(held) << "the run ended without reaching the held step";
    }

    void expectCompleted() const
    {
        const SyncPair current = pair();
        EXPECT_EQ(current.status, SyncStatus::completed()) << current.status.label().toStdString();
    }

    QString localFolder() const { return m_local.filePath("Pair"); }
    QString localPath(const QString& relativePath) const { return localFolder() + "/" + relativePath; }
    void writeLocal(const QString& relativePath, const QByteArray& bytes, const QDateTime& modified)
    {
        QDir().mkpath(QFileInfo(localPath(relativePath)).absolutePath());
        QFile file(localPath(relativePath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        setModified(localPath(relativePath), modified);
    }
    std::optional<QByteArray> readLocal(const QString& relativePath) const
    {
        return readFile(localPath(relativePath));
    }
    QStringList localFiles() const { return visibleFilesBelow(localFolder()); }

    // The files this computer's entry of the device's manifest tracks.
    QStringList trackedOnTheDevice() const
    {
        const std::optional<SyncManifest> manifest = m_side->manifest();
        if (!manifest)
            return {};
        QStringList files = manifest->hosts.value(m_manager->macHostID()).files.keys();
        files.sort();
        return files;
    }

    QString hostID() const { return m_manager->macHostID(); }
    const QList<DeletionCandidate>& asked() const { return m_asked; }
    DeviceSide& side() { return *m_side; }

private:
    QTemporaryDir m_local;
    TemporarySettings m_settings;
    std::unique_ptr<QSettings> m_handle;
    std::unique_ptr<DeviceSide> m_side;
    std::unique_ptr<SyncManager> m_manager;
    const QUuid m_pairID = QUuid::createUuid();
    QList<DeletionCandidate> m_asked;
};

} // namespace SyncRunTesting
