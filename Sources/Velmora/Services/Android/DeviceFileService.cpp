#include "DeviceFileService.h"

#include "Bridge/MissingFolder.h"
#include "Bridge/VelmoraError.h"
#include "Platform/BlockingWait.h"
#include "Platform/DiagnosticsLogger.h"
#include "Platform/ItemNameRule.h"
#include "Platform/ItemNameTaken.h"
#include "Platform/ItemNoLongerAsListed.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/MainThread.h"
#include "Platform/OperationCancelled.h"
#include "Platform/PrivateFolder.h"
#include "Services/Android/ADBDeviceDetailsParser.h"
#include "Services/Android/ADBDirectoryLister.h"
#include "Services/Android/ADBListedItem.h"
#include "Services/Android/PhoneNameClash.h"

#include <OstraMTP/MTPClient.h>
#include <OstraMTP/MTPTransportError.h>

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr quint32 rootHandle = MTPHandleCache::rootHandle;

// A name that would make a command act on another path than the one it names is refused before anything
// reaches the phone: "mkdir -p '<parent>/'" on an empty name, a "/" that reaches into another folder, or
// "." and ".." that name the folder itself or its parent.
void requireValidName(const QString& name)
{
    if (const std::optional<QString> problem = ItemNameRule::problem(name))
        throw VelmoraError::fileIOError(*problem);
}

// A folder path from the caller that goes into a shell command line: a "." or ".." component (a phone may
// report such a name, and the browser builds paths from names) would make the command act elsewhere.
void requireUsablePath(const QString& path)
{
    for (QStringView component : QStringView(path).tokenize(QLatin1Char('/'))) {
        if (component == QLatin1String(".") || component == QLatin1String("..")
            || component.contains(QChar(u'\0')))
            throw VelmoraError::fileIOError(QStringLiteral("Not a usable path on the device: %1").arg(path));
    }
}

// The path of an item to delete or rename: usable, and never a storage root ("rm -rf '/sdcard/DCIM/..'"
// or "rm -rf '/sdcard'" would empty the whole storage).
void requireItemPath(const QString& path)
{
    if (DeviceFileService::normalizePath(path) == QLatin1String("/"))
        throw VelmoraError::fileIOError(QStringLiteral("The storage root cannot be changed: %1").arg(path));
    requireUsablePath(path);
}

// The parent by the usual rule for dropping the last component of a path: trailing slashes do not count,
// the parent of "/DCIM" is "/", and a single relative component has the empty parent.
QString parentPath(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == QLatin1Char('/'))
        --end;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    if (slash < 0)
        return QString();
    qsizetype parentEnd = slash;
    while (parentEnd > 0 && path[parentEnd - 1] == QLatin1Char('/'))
        --parentEnd;
    return parentEnd == 0 ? QStringLiteral("/") : path.left(parentEnd);
}

// A path joined with a name by one slash: a parent of "/" gives "/<name>", not "//<name>".
QString joinPath(const QString& parent, const QString& name)
{
    return parent.endsWith(QLatin1Char('/')) ? parent + name : parent + QLatin1Char('/') + name;
}

// A normalised path in the one form the handle cache keeps: no doubled or trailing slashes, so that
// "/DCIM//Camera/" and "/DCIM/Camera" are one folder, and a renamed folder's entries can all be found.
QString canonicalPath(const QString& normalizedPath)
{
    QString canonical;
    for (QStringView component : QStringView(normalizedPath).tokenize(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        canonical += QLatin1Char('/');
        canonical += component;
    }
    return canonical.isEmpty() ? QStringLiteral("/") : canonical;
}

// The path without the white space in front of it. White space at its end stays: it is part of the last
// name ("notes.txt " and "notes.txt" are two files).
QString withoutLeadingSpace(const QString& path)
{
    qsizetype begin = 0;
    while (begin < path.size() && path[begin].isSpace())
        ++begin;
    return path.mid(begin);
}

// The prefix of the paths a listing returns: the caller's folder path as given, without white space in
// front and without trailing slashes, so "/storage/emulated/0/DCIM" lists
// "/storage/emulated/0/DCIM/<name>"; the storage root asked for as "/" or "" lists as "/sdcard", as the
// tool lists it.
QString listingPrefix(const QString& path)
{
    QString prefix = withoutLeadingSpace(path);
    while (prefix.size() > 1 && prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    return prefix.isEmpty() || prefix == QLatin1String("/") ? QStringLiteral("/sdcard") : prefix;
}

VelmoraError nameTaken(const QString& name)
{
    return VelmoraError::fileIOError(ItemNameRule::takenText(name));
}

// Takes the entries of the given paths and everything below them out of the handle cache when the
// operation that changes them ends, however it ends: a deletion or renaming that failed halfway may
// have changed the tree all the same, and a dropped entry only costs a walk.
class ForgetOnExit {
public:
    ForgetOnExit(MTPHandleCache& cache, QString deviceID, QStringList paths)
        : m_cache(cache)
        , m_deviceID(std::move(deviceID))
        , m_paths(std::move(paths))
    {
    }
    ForgetOnExit(const ForgetOnExit&) = delete;
    ForgetOnExit& operator=(const ForgetOnExit&) = delete;
    ~ForgetOnExit()
    {
        for (const QString& path : m_paths)
            m_cache.removeTree(m_deviceID, path);
    }

private:
    MTPHandleCache& m_cache;
    QString m_deviceID;
    QStringList m_paths;
};

QDateTime dateTime(std::chrono::system_clock::time_point time)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(milliseconds.count(), Qt::UTC);
}

// A size of 2^63 bytes or more is beyond the signed size of a record; it shows as the largest one.
qint64 signedSize(quint64 size)
{
    return size > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                              : qint64(size);
}

// The attachment the client's session runs over, as its transport names it.
QString attachmentOf(const MTPClient& client)
{
    return QString::fromStdString(client.transport()->attachment());
}

// Failures of closing after the work is done change nothing for the caller.
void closeQuietly(MTPClient& client)
{
    try {
        client.closeSession();
    } catch (const std::exception&) {
    }
}

StorageVolume volumeFrom(const MTPStorageInfo& storage)
{
    const QString description = QString::fromStdString(storage.storageDescription);
    return StorageVolume { QString::number(storage.id),
        description.isEmpty() ? QStringLiteral("Internal Storage") : description, storage.maxCapacity,
        storage.freeSpaceInBytes, storage.storageType == 4 };
}

// Of a folder's entries other than `except`, the one that holds `name` on every storage
// (PhoneFolderNames::Match::same), else the first one that some storages take for it, marked not
// certain; none when no entry does.
std::optional<MTPFolderReader::Entry> holderAmong(const std::vector<MTPFolderReader::Entry>& entries,
    const QString& name, std::optional<quint32> except = std::nullopt)
{
    std::optional<MTPFolderReader::Entry> mayHold;
    for (const MTPFolderReader::Entry& entry : entries) {
        if (except && entry.handle == *except)
            continue;
        const PhoneFolderNames::Match match = PhoneFolderNames::match(entry.name, name);
        if (match == PhoneFolderNames::Match::same) {
            MTPFolderReader::Entry holder = entry;
            holder.certain = true;
            return holder;
        }
        if (match == PhoneFolderNames::Match::maybeSame && !mayHold) {
            mayHold = entry;
            mayHold->certain = false;
        }
    }
    return mayHold;
}

} // namespace

DeviceFileService& DeviceFileService::shared()
{
    static DeviceFileService instance([] {
        Dependencies dependencies {
            usbMTPTransportFactory(),
            ADBToolLocator(),
            ConflictingAppChecker(),
            PrivateFolder::perUserTemporaryRoot(),
        };
        dependencies.stateRoot = PrivateFolder::perUserStateRoot();
        return dependencies;
    }());
    return instance;
}

DeviceFileService::DeviceFileService(Dependencies dependencies)
    : m_transportFactory(std::move(dependencies.transportFactory))
    , m_toolLocator(std::move(dependencies.toolLocator))
    , m_conflictChecker(std::move(dependencies.conflictChecker))
    , m_clock(std::move(dependencies.clock))
    , m_stagingWait(dependencies.stagingWait)
{
    std::optional<QString> inPrivateRoot;
    try {
        PrivateFolder::ensure(dependencies.privateRoot);
        inPrivateRoot = dependencies.privateRoot + QLatin1Char('/') + QLatin1String(replaceRecordFolderName);
        const QString staging
            = dependencies.privateRoot + QLatin1Char('/') + QLatin1String(stagingFolderName);
        PrivateFolder::ensure(staging);
        m_stagingDirectory = staging;
    } catch (const VelmoraError& error) {
        qCWarning(DiagnosticsLogger::shared().mtp, "No staging folder: %s", error.what());
    }
    // Checked at each replace: a state folder that cannot be used then fails it, naming the folder, and no
    // record goes where a restart may not keep it.
    m_replaceRecordRoot
        = dependencies.stateRoot.isEmpty() ? dependencies.privateRoot : dependencies.stateRoot;
    m_replaceRecordFolder = m_replaceRecordRoot + QLatin1Char('/') + QLatin1String(replaceRecordFolderName);
    if (!dependencies.stateRoot.isEmpty())
        m_earlierReplaceRecordFolder = inPrivateRoot;
}

// ---- Devices and routing ----

bool DeviceFileService::isUsableDevice(const DeviceInfo& device)
{
    return device.platform == DevicePlatform::android && !device.udid.isEmpty() && device.vendorId != 0
        && device.productId != 0;
}

void DeviceFileService::requireDevice(const DeviceInfo& device)
{
    if (isUsableDevice(device))
        return;
    if (device.udid.isEmpty() || device.platform != DevicePlatform::android)
        throw VelmoraError::deviceNotFound(QStringLiteral("No Android device was given for this operation"));
    throw VelmoraError::deviceNotFound(
        QStringLiteral("The device %1 has no USB vendor and product identifiers").arg(device.udid));
}

std::optional<QString> DeviceFileService::turboToolPath(const DeviceInfo& device) const
{
    if (device.protocolMode != ProtocolMode::adbTurbo)
        return std::nullopt;
    return findAdbBinary();
}

std::optional<QString> DeviceFileService::mayBeHolderViaAdb(
    const QString& adbPath, const QString& folder, const QString& name)
{
    // Nothing where the listing holds the name for certain.
    const std::optional<FileItem> held
        = PhoneFolderNames::entryThatMayHold(ADBDirectoryLister::listFolder(adbPath, folder).items, name);
    return held ? std::optional(held->name) : std::nullopt;
}

ADBCommandRunner::Result DeviceFileService::runShellCommand(
    const QString& adbPath, const QString& commandLine)
{
    return ADBCommandRunner(adbPath).runShell(
        commandLine, ADBCommandRunner::Output::discarded, fileCommandTimeLimit);
}

MTPSession DeviceFileService::openMTPSession(const DeviceInfo& device, const std::stop_token& stop) const
{
    // Not wanted any more before its turn: the phone, free or not, is not asked for.
    if (stop.stop_requested())
        throw OperationCancelled();
    // Making the transport touches nothing of the phone: only the session waits for its turn.
    std::shared_ptr<MTPTransportProtocol> transport = makeTransport(device);
    std::optional<MTPSessionTurn> turn;
    {
        const BlockingWait waiting;
        turn.emplace(m_turns.take(device.attachedDeviceKey(), stop));
    }
    // A stop requested as the phone came free may find the turn given before the waiting thread woke to
    // the stop: the turn goes to the next in line unused.
    if (stop.stop_requested())
        throw OperationCancelled();
    return startSession(device, std::move(*turn), std::move(transport));
}

std::optional<MTPSession> DeviceFileService::openMTPSessionIfFree(const DeviceInfo& device) const
{
    std::optional<MTPSessionTurn> turn = m_turns.takeIfFree(device.attachedDeviceKey());
    if (!turn)
        return std::nullopt;
    return startSession(device, std::move(*turn), makeTransport(device));
}

std::shared_ptr<MTPTransportProtocol> DeviceFileService::makeTransport(const DeviceInfo& device) const
{
    std::shared_ptr<MTPTransportProtocol> transport = m_transportFactory(device);
    if (!transport)
        throw VelmoraError::deviceNotFound(QStringLiteral("No MTP transport for %1").arg(device.udid));
    return transport;
}

MTPSession DeviceFileService::startSession(
    const DeviceInfo& device, MTPSessionTurn turn, std::shared_ptr<MTPTransportProtocol> transport) const
{
    MTPSession client(std::move(turn), std::move(transport));
    client->openSession(sessionID);
    const QString phone = device.attachedDeviceKey();
    {
        const std::lock_guard lock(m_phoneKeysMutex);
        if (!m_phoneKeys.contains(device.udid, phone))
            m_phoneKeys.insert(device.udid, phone);
    }
    m_handleCache.sessionOpened(phone, attachmentOf(*client));
    m_folderReadings.sessionOpened(phone, attachmentOf(*client));
    // In the same session: the replaces are this phone's, and nobody else may reach it meanwhile.
    settleEarlierReplaces(*client, device);
    return client;
}

MTPFolderReader DeviceFileService::readerFor(MTPClient& client, const DeviceInfo& device) const
{
    return MTPFolderReader(client, m_folderReadings, device.attachedDeviceKey());
}

std::optional<quint32> DeviceFileService::handleInSession(const FileItem& item, const MTPClient& client)
{
    if (!item.handle || (item.mtpAttachment && *item.mtpAttachment != attachmentOf(client)))
        return std::nullopt;
    return item.handle;
}

MTPWork DeviceFileService::beginWork(const DeviceInfo& device) const
{
    return MTPWork { m_handleCache.sessionsOpened(device.attachedDeviceKey()) };
}

void DeviceFileService::forgetDevice(const QString& udid)
{
    QStringList phones;
    {
        const std::lock_guard lock(m_phoneKeysMutex);
        phones = m_phoneKeys.values(udid);
        m_phoneKeys.remove(udid);
    }
    if (!phones.contains(udid))
        phones.append(udid);
    for (const QString& phone : std::as_const(phones)) {
        m_handleCache.removeDevice(phone);
        m_folderReadings.removeDevice(phone);
    }
}

quint32 DeviceFileService::firstStorage(MTPClient& client)
{
    const std::vector<std::uint32_t> storages = client.getStorageIDs();
    if (storages.empty()) {
        closeQuietly(client);
        throw VelmoraError::fileIOError(QStringLiteral("No storage available"));
    }
    return storages.front();
}

std::optional<QString> DeviceFileService::findAdbBinary() const
{
    return m_toolLocator.findAdbBinary();
}

bool DeviceFileService::isAdbDeviceConnected(const std::optional<QString>& serial) const
{
    return m_toolLocator.isAdbDeviceConnected(serial);
}

bool DeviceFileService::isConflictingAppRunning() const
{
    return m_conflictChecker.isConflictingAppRunning();
}

void DeviceFileService::killConflictingAgents() const
{
    m_conflictChecker.killConflictingAgents();
}

QList<FileItem> DeviceFileService::fetchViaAdb(const QString& adbPath, const QString& path) const
{
    return ADBDirectoryLister::fetchViaAdb(adbPath, path);
}

QString DeviceFileService::renameCommandLine(const QString& oldPath, const QString& newPath)
{
    const QString from = ADBCommandRunner::quotePhonePath(oldPath);
    const QString to = ADBCommandRunner::quotePhonePath(newPath);
    // mv would replace an existing file, or move the item into an existing folder of that name. "-ef"
    // lets a change of letter case through on storage that does not tell case apart, where the new
    // name "exists" as the item itself.
    return QStringLiteral("[ -e %2 ] && ! [ %1 -ef %2 ] && exit %3; mv %1 %2")
        .arg(from, to, QString::number(nameTakenStatus));
}

QString DeviceFileService::deleteCommandLine(const QString& path)
{
    // rm -rf ends with 0 when nothing is at the path, as when it removed what was there: the look before
    // tells the two apart. -L finds a link that leads nowhere, which -e passes over.
    return QStringLiteral("[ -e %1 ] || [ -L %1 ] || exit %2; rm -rf %1")
        .arg(ADBCommandRunner::quotePhonePath(path), QString::number(missingItemStatus));
}

QString DeviceFileService::createFolderCommandLine(const QString& parentPath, const QString& folderPath)
{
    // mkdir -p would make the parent again, with every folder above it that is gone too.
    return QStringLiteral("[ -d %1 ] || exit %2; mkdir -p %3")
        .arg(ADBCommandRunner::quotePhonePath(parentPath), QString::number(missingFolderStatus),
            ADBCommandRunner::quotePhonePath(folderPath));
}

QString DeviceFileService::createNewFolderCommandLine(const QString& parentPath, const QString& folderPath)
{
    // Plain mkdir, not -p: it fails on anything of the name that the test did not see (a broken link,
    // an item made in between).
    const QString folder = ADBCommandRunner::quotePhonePath(folderPath);
    return QStringLiteral("[ -d %1 ] || exit %2; [ -e %3 ] && exit %4; mkdir %3")
        .arg(ADBCommandRunner::quotePhonePath(parentPath), QString::number(missingFolderStatus), folder,
            QString::number(nameTakenStatus));
}

QString DeviceFileService::placeCommandLine(const QString& temporaryPath, const QString& targetPath)
{
    // mv replaces a file of the name in one rename, but moves the file into a folder of it.
    const QString target = ADBCommandRunner::quotePhonePath(targetPath);
    return QStringLiteral("[ -d %1 ] && exit %2; mv %3 %1")
        .arg(target, QString::number(folderInTheWayStatus), ADBCommandRunner::quotePhonePath(temporaryPath));
}

// ---- Paths and handles ----

QString DeviceFileService::normalizePath(const QString& path)
{
    QString normalized = withoutLeadingSpace(path);
    if (normalized.isEmpty() || normalized == QLatin1String("/") || normalized == QLatin1String("/sdcard")
        || normalized == QLatin1String("/storage/emulated/0"))
        return QStringLiteral("/");
    if (normalized.startsWith(QLatin1String("/sdcard/")))
        normalized.remove(0, 7);
    else if (normalized.startsWith(QLatin1String("/storage/emulated/0/")))
        normalized.remove(0, 19);
    if (!normalized.startsWith(QLatin1Char('/')))
        normalized.prepend(QLatin1Char('/'));
    return normalized;
}

quint32 DeviceFileService::resolveMTPHandle(const QString& normalizedPath, MTPClient& client,
    quint32 storageID, const DeviceInfo& device, const QString& shownPath, const MTPWork& work)
{
    const QString canonical = canonicalPath(normalizedPath);
    if (canonical == QLatin1String("/"))
        return rootHandle;
    const QString phone = device.attachedDeviceKey();
    const QString attachment = attachmentOf(client);
    // By itself, a call relies on what the phone showed in its own session, the phone's current one.
    const quint64 sessionsBefore = work.sessionsBefore.value_or(m_handleCache.sessionsOpened(phone) - 1);
    MTPFolderReader reader = readerFor(client, device);
    quint32 current = rootHandle;
    QString walked;
    for (QStringView component : QStringView(canonical).tokenize(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked += QLatin1Char('/');
        walked += component;
        const QString name = component.toString();
        // A folder found earlier is the path's only while the phone still describes it so: its apps
        // rename a folder keeping its handle, or delete it and make another one of its name.
        if (const auto cached
            = m_handleCache.lookupForUse(phone, attachment, storageID, walked, sessionsBefore)) {
            if (cached->confirmed || showsFolderAt(reader, cached->handle, storageID, current, name)) {
                if (!cached->confirmed)
                    m_handleCache.confirm(phone, attachment, storageID, walked, cached->handle);
                current = cached->handle;
                continue;
            }
            // Neither it nor what was found below it is at these paths now.
            m_handleCache.removeTree(phone, walked);
        }
        // The folder that holds the name on the phone's storage, in any case of ASCII letters, as the phone
        // describes it now; one that only some storages take for it may be another folder.
        const std::optional<MTPFolderReader::Confirmed> found
            = reader.confirmedEntryNamed(storageID, current, name);
        const std::optional<quint32> match = found && found->entry.certain && found->entry.isDirectory
            ? std::optional(found->entry.handle)
            : std::nullopt;
        // Working on the storage root instead would put a new folder, or a listing, in the wrong place.
        if (!match)
            throw VelmoraError::fileIOError(
                QStringLiteral("Folder not found: %1").arg(shownPath.isEmpty() ? normalizedPath : shownPath));
        m_handleCache.insert(phone, attachment, storageID, walked, *match);
        current = *match;
    }
    return current;
}

quint32 DeviceFileService::listedFolderHandle(
    const QString& canonical, MTPClient& client, quint32 storageID, const DeviceInfo& device)
{
    if (const std::optional<quint32> kept
        = m_handleCache.lookup(device.attachedDeviceKey(), attachmentOf(client), storageID, canonical))
        return *kept;
    return resolveMTPHandle(canonical, client, storageID, device);
}

bool DeviceFileService::showsFolderAt(
    MTPFolderReader& reader, quint32 handle, quint32 storageID, quint32 parent, const QString& name)
{
    std::optional<MTPObjectInfo> info;
    try {
        info = reader.client().getObjectInfo(handle);
    } catch (const MTPTransportError& error) {
        // Gone (Invalid Object Handle), or refused otherwise: either way not shown as it was found, and the
        // walk finds the path's folder anew. A phone that does not answer fails the use.
        if (error.responseCode())
            return false;
        throw;
    }
    if (info->isDirectory() && info->storageID == storageID && MTPFolderReader::folderOf(*info) == parent
        && PhoneFolderNames::isSameName(QString::fromStdString(info->filename), name))
        return true;
    // The readings hold the folder as the phone describes it, so that the walk does not find it again
    // under its old name.
    reader.correct(handle, *info);
    return false;
}

// ---- Listing ----

QList<FileItem> DeviceFileService::listDirectory(const QString& path, const DeviceInfo& device,
    const std::optional<QDateTime>& undatedAs, const std::stop_token& stop, const MTPWork& work)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    return listFolder(path, device, undatedAs, stop, work).items;
}

DeviceFileService::FolderListing DeviceFileService::listFolder(const QString& path, const DeviceInfo& device,
    const std::optional<QDateTime>& undatedAs, const std::stop_token& stop, const MTPWork& work)
{
    if (!isUsableDevice(device)) {
        qCWarning(DiagnosticsLogger::shared().mtp, "Listing of %s asked without an Android device",
            qUtf8Printable(path));
        return {};
    }
    // Not wanted any more (a folder left before its listing started): the tool is not run either.
    if (stop.stop_requested())
        throw OperationCancelled();
    // An empty folder that the tool listed completely stays empty when MTP cannot be reached after it.
    bool toolFoundAnEmptyFolder = false;
    if (const std::optional<QString> adbPath = turboToolPath(device)) {
        ADBDirectoryLister::Listing listing
            = ADBDirectoryLister::listFolder(*adbPath, path, ADBCommandRunner::defaultTimeLimit, undatedAs);
        listing.items.removeIf([](const FileItem& item) {
            return !LocalPathGuard::acceptsListedName(item.name, DiagnosticsLogger::shared().adb);
        });
        if (!listing.items.isEmpty())
            return { std::move(listing.items), std::move(listing.linkPaths) };
        toolFoundAnEmptyFolder = listing.complete;
    }
    try {
        // MTP shows no links.
        return { listOverMTP(path, device, undatedAs, stop, work), {} };
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        qCInfo(DiagnosticsLogger::shared().mtp, "MTP fetch notice: %s", error.what());
        if (toolFoundAnEmptyFolder)
            return {};
        if (dynamic_cast<const VelmoraError*>(&error))
            throw;
        throw VelmoraError::fileIOError(QStringLiteral("Could not read the folder %1: %2")
                                            .arg(path.trimmed(), QString::fromUtf8(error.what())));
    }
}

QList<FileItem> DeviceFileService::listOverMTP(const QString& path, const DeviceInfo& device,
    const std::optional<QDateTime>& undatedAs, const std::stop_token& stop, const MTPWork& work)
{
    const MTPSession client = openMTPSession(device, stop);
    const quint32 storageID = firstStorage(*client);
    const QString folder = canonicalPath(normalizePath(path));
    const quint32 parent = resolveMTPHandle(folder, *client, storageID, device, path, work);
    MTPFolderReader reader = readerFor(*client, device);
    const MTPFolderReadings::Ticket reading = reader.beginWholeReading();
    const std::vector<std::uint32_t> handles = client->getObjectHandles(storageID, parent);

    const QString prefix = listingPrefix(path);
    const bool atRoot = folder == QLatin1String("/");
    const QString attachment = attachmentOf(*client);
    QList<FileItem> items;
    items.reserve(qsizetype(handles.size()));
    // Every entry is described anew (a listing shows sizes and dates as they are now), and what it
    // read spares later looks at the folder reading it again.
    std::vector<std::pair<std::uint32_t, MTPFolderReadings::Entry>> described;
    described.reserve(handles.size());
    for (const std::uint32_t handle : handles) {
        std::optional<MTPObjectInfo> info;
        try {
            info = client->getObjectInfo(handle);
        } catch (const std::exception& error) {
            if (MTPTransportError::leftUnanswered(error))
                throw; // a listing that shows what came before the phone went silent would look whole
            continue; // an object the phone cannot describe is left out
        }
        described.emplace_back(handle, MTPFolderReader::readingEntry(*info));
        FileItem item;
        item.name = described.back().second.name;
        if (!LocalPathGuard::acceptsListedName(item.name, DiagnosticsLogger::shared().mtp))
            continue;
        item.isDirectory = info->isDirectory();
        item.path = prefix + QLatin1Char('/') + item.name;
        // Every path that a listing returns leads back to this storage path, so one entry serves them all.
        if (item.isDirectory)
            m_handleCache.insert(device.attachedDeviceKey(), attachment, storageID,
                (atRoot ? QString() : folder) + QLatin1Char('/') + item.name, handle);
        item.size = item.isDirectory ? 0 : signedSize(info->effectiveSize());
        item.modifiedDate
            = info->dateModified ? std::optional<QDateTime>(dateTime(*info->dateModified)) : undatedAs;
        item.handle = handle;
        item.mtpAttachment = attachment;
        item.mtpStorage = storageID;
        item.customId = QString::number(handle);
        items.append(std::move(item));
    }
    reader.keepWholeReading(reading, storageID, parent, handles, std::move(described));
    closeQuietly(*client);
    return items;
}

// ---- Folder creation, deletion and renaming ----

void DeviceFileService::createFolder(const QString& name, const QString& parentPath, const DeviceInfo& device,
    const std::stop_token& stop, const MTPWork& work)
{
    makeFolder(name, parentPath, device, false, stop, work);
}

void DeviceFileService::createNewFolder(
    const QString& name, const QString& parentPath, const DeviceInfo& device, const std::stop_token& stop)
{
    makeFolder(name, parentPath, device, true, stop);
}

void DeviceFileService::makeFolder(const QString& name, const QString& parentPath, const DeviceInfo& device,
    bool onlyNew, const std::stop_token& stop, const MTPWork& work)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    requireDevice(device);
    requireValidName(name);
    requireUsablePath(parentPath);
    if (const std::optional<QString> adbPath = turboToolPath(device)) {
        const bool atRoot = parentPath == QLatin1String("/");
        const QString folder = atRoot ? QStringLiteral("/sdcard") : parentPath;
        const QString fullPath
            = atRoot ? QStringLiteral("/sdcard/") + name : parentPath + QLatin1Char('/') + name;
        const ADBCommandRunner::Result result = runShellCommand(*adbPath,
            onlyNew ? createNewFolderCommandLine(folder, fullPath)
                    : createFolderCommandLine(folder, fullPath));
        if (result.succeeded())
            return;
        if (result.exitStatus == missingFolderStatus)
            throw MissingFolder(parentPath);
        if (onlyNew && result.exitStatus == nameTakenStatus) {
            if (const std::optional<QString> held = mayBeHolderViaAdb(*adbPath, folder, name))
                throw PhoneNameClash::mayBeOneName(name, *held);
            throw ItemNameTaken(name);
        }
    }
    const MTPSession client = openMTPSession(device, stop);
    MTPFolderReader reader = readerFor(*client, device);
    const quint32 storageID = firstStorage(*client);
    quint32 parent = rootHandle;
    try {
        parent = resolveMTPHandle(normalizePath(parentPath), *client, storageID, device, parentPath, work);
    } catch (const VelmoraError& notFound) {
        if (notFound.kind() != VelmoraError::Kind::fileIOError)
            throw;
        throw MissingFolder(parentPath);
    }
    if (onlyNew) {
        std::optional<MTPFolderReader::Contents> contents;
        if (const std::optional<MTPFolderReader::Entry> holder = reader.confirmedChoice(
                storageID, parent,
                [&](const MTPFolderReader::Contents& looked) {
                    // Every name is known: one the phone cannot describe may be this one.
                    if (looked.undescribed)
                        std::rethrow_exception(looked.undescribed);
                    return holderAmong(looked.entries, name);
                },
                contents)) {
            closeQuietly(*client);
            if (holder->certain)
                throw ItemNameTaken(name);
            throw PhoneNameClash::mayBeOneName(name, holder->name);
        }
    }
    try {
        client->createFolder(name.toStdString(), parent, storageID);
    } catch (const MTPTransportError& refusal) {
        // A phone makes no second entry of a name its folder holds (Android answers General Error). As
        // for "mkdir -p", a folder that is there already is the one asked for; anything else there, or a
        // look that fails, leaves the refusal standing.
        if (onlyNew || !refusal.responseCode())
            throw;
        const std::optional<MTPFolderReader::Entry> existing
            = entryBehindRefusal(reader, storageID, parent, name);
        if (existing && !existing->certain) {
            closeQuietly(*client);
            throw PhoneNameClash::mayBeOneName(name, existing->name);
        }
        if (!existing || !existing->isDirectory)
            throw;
    }
    closeQuietly(*client);
}

DeviceFileService::LocatedItem DeviceFileService::locateItem(
    const FileItem& item, MTPFolderReader& reader, const DeviceInfo& device, const MTPWork& work)
{
    MTPClient& client = reader.client();
    if (const std::optional<quint32> handle = handleInSession(item, client)) {
        const MTPObjectInfo info = [&] {
            try {
                return client.getObjectInfo(*handle);
            } catch (const std::exception& error) {
                // Removed since it was listed (the gallery deleted the photo): nothing is there to change.
                if (!MTPFolderReader::goneAnswer(error))
                    throw;
                reader.forget(*handle);
                closeQuietly(client);
                throw ItemNoLongerAsListed(item.path);
            }
        }();
        if (!showsAsListed(info, item, client, device)) {
            reader.correct(*handle, info);
            closeQuietly(client);
            throw ItemNoLongerAsListed(item.path);
        }
        // Objects at the top of a storage name 0 as their parent, which asks for every object of the
        // storage when used as one; the top level is asked for by the root handle.
        return LocatedItem { *handle, info.storageID, info.parentObject == 0 ? rootHandle : info.parentObject,
            std::nullopt };
    }
    // A listed item (its handle belongs to another attachment) is the entry of its name and of its kind:
    // a file is not taken for the folder that has its name now. Other items are known by name alone.
    const bool kindKnown = item.handle.has_value();
    LocatedItem located;
    located.storageID = firstStorage(client);
    const QString canonical = canonicalPath(normalizePath(item.path));
    const qsizetype slash = canonical.lastIndexOf(QLatin1Char('/'));
    const QString name = canonical.mid(slash + 1);
    located.parent = resolveMTPHandle(slash == 0 ? QStringLiteral("/") : canonical.left(slash), client,
        located.storageID, device, parentPath(item.path), work);
    const std::optional<MTPFolderReader::Entry> match = reader.confirmedChoice(
        located.storageID, located.parent,
        [&](const MTPFolderReader::Contents& siblings) -> std::optional<MTPFolderReader::Entry> {
            const auto found = std::find_if(
                siblings.entries.begin(), siblings.entries.end(), [&](const MTPFolderReader::Entry& child) {
                    return child.name == name && (!kindKnown || child.isDirectory == item.isDirectory);
                });
            return found == siblings.entries.end() ? std::nullopt : std::optional(*found);
        },
        located.siblings);
    if (!match) {
        closeQuietly(client);
        throw VelmoraError::fileIOError(QStringLiteral("Not found: %1").arg(item.path));
    }
    located.handle = match->handle;
    return located;
}

bool DeviceFileService::showsAsListed(
    const MTPObjectInfo& info, const FileItem& item, MTPClient& client, const DeviceInfo& device)
{
    const QString canonical = canonicalPath(normalizePath(item.path));
    const qsizetype slash = canonical.lastIndexOf(QLatin1Char('/'));
    // An item put together by its user, not listed, is known by its name alone.
    if (!PhoneFolderNames::isSameName(QString::fromStdString(info.filename), canonical.mid(slash + 1))
        || (item.mtpAttachment && info.isDirectory() != item.isDirectory))
        return false;
    const quint32 parent = MTPFolderReader::folderOf(info);
    // Every storage's top level is the root handle's: only the storage tells them apart. A handle number
    // that the phone gave again may name an object of the same path on another storage (the card's
    // DCIM/IMG_1.jpg for the internal one): the item is on the storage it was listed from.
    if (slash == 0)
        return parent == rootHandle
            && info.storageID == (item.mtpStorage ? *item.mtpStorage : firstStorage(client));
    if (item.mtpStorage && info.storageID != *item.mtpStorage)
        return false;
    try {
        return listedFolderHandle(canonical.left(slash), client, info.storageID, device) == parent;
    } catch (const VelmoraError& missing) {
        // The item's folder is no longer there; the client's own errors pass.
        if (missing.kind() != VelmoraError::Kind::fileIOError)
            throw;
        return false;
    }
}

std::optional<MTPFolderReader::Entry> DeviceFileService::entryBehindRefusal(
    MTPFolderReader& reader, quint32 storageID, quint32 folder, const QString& name)
{
    try {
        const std::optional<MTPFolderReader::Confirmed> found
            = reader.confirmedEntryNamed(storageID, folder, name);
        return found ? std::optional(found->entry) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void DeviceFileService::requireFreeName(
    MTPFolderReader& reader, const LocatedItem& item, const QString& newName)
{
    // The item itself may hold the name in another case: a change of case is a rename like any other.
    std::optional<MTPFolderReader::Contents> contents = item.siblings;
    if (const std::optional<MTPFolderReader::Entry> holder = reader.confirmedChoice(
            item.storageID, item.parent,
            [&](const MTPFolderReader::Contents& looked) {
                return holderAmong(looked.entries, newName, item.handle);
            },
            contents)) {
        closeQuietly(reader.client());
        if (holder->certain)
            throw nameTaken(newName);
        throw PhoneNameClash::mayBeOneName(newName, holder->name);
    }
}

std::optional<FileItem> DeviceFileService::lookAtItem(const QString& path, const DeviceInfo& device,
    const std::optional<QDateTime>& undatedAs, const std::stop_token& stop, const MTPWork& work)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    requireDevice(device);
    requireUsablePath(path);
    if (const std::optional<QString> adbPath = turboToolPath(device)) {
        try {
            return ADBListedItem::look(*adbPath, path, undatedAs);
        } catch (const std::exception& toolFailure) {
            // The same look over MTP; where that fails too, the tool's failure stands.
            const std::exception_ptr failure = std::current_exception();
            qCInfo(DiagnosticsLogger::shared().adb, "%s; looking over MTP", toolFailure.what());
            try {
                return lookAtItemOverMTP(path, device, undatedAs, stop, work);
            } catch (const OperationCancelled&) {
                throw;
            } catch (const std::exception& error) {
                qCInfo(DiagnosticsLogger::shared().mtp, "MTP look notice: %s", error.what());
                std::rethrow_exception(failure);
            }
        }
    }
    return lookAtItemOverMTP(path, device, undatedAs, stop, work);
}

std::optional<FileItem> DeviceFileService::lookAtItemOverMTP(const QString& path, const DeviceInfo& device,
    const std::optional<QDateTime>& undatedAs, const std::stop_token& stop, const MTPWork& work)
{
    const MTPSession client = openMTPSession(device, stop);
    MTPFolderReader reader = readerFor(*client, device);
    const quint32 storageID = firstStorage(*client);
    const QString canonical = canonicalPath(normalizePath(path));
    FileItem item;
    item.mtpAttachment = attachmentOf(*client);
    item.mtpStorage = storageID;
    if (canonical == QLatin1String("/")) {
        // The storage's top level.
        closeQuietly(*client);
        item.name = QStringLiteral("sdcard");
        item.path = path;
        item.isDirectory = true;
        return item;
    }
    const qsizetype slash = canonical.lastIndexOf(QLatin1Char('/'));
    const QString shownParent = parentPath(withoutLeadingSpace(path));
    quint32 folder = rootHandle;
    try {
        folder = resolveMTPHandle(slash == 0 ? QStringLiteral("/") : canonical.left(slash), *client,
            storageID, device, shownParent, work);
    } catch (const VelmoraError& missing) {
        // A component the folder above shows missing (or a file); the client's own errors pass.
        if (missing.kind() != VelmoraError::Kind::fileIOError)
            throw;
        closeQuietly(*client);
        return std::nullopt;
    }
    // Described anew by its handle, unless this very look described it: a file the phone's user saved
    // again keeps its handle, and one renamed by the phone's apps keeps it too, and no longer holds the
    // name that the reading gave it.
    const std::optional<MTPFolderReader::Confirmed> entry
        = reader.confirmedEntryNamed(storageID, folder, canonical.mid(slash + 1));
    closeQuietly(*client);
    if (!entry)
        return std::nullopt;
    const MTPObjectInfo& info = entry->info;
    item.name = QString::fromStdString(info.filename);
    item.path = joinPath(shownParent.isEmpty() ? QStringLiteral("/") : shownParent, item.name);
    item.isDirectory = info.isDirectory();
    item.size = item.isDirectory ? 0 : signedSize(info.effectiveSize());
    item.modifiedDate
        = info.dateModified ? std::optional<QDateTime>(dateTime(*info.dateModified)) : undatedAs;
    item.handle = info.id;
    item.customId = QString::number(info.id);
    return item;
}

void DeviceFileService::deleteFile(
    const FileItem& item, const DeviceInfo& device, const std::stop_token& stop, const MTPWork& work)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    requireDevice(device);
    requireItemPath(item.path);
    const ForgetOnExit forget(
        m_handleCache, device.attachedDeviceKey(), { canonicalPath(normalizePath(item.path)) });
    if (const std::optional<QString> adbPath = turboToolPath(device)) {
        const ADBCommandRunner::Result result = runShellCommand(*adbPath, deleteCommandLine(item.path));
        if (result.succeeded())
            return;
        // Nothing there to remove over MTP either: a deletion that removed nothing is not done.
        if (result.exitStatus == missingItemStatus)
            throw VelmoraError::fileIOError(QStringLiteral("Not found: %1").arg(item.path));
    }
    const MTPSession client = openMTPSession(device, stop);
    MTPFolderReader reader = readerFor(*client, device);
    reader.remove(locateItem(item, reader, device, work).handle);
    // Here a failure to close counts: the caller is told that the deletion may not have gone through.
    client->closeSession();
}

void DeviceFileService::deleteEmptyFolderOverMTP(
    const FileItem& folder, const DeviceInfo& device, const std::stop_token& stop, const MTPWork& work)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    requireDevice(device);
    requireItemPath(folder.path);
    const ForgetOnExit forget(
        m_handleCache, device.attachedDeviceKey(), { canonicalPath(normalizePath(folder.path)) });
    const MTPSession client = openMTPSession(device, stop);
    MTPFolderReader reader = readerFor(*client, device);
    const LocatedItem located = locateItem(folder, reader, device, work);
    if (!client->getObjectHandles(located.storageID, located.handle).empty()) {
        closeQuietly(*client);
        throw VelmoraError::fileIOError(QStringLiteral("%1 is not empty").arg(folder.path));
    }
    reader.remove(located.handle);
    client->closeSession();
}

void DeviceFileService::renameItem(const FileItem& item, const QString& newName, const DeviceInfo& device,
    const std::stop_token& stop, const MTPWork& work)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    requireDevice(device);
    requireItemPath(item.path);
    requireValidName(newName);
    const QString parent = parentPath(item.path);
    const QString newPath = joinPath(parent.isEmpty() ? QStringLiteral("/") : parent, newName);
    const ForgetOnExit forget(m_handleCache, device.attachedDeviceKey(),
        { canonicalPath(normalizePath(item.path)), canonicalPath(normalizePath(newPath)) });
    if (const std::optional<QString> adbPath = turboToolPath(device)) {
        if (moveViaAdb(*adbPath, item.path, newPath, newName))
            return;
    }
    const MTPSession client = openMTPSession(device, stop);
    MTPFolderReader reader = readerFor(*client, device);
    const LocatedItem located = locateItem(item, reader, device, work);
    requireFreeName(reader, located, newName);
    reader.rename(located.handle, newName.toStdString());
    closeQuietly(*client);
}

bool DeviceFileService::moveViaAdb(
    const QString& adbPath, const QString& oldPath, const QString& newPath, const QString& newName)
{
    // mv alone would replace an existing file of the new name, or move the item into a folder of it.
    const ADBCommandRunner::Result result = runShellCommand(adbPath, renameCommandLine(oldPath, newPath));
    if (result.succeeded())
        return true;
    if (result.exitStatus == nameTakenStatus) {
        if (const std::optional<QString> held = mayBeHolderViaAdb(adbPath, parentPath(newPath), newName))
            throw PhoneNameClash::mayBeOneName(newName, *held);
        throw nameTaken(newName);
    }
    return false;
}

void DeviceFileService::moveItem(const FileItem& item, const QString& destinationFolder,
    const DeviceInfo& device, const std::stop_token& stop)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    requireDevice(device);
    requireItemPath(item.path);
    requireUsablePath(destinationFolder);
    const QString name = canonicalPath(normalizePath(item.path)).section(QLatin1Char('/'), -1);
    requireValidName(name);
    // Already there: nothing to move (mv would refuse to move an item onto itself).
    if (canonicalPath(normalizePath(parentPath(item.path)))
        == canonicalPath(normalizePath(destinationFolder)))
        return;
    const QString folder
        = destinationFolder == QLatin1String("/") ? QStringLiteral("/sdcard") : destinationFolder;
    const QString newPath = joinPath(folder, name);
    const ForgetOnExit forget(m_handleCache, device.attachedDeviceKey(),
        { canonicalPath(normalizePath(item.path)), canonicalPath(normalizePath(newPath)) });
    if (const std::optional<QString> adbPath = turboToolPath(device)) {
        if (moveViaAdb(*adbPath, item.path, newPath, name))
            return;
    }
    const MTPSession client = openMTPSession(device, stop);
    MTPFolderReader reader = readerFor(*client, device);
    const LocatedItem located = locateItem(item, reader, device);
    const quint32 parent = resolveMTPHandle(
        normalizePath(destinationFolder), *client, located.storageID, device, destinationFolder);
    requireFreeName(reader, LocatedItem { located.handle, located.storageID, parent, std::nullopt }, name);
    reader.move(located.handle, located.storageID, parent);
    closeQuietly(*client);
}

// ---- Device details ----

LiveDeviceInfo DeviceFileService::fetchLiveDeviceInfo(const DeviceInfo& device)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    LiveDeviceInfo details;
    if (!isUsableDevice(device)) {
        qCWarning(DiagnosticsLogger::shared().mtp, "Device details asked without an Android device");
        return details;
    }
    if (const std::optional<QString> adbPath = turboToolPath(device)) {
        readDetailsViaAdb(*adbPath, details);
        if (!details.volumes.isEmpty())
            return details;
    }
    readDetailsOverMTP(device, details);
    return details;
}

void DeviceFileService::readDetailsViaAdb(const QString& adbPath, LiveDeviceInfo& details) const
{
    const ADBCommandRunner runner(adbPath);
    const auto outputOf = [&](const QStringList& arguments) {
        return ADBCommandRunner::outputText(
            runner.run(arguments, ADBCommandRunner::Output::captured, detailsCommandTimeLimit));
    };
    // The exit status is not looked at: what was printed counts.
    if (const std::optional<QString> text
        = outputOf({ QStringLiteral("shell"), QStringLiteral("dumpsys"), QStringLiteral("battery") }))
        details.battery = ADBDeviceDetailsParser::batteryLevel(*text);
    const std::optional<QString> text = outputOf(
        { QStringLiteral("shell"), QStringLiteral("df"), QStringLiteral("-k"), QStringLiteral("/sdcard") });
    if (!text)
        return;
    if (const std::optional<StorageVolume> volume = ADBDeviceDetailsParser::internalVolume(*text))
        details.volumes = { *volume };
}

void DeviceFileService::readDetailsOverMTP(const DeviceInfo& device, LiveDeviceInfo& details) const
{
    std::optional<MTPSession> session;
    std::vector<std::uint32_t> storages;
    try {
        // The figures are read again at the next refresh; waiting for a long transfer would hold the
        // refresh up for as long, and give figures of then.
        session = openMTPSessionIfFree(device);
        if (!session) {
            qCInfo(DiagnosticsLogger::shared().mtp, "Storage stats fetch skipped: the phone is in use");
            details.phoneInUse = true;
            return;
        }
        if (!details.battery) {
            try {
                details.battery = (*session)->getBatteryLevel();
            } catch (const std::exception&) {
            }
        }
        storages = (*session)->getStorageIDs();
    } catch (const std::exception& error) {
        qCInfo(DiagnosticsLogger::shared().mtp, "Storage stats fetch notice: %s", error.what());
        return;
    }
    MTPClient& client = **session;
    for (const std::uint32_t storageID : storages) {
        try {
            details.volumes.append(volumeFrom(client.getStorageInfo(storageID)));
        } catch (const std::exception&) {
            // A storage that cannot be read is left out; the others still count.
        }
    }
    closeQuietly(client);
}
