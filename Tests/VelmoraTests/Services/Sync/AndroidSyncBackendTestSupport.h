/*
 * Shared fixture and data builders for tests of the Android sync backend. pattern makes
 * predictable file contents and manifestFor makes a manifest with one host. The fixture adds two
 * folders to the simulated-phone service of its base: one for the computer's side of the pair and
 * one private to the backend. Tests write and read the computer's side through writeLocal and
 * readLocal. They check through privateFiles that the backend left nothing behind in its private
 * folder.
 */
#pragma once

#include "Fixtures/SyncPrinting.h"
#include "Services/Sync/AndroidSyncBackend.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace AndroidSyncBackendTesting {

// Bytes cycle through 23 consecutive characters starting at first. So pattern(3) is "abc", and
// byte 23 wraps back to 'a'.
inline QByteArray pattern(qint64 size, char first = 'a')
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 index = 0; index < size; ++index)
        bytes[index] = char(first + index % 23);
    return bytes;
}

// Holds one host entry under the given key, whose file list holds a.txt at 3 bytes, so a test has
// a tracked base to compare against.
inline SyncManifest manifestFor(const QString& host)
{
    SyncHostEntry entry;
    entry.macName = QStringLiteral("Studio");
    entry.deviceUDID = QStringLiteral("PHONE0001");
    entry.remoteFolderPath = QStringLiteral("/sdcard/Pair");
    entry.localFolderPath = QStringLiteral("/home/anna/Pair");
    entry.lastSynced = QDateTime(QDate(2024, 6, 1), QTime(9, 15, 30), Qt::UTC);
    entry.files.insert(
        QStringLiteral("a.txt"), SyncFileEntry { 3, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC) });
    SyncManifest manifest;
    manifest.hosts.insert(host, entry);
    return manifest;
}

using Reports = std::vector<std::pair<qint64, qint64>>;

// The service over simulated phones, a local folder for the computer's side of the pair and a private
// folder of the backend's own, so that tests can see it left nothing there.
class AndroidSyncBackendFixture : public DeviceFileServiceTesting::ServiceFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        ASSERT_TRUE(m_private.isValid());
    }

    // This is only a path: nothing here creates the "private" folder.
    QString privateRoot() const { return m_private.filePath(QStringLiteral("private")); }
    QString localPath(const QString& name) const { return m_local.filePath(name); }

    // Creates any missing parent folders first, so names such as "sub/b.txt" work; the assertions
    // stop the calling test on a failed open or a short write.
    void writeLocal(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(localPath(name)).absolutePath());
        QFile file(localPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Gives nullopt when the file cannot be opened, so a test can tell a missing file from an
    // empty one.
    std::optional<QByteArray> readLocal(const QString& name) const
    {
        QFile file(localPath(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    static QStringList entriesOf(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The files in the private folder, below the folders a passage may leave.
    QStringList privateFiles() const
    {
        QStringList files;
        // Looks one level below each entry of the private root, so the names are listed without
        // their folder.
        for (const QString& entry : entriesOf(privateRoot()))
            files += entriesOf(privateRoot() + QLatin1Char('/') + entry);
        return files;
    }

    // Forwards the callable unchanged to the base fixture's offMainThread.
    template <typename Fn> auto off(Fn fn) { return offMainThread(fn); }

    QTemporaryDir m_local;
    QTemporaryDir m_private;
};

} // namespace AndroidSyncBackendTesting
