/*
 * Compares a device file with a local file in full. The local size is checked first, then the
 * backend downloads the device copy into a folder with a fresh name under the private root, and
 * both files are compared chunk by chunk. The folder's destructor removes the copy whether the
 * comparison returns or throws.
 */
#include "FullContentComparison.h"

#include "Platform/CanonicalUuid.h"
#include "Platform/PrivateFolder.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Sync/SyncDeviceBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// A chunk is 1,048,576 bytes: a 3 MiB file takes three full reads on each side, then one empty
// read that ends the loop.
constexpr qint64 chunkSize = 1 << 20;

bool sameBytes(const QString& firstPath, const QString& secondPath, qint64 size)
{
    QFile first(firstPath);
    QFile second(secondPath);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    // A file whose size on disk differs from the expected size fails before any bytes are read.
    if (first.size() != size || second.size() != size)
        return false;
    for (;;) {
        const QByteArray a = first.read(chunkSize);
        const QByteArray b = second.read(chunkSize);
        if (a != b)
            return false;
        // Both reads came back empty. They count as the true end only with no error and both files
        // at their end, so an empty read caused by an error is not taken for equality.
        if (a.isEmpty())
            return !first.error() && !second.error() && first.atEnd() && second.atEnd();
    }
}

// A folder of its own, named by a fresh UUID, in the private folder; removed with what it holds.
class PassingFolder {
public:
    explicit PassingFolder(const QString& privateRoot)
    {
        // An empty privateRoot falls back to the per-user temporary root.
        const QString root = privateRoot.isEmpty() ? PrivateFolder::perUserTemporaryRoot() : privateRoot;
        PrivateFolder::ensure(root);
        // A fresh UUID as the folder's name keeps comparisons that run at the same time apart.
        m_path = QDir(root).filePath(canonicalUuidText(QUuid::createUuid()));
        PrivateFolder::ensure(m_path);
    }
    ~PassingFolder() { QDir(m_path).removeRecursively(); }
    PassingFolder(const PassingFolder&) = delete;
    PassingFolder& operator=(const PassingFolder&) = delete;

    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    QString m_path;
};

} // namespace

FullContentComparison::FullContentComparison(SyncDeviceBackend& backend, QString privateRoot)
    : m_backend(backend)
    , m_privateRoot(std::move(privateRoot))
{
}

bool FullContentComparison::holdsSameBytes(
    const QString& localPath, const QString& remotePath, qint64 size) const
{
    // This size check costs nothing on the device, so a mismatch skips the download.
    if (QFileInfo(localPath).size() != size)
        return false;
    try {
        const PassingFolder folder(m_privateRoot);
        const QString copy = folder.filePath(QStringLiteral("device-copy"));
        m_backend.downloadFile(remotePath, copy, size, {});
        return sameBytes(localPath, copy, size);
    } catch (const std::exception& error) {
        qCInfo(DiagnosticsLogger::shared().transfer, "Could not compare %s in full: %s",
            qUtf8Printable(remotePath), error.what());
        return false;
    }
}
