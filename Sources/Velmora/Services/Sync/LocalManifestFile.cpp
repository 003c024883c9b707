/*
 * Reads and writes the pair's manifest file, whose path the constructor fixes once by joining the
 * folder with SyncManifest::fileName. read() turns every failure into no manifest, logging all but
 * a missing file. write() encodes first and only then opens a ReplacingFile, so an encoding
 * failure never touches the disk.
 */
#include "LocalManifestFile.h"

#include "Platform/JSONDecodingError.h"
#include "Platform/ReplacingFile.h"
#include "Platform/DiagnosticsLogger.h"

#include <QDir>
#include <QFile>

LocalManifestFile::LocalManifestFile(const QString& folderPath)
    : m_path(QDir(folderPath).filePath(SyncManifest::fileName))
{
}

std::optional<SyncManifest> LocalManifestFile::read() const
{
    QFile file(m_path);
    // A missing file is the ordinary case before any run has written one, so it gives nothing
    // without a warning.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(DiagnosticsLogger::shared().transfer).noquote()
            << "Cannot read the sync manifest" << m_path << "-" << file.errorString();
        return std::nullopt;
    }
    try {
        return SyncManifest::decode(file.readAll());
    } catch (const JSONDecodingError& error) {
        qCWarning(DiagnosticsLogger::shared().transfer).noquote()
            << "Ignoring the sync manifest" << m_path << "-" << error.logText();
        return std::nullopt;
    }
}

bool LocalManifestFile::write(const SyncManifest& manifest) const
{
    const auto bytes = manifest.encode();
    if (!bytes) {
        qCWarning(DiagnosticsLogger::shared().transfer).noquote()
            << "The sync manifest cannot be encoded; keeping" << m_path << "as it is";
        return false;
    }
    ReplacingFile file(m_path);
    // The chain stops at the first step that fails; commit() comes last, after every byte has been
    // written.
    if (!file.open() || !file.write(bytes->constData(), bytes->size()) || !file.commit()) {
        qCWarning(DiagnosticsLogger::shared().transfer).noquote()
            << "Cannot write the sync manifest" << m_path;
        return false;
    }
    return true;
}
