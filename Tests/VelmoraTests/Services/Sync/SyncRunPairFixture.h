#pragma once

#include "SyncRunFixture.h"

namespace SyncRunTesting {

// One two-way pair with deletion sync on, between a local folder and a simulated device side, run the
// way the sync menu runs it; the deletions that a run asks about are confirmed and kept in asked().
class SyncRunPairFixture : public SyncRunFixture {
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
            [this](const DeviceInfo&, const SyncPair&) { return m_side->openBackend(); }, privateFolder(),
            "Studio" });
        SyncPair pair = pairOver(*m_side, localFolder(), usualDeviceName(*m_side));
        pair.id = m_pairID;
        m_manager->setSyncPairs({ pair });
        m_manager->saveSyncPairs();
        return made;
    }
    // The fake adb tool as the side, with no phone over MTP: every request goes through the tool.
    ADBSide& makeToolSide()
    {
        phones.clear();
        return makeSide<ADBSide>(
            [this](ADBToolLocator locator) { return dependencies(std::move(locator)); }, privateFolder());
    }
    // The side over peer: the simulated iPhone, the fake adb tool alone, or the simulated MTP phone.
    void makeSideOver(Peer peer)
    {
        switch (peer) {
        case Peer::iOS:
            makeSide<iOSSide>(privateFolder());
            break;
        case Peer::adb:
            makeToolSide();
            break;
        case Peer::mtp:
            makeSide<MTPSide>(phone, dependencies(), privateFolder());
            break;
        }
    }

    SyncPair pair() const
    {
        for (const SyncPair& pair : m_manager->syncPairs()) {
            if (pair.id == m_pairID)
                return pair;
        }
        ADD_FAILURE() << "no such pair";
        return {};
    }

    // Changes the pair's settings, as the sync settings sheet does.
    void configure(const std::function<void(SyncPair&)>& change)
    {
        SyncPair changed = pair();
        change(changed);
        m_manager->updateSyncPair(changed);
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

    void sync() { waitFor(start()); }

    // Runs the pair until the side holds it where the test asked, makes the change meanwhile, lets the
    // run go on and waits for its end.
    void syncWhileHeld(const std::function<void()>& change) { runWhileHeld(*m_side, start(), change); }

    void expectCompleted() const
    {
        const SyncPair current = pair();
        EXPECT_EQ(current.status, SyncStatus::completed()) << current.status.label().toStdString();
    }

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
    TemporarySettings m_settings;
    std::unique_ptr<QSettings> m_handle;
    std::unique_ptr<SyncManager> m_manager;
    const QUuid m_pairID = QUuid::createUuid();
    QList<DeletionCandidate> m_asked;
};

} // namespace SyncRunTesting
