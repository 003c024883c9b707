/*
 * Lists a folder tree for an upload and totals a download's progress. collect() walks into
 * subfolders without following links, keeps folders, links and regular files, then sorts them by
 * the NFC code points of each relative path. collectWithoutLinks() filters that list and logs each
 * link it drops. stats() counts everything that is not a real folder.
 */
#include "LocalFileTree.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

// Hidden and system entries are included; "." and ".." are left out, so no folder is listed as
// itself or as its parent.
constexpr QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

QList<LocalFileTree::Entry> LocalFileTree::collect(const QString& folder)
{
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || !folderInfo.isReadable())
        throw VelmoraError::fileIOError(QStringLiteral("Cannot enumerate %1").arg(folder));
    const QDir root(folder);
    QList<Entry> entries;
    QDirIterator iterator(folder, everyEntry, QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        iterator.next();
        const QFileInfo info = iterator.fileInfo();
        // A link to a folder is kept as a non-directory entry and is not walked into.
        const bool isDirectory = info.isDir() && !info.isSymLink();
        if (!isDirectory && !info.isSymLink() && !info.isFile())
            continue;
        entries.append({ root.relativeFilePath(iterator.filePath()), isDirectory });
    }
    // Code point order of the canonical form: a folder sorts before everything inside it.
    struct Keyed {
        QList<uint> key;
        Entry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(entries.size()));
    for (Entry& entry : entries)
        keyed.push_back(
            { entry.relativePath.normalized(QString::NormalizationForm_C).toUcs4(), std::move(entry) });
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& left, const Keyed& right) {
        // A proper prefix sorts first, so "a" comes before "a/b".
        return std::lexicographical_compare(
            left.key.begin(), left.key.end(), right.key.begin(), right.key.end());
    });
    entries.clear();
    for (Keyed& item : keyed)
        entries.append(std::move(item.entry));
    return entries;
}

QList<LocalFileTree::Entry> LocalFileTree::collectWithoutLinks(const QString& folder)
{
    QList<Entry> entries = collect(folder);
    const QDir root(folder);
    entries.removeIf([&root](const Entry& entry) {
        const QString path = root.filePath(entry.relativePath);
        if (!QFileInfo(path).isSymLink())
            return false;
        qCWarning(DiagnosticsLogger::shared().transfer, "Skipped symbolic link %s", qUtf8Printable(path));
        return true;
    });
    return entries;
}

LocalFileTree::Stats LocalFileTree::stats(const QString& folder)
{
    Stats stats;
    QDirIterator iterator(folder, everyEntry, QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        iterator.next();
        const QFileInfo info = iterator.fileInfo();
        if (info.isDir() && !info.isSymLink())
            continue;
        ++stats.files;
        // Entries that are not regular files, such as a dangling link, add to the count but not to
        // the bytes.
        stats.bytes += info.isFile() ? info.size() : 0;
    }
    return stats;
}
