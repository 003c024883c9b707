/*
 * Keeps, for one run of a pair, a file of the hidden temporary names and reserved local paths that
 * the run may leave behind, and uses the same kind of file from the pair's earlier runs to remove
 * their leftovers. Names are drawn in batches and written before newName() hands them out; note(),
 * noteAside() and the reservation calls add entries one write at a time, and end() shrinks the
 * file to what may still be present or removes it. All member state is guarded by m_lock, while
 * the settings key of earlier versions is read and rewritten under the process-wide
 * s_settingsLock. takeEarlier() runs at most once per record, and removeLeftBehind() sets m_root,
 * on which covers() and isBelowRoot() depend.
 */
#include "SyncTemporaryRecord.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/HiddenTemporaryName.h"
#include "Platform/PrivateFolder.h"
#include "Services/Sync/SyncPath.h"
#include "Services/Sync/SyncTemporaryRecordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

// Shared by every record in the process, so that the read-modify-write of the settings key by runs
// of different pairs cannot interleave and lose another pair's entry.
std::mutex SyncTemporaryRecord::s_settingsLock;

namespace {

// Enough for most runs in one write; a run of many files takes a few more, each four times larger.
constexpr qsizetype firstBatch = 128;
// Worked example: the batches hold 128, then 512, then 2048 names, so a run that uploads 700 files
// writes names three times (128 + 512 = 640 falls short of 700).
constexpr qsizetype batchGrowth = 4;

QString usualRoot(const QString& privateRoot)
{
    return privateRoot.isEmpty() ? PrivateFolder::perUserTemporaryRoot() : privateRoot;
}

QString usualStateRoot(const QString& stateRoot)
{
    return stateRoot.isEmpty() ? PrivateFolder::perUserStateRoot() : stateRoot;
}

const QString folderName = QStringLiteral("sync-temporaries");

// A missing or unparsable value yields a null document, whose object() is empty, so callers see no
// names rather than an error.
QJsonObject earlierVersionRecord(QSettings& settings)
{
    return QJsonDocument::fromJson(settings.value(SyncTemporaryRecord::key).toByteArray()).object();
}

} // namespace

// m_folder is built from m_stateRoot, which relies on m_stateRoot being declared, and so
// initialised, before it.
SyncTemporaryRecord::SyncTemporaryRecord(
    QString privateRoot, QString stateRoot, QString settingsFile, QSettings::Format format, QString pairKey)
    : m_stateRoot(usualStateRoot(stateRoot))
    , m_folder(folderIn(m_stateRoot))
    , m_temporaryFolder(QDir(usualRoot(privateRoot)).filePath(folderName))
    , m_settingsFile(std::move(settingsFile))
    , m_format(format)
    , m_pairKey(std::move(pairKey))
    , m_nextBatch(firstBatch)
{
}

SyncTemporaryRecord::~SyncTemporaryRecord()
{
    end();
}

// m_unwritable is set first, so that any later newName(), note() or reserve() finds no file and
// cannot make one: names given after this point go unrecorded.
void SyncTemporaryRecord::end()
{
    const std::lock_guard lock(m_lock);
    m_unwritable = true;
    m_ready.clear();
    m_earlier.clear();
    if (!m_file)
        return;
    // Nothing may remain on either side, so the file goes; otherwise it is rewritten with the
    // sorted present names, each aside one still carrying the name it had, plus every reservation
    // that may still hold an empty file.
    if (m_present.isEmpty() && m_reservations.isEmpty()) {
        m_file->remove();
    } else {
        QStringList left(m_present.cbegin(), m_present.cend());
        left.sort();
        for (QString& name : left) {
            if (m_asideOf.contains(name))
                name = SyncTemporaryRecordFile::asideEntry(name, m_asideOf.value(name));
        }
        // The file is let go whether or not the rewrite succeeded; only a successful rewrite
        // counts as a write.
        if (m_file->rewrite(m_root, left, m_reservations.values()))
            ++m_writes;
    }
    m_file.reset();
}

QString SyncTemporaryRecord::folderIn(const QString& root)
{
    return QDir(usualStateRoot(root)).filePath(folderName);
}

void SyncTemporaryRecord::requireFolder() const
{
    try {
        PrivateFolder::ensureWithParents(m_stateRoot);
        PrivateFolder::ensure(m_folder);
    } catch (const VelmoraError& error) {
        throw VelmoraError::fileIOError(
            QStringLiteral("Could not keep a record of the sync's temporary files: %1").arg(error.detail()));
    }
}

int SyncTemporaryRecord::writes() const
{
    const std::lock_guard lock(m_lock);
    return m_writes;
}

// A name from the batch is marked present, so end() keeps it unless forget() is called; when no
// batch can be written, the fresh name is neither recorded nor marked present.
QString SyncTemporaryRecord::newName()
{
    const std::lock_guard lock(m_lock);
    if (m_ready.isEmpty() && !addBatch())
        return HiddenTemporaryName::make();
    const QString name = m_ready.takeLast();
    m_present.insert(name);
    return name;
}

// Only the last component of the cleaned path is kept, so the same hidden name in two folders
// shares one entry.
void SyncTemporaryRecord::note(const QString& remotePath)
{
    const std::lock_guard lock(m_lock);
    record(SyncPath::lastComponent(QDir::cleanPath(remotePath)));
}

void SyncTemporaryRecord::noteAside(const QString& remotePath, const QString& target)
{
    const std::lock_guard lock(m_lock);
    record(SyncPath::lastComponent(QDir::cleanPath(remotePath)), target);
}

void SyncTemporaryRecord::forget(const QString& remotePath)
{
    const std::lock_guard lock(m_lock);
    m_present.remove(SyncPath::lastComponent(QDir::cleanPath(remotePath)));
}

// The entry has no device or inode yet; reserved() later replaces it under the same cleaned path,
// since QHash::insert overwrites the earlier value.
bool SyncTemporaryRecord::reserve(const QString& localPath)
{
    const std::lock_guard lock(m_lock);
    return recordReservation({ QDir::cleanPath(localPath), std::nullopt });
}

void SyncTemporaryRecord::reserved(const QString& localPath, quint64 device, quint64 inode)
{
    const std::lock_guard lock(m_lock);
    recordReservation(
        { QDir::cleanPath(localPath), SyncTemporaryRecordFile::Reservation::File { device, inode } });
}

void SyncTemporaryRecord::release(const QString& localPath)
{
    const std::lock_guard lock(m_lock);
    m_reservations.remove(QDir::cleanPath(localPath));
}

// When the file has to be made here, makeFile() counts its creation as one write and the append
// counts a second.
bool SyncTemporaryRecord::recordReservation(const SyncTemporaryRecordFile::Reservation& reservation)
{
    if (!m_file && !(m_file = makeFile({})))
        return false;
    if (m_unwritable || !m_file->append(reservation))
        return false;
    ++m_writes;
    m_reservations.insert(reservation.path, reservation);
    return true;
}

QString SyncTemporaryRecord::privateCopyFolder() const
{
    return QDir(m_temporaryFolder).filePath(QStringLiteral("copies"));
}

// m_handedOut holds the names already in the file, so a name that newName() gave costs no write
// here, and a repeated note() of the same name writes only once.
void SyncTemporaryRecord::record(const QString& name, const QString& asideOf)
{
    if (!asideOf.isEmpty())
        m_asideOf.insert(name, asideOf);
    if (!m_handedOut.contains(name)) {
        const QStringList names { asideOf.isEmpty() ? name
                                                    : SyncTemporaryRecordFile::asideEntry(name, asideOf) };
        // A new file is created holding names, so a single write covers both the creation and the
        // entry.
        if (m_file ? !m_file->append(names) : !(m_file = makeFile(names)))
            return; // unrecorded: a hidden file is then the only cost
        ++m_writes;
        m_handedOut.insert(name);
    }
    m_present.insert(name);
}

// A folder or creation failure sets m_unwritable for good, so later calls return at once instead
// of retrying the disk for every file.
std::unique_ptr<SyncTemporaryRecordFile> SyncTemporaryRecord::makeFile(const QStringList& names)
{
    if (m_unwritable)
        return nullptr;
    try {
        requireFolder();
    } catch (const VelmoraError& error) {
        qCWarning(DiagnosticsLogger::shared().transfer, "Sync temporaries go unrecorded: %s", error.what());
        m_unwritable = true;
        return nullptr;
    }
    std::unique_ptr<SyncTemporaryRecordFile> file
        = SyncTemporaryRecordFile::create(m_folder, m_pairKey, m_root, names);
    m_unwritable = !file;
    if (file && names.isEmpty())
        ++m_writes; // otherwise counted by the caller, as the write of its names
    return file;
}

// Draws until m_nextBatch distinct names that were never handed out are found; the batch size
// grows only after a successful write, and m_ready is replaced, which newName() calls only when it
// is empty.
bool SyncTemporaryRecord::addBatch()
{
    QStringList names;
    names.reserve(m_nextBatch);
    QSet<QString> drawn;
    while (names.size() < m_nextBatch) {
        const QString name = HiddenTemporaryName::make();
        if (!m_handedOut.contains(name) && !drawn.contains(name)) {
            drawn.insert(name);
            names.append(name);
        }
    }
    if (m_file ? !m_file->append(names) : !(m_file = makeFile(names)))
        return false;
    ++m_writes;
    m_nextBatch *= batchGrowth;
    for (const QString& name : names)
        m_handedOut.insert(name);
    m_ready = std::move(names);
    return true;
}

// The trailing slash keeps a sibling such as /a/bc from counting as below /a/b; with an empty
// m_root, every absolute path counts as below.
bool SyncTemporaryRecord::isBelowRoot(const QString& path) const
{
    const QString below = m_root.endsWith(QLatin1Char('/')) ? m_root : m_root + QLatin1Char('/');
    return path.startsWith(below);
}

// An empty record root matches any scan. A record for the scanned folder or a subfolder of it is
// covered, but one for a parent folder is not, so removeLeftBehind() releases it untouched.
bool SyncTemporaryRecord::covers(const QString& recordRoot) const
{
    if (recordRoot.isEmpty())
        return true;
    const QString cleaned = QDir::cleanPath(recordRoot);
    return cleaned == m_root || isBelowRoot(cleaned);
}

// The flag is set first so that the files are taken at most once per record. The run's own file is
// skipped, and takeIdle() is trusted to return nothing for a record that another run still holds.
void SyncTemporaryRecord::takeEarlier()
{
    m_tookEarlier = true;
    // Earlier versions kept them under the system's temporary directory: those a restart spared still
    // count.
    for (const QString& folder : { m_folder, m_temporaryFolder }) {
        if (!QFileInfo(folder).isDir())
            continue;
        SyncTemporaryRecordFile::removeUnfinished(folder, m_pairKey);
        for (const QString& path : SyncTemporaryRecordFile::filesIn(folder, m_pairKey)) {
            if (m_file && path == m_file->path())
                continue;
            if (std::unique_ptr<SyncTemporaryRecordFile> file = SyncTemporaryRecordFile::takeIdle(path))
                m_earlier.push_back(std::move(file));
        }
    }
}

QSet<QString> SyncTemporaryRecord::earlierNames() const
{
    QSet<QString> names;
    for (const std::unique_ptr<SyncTemporaryRecordFile>& file : m_earlier) {
        for (const QString& name : file->names())
            names.insert(name);
    }
    return names;
}

// The taken records stay in m_earlier, because removeLeftBehindOnComputer() and removeLeftBehind()
// still need their names.
void SyncTemporaryRecord::takeEarlierRecords()
{
    const std::lock_guard lock(m_lock);
    if (!m_tookEarlier)
        takeEarlier();
    for (const std::unique_ptr<SyncTemporaryRecordFile>& file : m_earlier) {
        for (const SyncTemporaryRecordFile::Reservation& reservation : file->reservations())
            removeReservation(reservation);
    }
}

// lstat() does not follow links, so a link now standing at the name counts as not regular and is
// left. A missing path needs nothing. Any other failed look is recorded again, because it reveals
// nothing about the file. A reservation without a device and inode is removed whenever the path
// holds an empty regular file.
void SyncTemporaryRecord::removeReservation(const SyncTemporaryRecordFile::Reservation& reservation)
{
    const QByteArray path = QFile::encodeName(reservation.path);
    struct stat status { };
    if (::lstat(path.constData(), &status) != 0) {
        if (errno != ENOENT)
            recordReservation(reservation); // a look that failed tells nothing: for the next run
        return;
    }
    // Written into, or another file in its place: the user's.
    if (!S_ISREG(status.st_mode) || status.st_size != 0)
        return;
    // Another empty file under the same name, which the user or another program may have made, is
    // left alone.
    if (reservation.file
        && (status.st_dev != reservation.file->device || status.st_ino != reservation.file->inode))
        return;
    if (::unlink(path.constData()) != 0 && errno != ENOENT) {
        qCWarning(DiagnosticsLogger::shared().transfer, "Could not remove %s: %s",
            qUtf8Printable(reservation.path), std::strerror(errno));
        recordReservation(reservation);
        return;
    }
    qCInfo(DiagnosticsLogger::shared().transfer,
        "Removed the empty %s, made to hold the name for a download cut short",
        qUtf8Printable(reservation.path));
}

// Met paths are matched to the earlier records by their last component alone. A path that cannot
// be removed is recorded in this run's file by name, so that the next run tries it again.
void SyncTemporaryRecord::removeLeftBehindOnComputer(const QStringList& met)
{
    const std::lock_guard lock(m_lock);
    if (!m_tookEarlier)
        takeEarlier();
    const QSet<QString> recorded = earlierNames();
    if (recorded.isEmpty())
        return;
    const auto removeLocal = [this](const QString& path) {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat status { };
        bool removed = false;
        if (::lstat(encoded.constData(), &status) != 0)
            removed = errno == ENOENT;
        else if (S_ISDIR(status.st_mode))
            removed = QDir(path).removeRecursively(); // links inside are removed, never followed
        else
            removed = ::unlink(encoded.constData()) == 0 || errno == ENOENT;
        if (!removed) {
            qCWarning(DiagnosticsLogger::shared().transfer, "Could not remove %s", qUtf8Printable(path));
            record(SyncPath::lastComponent(path)); // for the next run
            return;
        }
        qCInfo(DiagnosticsLogger::shared().transfer, "Removed %s, left by a copy cut short",
            qUtf8Printable(path));
    };
    for (const QString& path : met) {
        if (recorded.contains(SyncPath::lastComponent(QDir::cleanPath(path))))
            removeLocal(QDir::cleanPath(path));
    }
    // entryList() of a missing folder is empty, so having no private copies at all is harmless;
    // Hidden is needed because every recorded name is hidden.
    const QDir copies(privateCopyFolder());
    for (const QString& name : copies.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (recorded.contains(name))
            removeLocal(copies.filePath(name));
    }
}

// m_root is set before anything else, since covers(), isBelowRoot() and readEarlierVersionNames()
// all measure against it.
bool SyncTemporaryRecord::removeLeftBehind(const QString& root, const QStringList& met,
    const std::function<void(const QString&)>& deleteFile,
    const std::function<bool(const QString& asidePath, const QString& targetPath)>& settleAside)
{
    const std::lock_guard lock(m_lock);
    m_root = QDir::cleanPath(root);
    QStringList metPaths;
    for (const QString& path : met)
        metPaths.append(QDir::cleanPath(path));

    // Records of the pair's earlier runs whose folder the scan went through, locked until handled; the
    // others are let go.
    if (!m_tookEarlier)
        takeEarlier();
    std::vector<std::unique_ptr<SyncTemporaryRecordFile>> earlier;
    for (std::unique_ptr<SyncTemporaryRecordFile>& file : m_earlier) {
        if (covers(file->root()))
            earlier.push_back(std::move(file));
    }
    // The records that were not moved into earlier are destroyed here, which releases the other
    // folders' records for later runs.
    m_earlier.clear();
    QSet<QString> recorded;
    QHash<QString, QString> asides;
    for (const std::unique_ptr<SyncTemporaryRecordFile>& file : earlier) {
        for (const QString& name : file->names())
            recorded.insert(name);
        asides.insert(file->asides());
    }
    // Names written by earlier versions are matched by the full cleaned path, unlike this
    // version's records, which are matched by name.
    const EarlierVersionNames earlierVersion = readEarlierVersionNames(metPaths);

    // Files aside first: one that gets its name back leaves the new copy's temporary file to go after it.
    bool named = false;
    for (const QString& path : metPaths) {
        const QString name = SyncPath::lastComponent(path);
        if (!asides.contains(name))
            continue;
        const QString target = SyncPath::join(SyncPath::parent(path), asides.value(name));
        try {
            if (!settleAside)
                throw VelmoraError::fileIOError(QStringLiteral("No way to settle it"));
            if (settleAside(path, target)) {
                named = true;
                qCInfo(DiagnosticsLogger::shared().transfer, "%s has its name again", qUtf8Printable(target));
            }
        } catch (const std::exception& error) {
            qCWarning(DiagnosticsLogger::shared().transfer, "Could not settle %s, aside from %s: %s",
                qUtf8Printable(path), qUtf8Printable(target), error.what());
            // Without settleAside the throw above lands here too, so the aside entry, with the
            // name it had, moves into this run's record.
            record(name, asides.value(name)); // for the next run
        }
    }

    for (const QString& path : metPaths) {
        if (asides.contains(SyncPath::lastComponent(path)))
            continue;
        // A recorded aside was skipped above, so it is never deleted outright; any other met path
        // is deleted when its name is in an earlier record or its full path is in the old
        // settings.
        if (!recorded.contains(SyncPath::lastComponent(path)) && !earlierVersion.met.contains(path))
            continue;
        try {
            deleteFile(path);
            qCInfo(DiagnosticsLogger::shared().transfer, "Removed %s, left by a copy cut short",
                qUtf8Printable(path));
        } catch (const std::exception& error) {
            qCWarning(DiagnosticsLogger::shared().transfer, "Could not remove %s: %s", qUtf8Printable(path),
                error.what());
            record(SyncPath::lastComponent(path)); // for the next run
        }
    }

    // The earlier files go even when some deletions failed, because every failure was copied into
    // this run's record beforehand.
    for (const std::unique_ptr<SyncTemporaryRecordFile>& file : earlier)
        file->remove();
    if (earlierVersion.changed)
        keepEarlierVersionNames(earlierVersion.kept);
    return named;
}

SyncTemporaryRecord::EarlierVersionNames SyncTemporaryRecord::readEarlierVersionNames(
    const QStringList& metPaths) const
{
    EarlierVersionNames names;
    const std::lock_guard lock(s_settingsLock);
    QSettings settings(m_settingsFile, m_format);
    if (!settings.contains(key))
        return names;
    for (const QJsonValue& value : earlierVersionRecord(settings).value(m_pairKey).toArray()) {
        const QString path = QDir::cleanPath(value.toString());
        if (!isBelowRoot(path))
            names.kept.append(path); // a folder this scan did not go through
        else if (metPaths.contains(path))
            names.met.insert(path);
        else
            names.changed = true; // gone
    }
    // Met paths are also dropped from the settings; any of them that could not be deleted has been
    // recorded again, by name, in this run's file.
    names.changed = names.changed || !names.met.isEmpty();
    return names;
}

// Reads the whole object again under the lock before changing it, so entries of other pairs
// survive; the key itself goes once no pair has names left, and sync() writes it out, which is
// counted as one write.
void SyncTemporaryRecord::keepEarlierVersionNames(const QStringList& kept)
{
    const std::lock_guard lock(s_settingsLock);
    QSettings settings(m_settingsFile, m_format);
    QJsonObject all = earlierVersionRecord(settings);
    if (kept.isEmpty())
        all.remove(m_pairKey);
    else
        all.insert(m_pairKey, QJsonArray::fromStringList(kept));
    if (all.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, QJsonDocument(all).toJson(QJsonDocument::Compact));
    settings.sync();
    ++m_writes;
}
