/*
 * Makes one UUID-named folder under a private temporary root for a single manifest transfer, and
 * removes it and its contents in the destructor. A failure to make it is logged, not thrown.
 * m_folder then stays empty, so path(), read() and write() give nothing or false.
 */
#include "TemporaryManifestCopy.h"

#include "Bridge/VelmoraError.h"
#include "Platform/CanonicalUuid.h"
#include "Platform/PrivateFolder.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Sync/LocalManifestFile.h"

#include <QDir>
#include <QUuid>

TemporaryManifestCopy::TemporaryManifestCopy(const QString& privateRoot)
{
    const QString root = privateRoot.isEmpty() ? PrivateFolder::perUserTemporaryRoot() : privateRoot;
    try {
        PrivateFolder::ensure(root);
        const QString folder = QDir(root).filePath(canonicalUuidText(QUuid::createUuid()));
        PrivateFolder::ensure(folder);
        // Set only once both folders exist, so a failure leaves the object invalid and the
        // destructor removes nothing.
        m_folder = folder;
    } catch (const VelmoraError& error) {
        qCWarning(DiagnosticsLogger::shared().transfer, "No temporary folder for a sync manifest: %s",
            error.what());
    }
}

TemporaryManifestCopy::~TemporaryManifestCopy()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

QString TemporaryManifestCopy::path() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(SyncManifest::fileName);
}

std::optional<SyncManifest> TemporaryManifestCopy::read() const
{
    if (m_folder.isEmpty())
        return std::nullopt;
    return LocalManifestFile(m_folder).read();
}

bool TemporaryManifestCopy::write(const SyncManifest& manifest) const
{
    return !m_folder.isEmpty() && LocalManifestFile(m_folder).write(manifest);
}
