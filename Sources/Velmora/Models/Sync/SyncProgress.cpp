/*
 * Derives the texts of a run's progress from its counts, and maps the seven members to and from a
 * JSON object under fixed keys. fromJson reads them back in the struct's member order through a
 * JSONObjectReader, so the keys here and the field order there must stay in step.
 */
#include "SyncProgress.h"

#include "Platform/ByteCountFormat.h"
#include "Platform/JSONObjectReader.h"

#include <algorithm>

namespace {

constexpr QLatin1StringView totalFilesKey("totalFiles");
constexpr QLatin1StringView completedFilesKey("completedFiles");
constexpr QLatin1StringView totalBytesKey("totalBytes");
constexpr QLatin1StringView completedBytesKey("completedBytes");
constexpr QLatin1StringView currentFileBytesKey("currentFileBytes");
constexpr QLatin1StringView currentFileNameKey("currentFileName");
constexpr QLatin1StringView stageKey("stage");

} // namespace

qint64 SyncProgress::doneBytes() const
{
    // The file in flight counts as far as it has got, and the cap keeps an overshooting count from
    // passing the total: total 100, completed 90 and current 20 give 100.
    return std::min(totalBytes, completedBytes + currentFileBytes);
}

QString SyncProgress::bytesDescription() const
{
    return formatByteCount(doneBytes()) + QStringLiteral(" / ") + formatByteCount(totalBytes);
}

QString SyncProgress::progressPercentDescription() const
{
    int percent = 0;
    // No bytes at all gives "0%" rather than a division by zero. Truncation keeps 999 of 1000
    // bytes at "99%", so "100%" shows only when the done bytes reach the total.
    if (totalBytes >= 1) {
        const double fraction = std::clamp(double(doneBytes()) / double(totalBytes), 0.0, 1.0);
        percent = int(fraction * 100.0);
    }
    return QString::number(percent) + u'%';
}

QString SyncProgress::filesDescription() const
{
    if (totalFiles < 1)
        return {};
    // A file with bytes under way counts as the current one: 2 of 5 done with the third started
    // gives "3/5". The min keeps it at "5/5" at the end.
    const qint64 current = std::min(totalFiles, completedFiles + (currentFileBytes > 0 ? 1 : 0));
    return QString::number(current) + u'/' + QString::number(totalFiles);
}

QJsonObject SyncProgress::toJson() const
{
    return QJsonObject {
        { totalFilesKey, totalFiles },
        { completedFilesKey, completedFiles },
        { totalBytesKey, totalBytes },
        { completedBytesKey, completedBytes },
        { currentFileBytesKey, currentFileBytes },
        { currentFileNameKey, currentFileName },
        { stageKey, stage },
    };
}

SyncProgress SyncProgress::fromJson(const QJsonValue& json, const QStringList& codingPath)
{
    const JSONObjectReader reader(json, codingPath);
    // Aggregate initialisation: these reads must keep the member order of SyncProgress.
    return SyncProgress {
        reader.integer(totalFilesKey),
        reader.integer(completedFilesKey),
        reader.integer(totalBytesKey),
        reader.integer(completedBytesKey),
        reader.integer(currentFileBytesKey),
        reader.string(currentFileNameKey),
        reader.string(stageKey),
    };
}
