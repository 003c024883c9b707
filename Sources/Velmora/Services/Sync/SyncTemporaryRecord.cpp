#include "SyncTemporaryRecord.h"

#include "Platform/DiagnosticsLogger.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::mutex SyncTemporaryRecord::s_lock;

namespace {

QJsonObject stored(QSettings& settings)
{
    return QJsonDocument::fromJson(settings.value(SyncTemporaryRecord::key).toByteArray()).object();
}

} // namespace

SyncTemporaryRecord::SyncTemporaryRecord(QString settingsFile, QSettings::Format format, QString pairKey)
    : m_settingsFile(std::move(settingsFile))
    , m_format(format)
    , m_pairKey(std::move(pairKey))
{
}

QStringList SyncTemporaryRecord::noted(QSettings& settings) const
{
    QStringList paths;
    for (const QJsonValue& path : stored(settings).value(m_pairKey).toArray())
        paths.append(path.toString());
    return paths;
}

void SyncTemporaryRecord::change(const std::function<void(QStringList&)>& edit)
{
    const std::lock_guard lock(s_lock);
    QSettings settings(m_settingsFile, m_format);
    QStringList paths = noted(settings);
    const QStringList before = paths;
    edit(paths);
    if (paths == before)
        return;
    QJsonObject all = stored(settings);
    if (paths.isEmpty())
        all.remove(m_pairKey);
    else
        all.insert(m_pairKey, QJsonArray::fromStringList(paths));
    if (all.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, QJsonDocument(all).toJson(QJsonDocument::Compact));
    // A name is noted before its upload starts: it must be stored should the application end during it.
    settings.sync();
}

void SyncTemporaryRecord::note(const QString& remotePath)
{
    const QString path = QDir::cleanPath(remotePath);
    change([&](QStringList& paths) {
        if (!paths.contains(path))
            paths.append(path);
    });
}

void SyncTemporaryRecord::forget(const QString& remotePath)
{
    const QString path = QDir::cleanPath(remotePath);
    change([&](QStringList& paths) { paths.removeAll(path); });
}

QStringList SyncTemporaryRecord::leftBehind(const QString& root, const QStringList& met)
{
    QStringList metPaths;
    for (const QString& path : met)
        metPaths.append(QDir::cleanPath(path));
    const QString cleanRoot = QDir::cleanPath(root);
    const QString below = cleanRoot.endsWith(QLatin1Char('/')) ? cleanRoot : cleanRoot + QLatin1Char('/');
    QStringList ours;
    change([&](QStringList& paths) {
        paths.removeIf([&](const QString& path) {
            if (metPaths.contains(path)) {
                ours.append(path);
                return false;
            }
            return path.startsWith(below);
        });
    });
    return ours;
}

void SyncTemporaryRecord::removeLeftBehind(
    const QString& root, const QStringList& met, const std::function<void(const QString&)>& deleteFile)
{
    for (const QString& path : leftBehind(root, met)) {
        try {
            deleteFile(path);
            forget(path);
            qCInfo(DiagnosticsLogger::shared().transfer, "Removed %s, left by a copy cut short",
                qUtf8Printable(path));
        } catch (const std::exception& error) {
            qCWarning(DiagnosticsLogger::shared().transfer, "Could not remove %s: %s", qUtf8Printable(path),
                error.what());
        }
    }
}
