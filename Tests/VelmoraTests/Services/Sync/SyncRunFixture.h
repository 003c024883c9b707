#pragma once

#include "SyncRunTestSupport.h"

#include <QDir>

namespace SyncRunTesting {

// What the fixtures of sync runs share: the device side of the pair over one of the peers, and the
// pair's folder on this computer.
class SyncRunFixture : public DeviceFileServiceTesting::ServiceFixture {
protected:
    // The side over peer, made once by the test's SetUp() before anything else is used.
    DeviceSide& makeSide(Peer peer)
    {
        switch (peer) {
        case Peer::iOS:
            m_side = std::make_unique<iOSSide>(privateFolder());
            break;
        case Peer::adb:
            phones.clear(); // MTP reaches no phone: every request goes through the tool
            m_side = std::make_unique<ADBSide>(
                [this](ADBToolLocator locator) { return dependencies(std::move(locator)); }, privateFolder());
            break;
        case Peer::mtp:
            m_side = std::make_unique<MTPSide>(phone, dependencies(), privateFolder());
            break;
        }
        return *m_side;
    }

    QString privateFolder() const { return privateRoot.filePath("sync"); }
    // Where runs keep the records of what they leave behind: a restart keeps it.
    QString stateFolder() const { return stateRoot.filePath("sync"); }
    // The computer starts again: its temporary directory (which holds the private folders) is emptied,
    // and nothing else.
    void restart()
    {
        QDir temporary(privateRoot.path());
        for (const QString& name :
            temporary.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = temporary.filePath(name);
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                ASSERT_TRUE(QDir(path).removeRecursively()) << path.toStdString();
            else
                ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
        }
    }

    QString localFolder() const { return m_local.filePath("Pair"); }
    QString localPath(const QString& relativePath) const { return localFolder() + "/" + relativePath; }
    void writeLocal(const QString& relativePath, const QByteArray& bytes, const QDateTime& modified = past())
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

    QTemporaryDir m_local;
    std::unique_ptr<DeviceSide> m_side;
};

} // namespace SyncRunTesting
