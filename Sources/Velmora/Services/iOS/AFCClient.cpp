/*
 * Gives access to one app's container on an iOS device. The constructor opens a house arrest
 * client, vends the app's documents or container, checks the device's answer and then opens an AFC
 * client on it. Each public operation runs its AFC calls inside an m_queue.run block on the raw
 * client from connection(). Helpers that take an afc_client_t, such as getFileInfo, describedItem
 * and recursiveDeleteSync, are called from inside those blocks. Uploads write under a hidden name
 * and rename over the target, while downloads go through a ReplacingFile. Folder transfers walk a
 * tree, call the per-file methods and report TransferProgress; downloadDirectory gathers failures
 * and throws one summary at the end.
 */
#include "AFCClient.h"

#include "Bridge/VelmoraError.h"
#include "Platform/HiddenTemporaryName.h"
#include "Platform/ItemNameTaken.h"
#include "Platform/LocalFileTree.h"
#include "Platform/LocalFileVersion.h"
#include "Platform/LocalPathGuard.h"
#include "Platform/LocalizedCompare.h"
#include "Platform/MainThread.h"
#include "Platform/OperationCancelled.h"
#include "Platform/ReplacingFile.h"
#include "Platform/TransferProcessRegistry.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/iOS/LockdownSession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// The constructor sends these two house arrest commands, VendDocuments first.
constexpr const char* vendDocuments = "VendDocuments";
constexpr const char* vendContainer = "VendContainer";

// AFC listings include "." and "..", and both listContents and recursiveDeleteSync skip them so
// they never recurse into the same or the parent folder.
bool isDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The AFC error for a status; a status without a case becomes fallback.
VelmoraError afcFailure(afc_error_t status, AFCError fallback = AFCError::unknownError)
{
    // The raw status goes through afcErrorFromRaw; a status it has no case for is reported as
    // fallback.
    return VelmoraError::afcError(afcErrorFromRaw(std::int32_t(status)).value_or(fallback));
}

// The status comes back through the out parameter. The list is owned by the returned pointer even
// when the read fails, and it can be null, which callers' loops allow for.
AFCStringListPtr readDirectory(afc_client_t afc, const QString& path, afc_error_t& status)
{
    char** names = nullptr;
    status = afc_read_directory(afc, path.toUtf8().constData(), &names);
    return AFCStringListPtr(names);
}

// An open remote file, closed on every way out of the scope that opened it.
class OpenRemoteFile {
public:
    OpenRemoteFile(afc_client_t afc, uint64_t handle)
        : m_afc(afc)
        , m_handle(handle)
    {
    }
    ~OpenRemoteFile() { close(); }
    // Copies are deleted so that only one object ever closes a handle. openRemoteFile can still
    // return one by value because C++17 elides a returned temporary.
    OpenRemoteFile(const OpenRemoteFile&) = delete;
    OpenRemoteFile& operator=(const OpenRemoteFile&) = delete;

    uint64_t handle() const { return m_handle; }
    // Its status is of no use: the transfer has decided its outcome already.
    void close()
    {
        if (m_open)
            afc_file_close(m_afc, m_handle);
        // Clearing the flag makes the destructor's close a no-op after an explicit close, so the
        // handle is never closed twice.
        m_open = false;
    }

private:
    afc_client_t m_afc;
    uint64_t m_handle;
    bool m_open = true;
};

// The handle is wrapped only after a successful open, so a failed open leaves nothing to close and
// throws the mapped status.
OpenRemoteFile openRemoteFile(afc_client_t afc, const QString& path, afc_file_mode_t mode)
{
    uint64_t handle = 0;
    const afc_error_t status = afc_file_open(afc, path.toUtf8().constData(), mode, &handle);
    if (status != AFC_E_SUCCESS)
        throw afcFailure(status);
    return OpenRemoteFile(afc, handle);
}

// Sends all of data: afc_file_write may report fewer bytes than it was given, and the rest follows in
// further writes. Any status fails, as does a write that takes nothing (it would be repeated for ever)
// or reports more than it was given (the count of a request that never went out whole).
void writeWhole(afc_client_t afc, uint64_t handle, const char* data, uint32_t length)
{
    // Example: for a length of 100, a first write that sends 60 makes done 60, and the next call
    // asks for the remaining 40 starting at data + 60.
    uint32_t done = 0;
    while (done < length) {
        uint32_t sent = 0;
        const afc_error_t status = afc_file_write(afc, handle, data + done, length - done, &sent);
        if (status != AFC_E_SUCCESS)
            throw afcFailure(status);
        if (sent == 0 || sent > length - done)
            throw VelmoraError::afcError(AFCError::writeError);
        done += sent;
    }
}

// Below "/" the separator is not doubled: ("/", "a") gives "/a", while ("Documents", "a") gives
// "Documents/a".
QString childPath(const QString& base, const QString& name)
{
    return base == QLatin1String("/") ? QLatin1Char('/') + name : base + QLatin1Char('/') + name;
}

// The folder part of a container path, with its separator: "/Documents/a.txt" gives "/Documents/",
// "a.txt" gives "".
QString folderPart(const QString& path)
{
    // With no slash, lastIndexOf returns -1, so left(0) yields the empty string.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder that holds path, as a path that can be listed: "/" for "/a.txt", "." for "a.txt".
QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    // "/Documents/a.txt" gives "/Documents".
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString lastComponent(const QString& path)
{
    // With no slash, the whole path is returned, as mid(0).
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool listsName(const AFCStringListPtr& names, const QByteArray& name)
{
    // names is null when a listing failed. A non-null list ends at a null entry. Each entry is
    // compared byte for byte with name.
    for (std::size_t index = 0; names && names.get()[index]; ++index) {
        if (name == names.get()[index])
            return true;
    }
    return false;
}

} // namespace

// Tried in this order, and the first that lists successfully becomes the working root.
const QStringList AFCClient::rootFallbackPaths { QStringLiteral("/Documents"), QStringLiteral("Documents"),
    QStringLiteral("./Documents"), QStringLiteral(".") };

AFCClient::AFCClient(LockdownSession& session, const QString& bundleId)
    : m_bundleId(bundleId)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    // The descriptor is needed only to connect.
    ServiceDescriptorPtr descriptor = session.startService(QString::fromLatin1(houseArrestService));
    house_arrest_client_t rawHouseArrest = nullptr;
    const house_arrest_error_t created
        = house_arrest_client_new(session.device(), descriptor.get(), &rawHouseArrest);
    // The client is wrapped before the status check so that it is freed if the constructor throws.
    HouseArrestClientPtr houseArrest(rawHouseArrest);
    descriptor.reset();
    if (created != HOUSE_ARREST_E_SUCCESS || !houseArrest)
        throw VelmoraError::houseArrestFailed(QStringLiteral("Client creation failed: %1").arg(int(created)));

    const QByteArray identifier = bundleId.toUtf8();
    // VendContainer is the fallback for a command that could not be sent at all; a refusal that the
    // device answers is final.
    if (house_arrest_send_command(houseArrest.get(), vendDocuments, identifier.constData())
        != HOUSE_ARREST_E_SUCCESS) {
        const house_arrest_error_t sent
            = house_arrest_send_command(houseArrest.get(), vendContainer, identifier.constData());
        if (sent != HOUSE_ARREST_E_SUCCESS)
            throw VelmoraError::houseArrestFailed(
                QStringLiteral("VendDocuments/VendContainer failed: %1").arg(int(sent)));
    }

    // The device's reply to the vend command is read here; a dictionary with an "Error" entry
    // means the device refused.
    plist_t rawResult = nullptr;
    house_arrest_get_result(houseArrest.get(), &rawResult);
    const PlistPtr result(rawResult);
    if (result && plist_get_node_type(result.get()) == PLIST_DICT) {
        if (plist_t errorNode = plist_dict_get_item(result.get(), "Error")) {
            // Kept when "Error" is not a string or holds no text.
            QString text = QStringLiteral("Unknown");
            if (plist_get_node_type(errorNode) == PLIST_STRING) {
                char* rawText = nullptr;
                plist_get_string_val(errorNode, &rawText);
                const CStringPtr errorText(rawText);
                if (errorText)
                    text = QString::fromUtf8(errorText.get());
            }
            throw VelmoraError::houseArrestFailed(QStringLiteral("Device error: %1").arg(text));
        }
    }

    afc_client_t rawAfc = nullptr;
    const afc_error_t opened = afc_client_new_from_house_arrest_client(houseArrest.get(), &rawAfc);
    AFCClientPtr afc(rawAfc);
    if (opened != AFC_E_SUCCESS || !afc)
        throw afcFailure(opened);
    // The members are set only once every step has succeeded, so a constructor that throws leaves
    // them empty.
    m_houseArrest = std::move(houseArrest);
    m_afc = std::move(afc);
}

AFCClient::~AFCClient() = default;

QString AFCClient::workingRootPath() const
{
    // Guarded by m_rootMutex, because listContents sets the root from inside a queued block while
    // other callers can read it.
    const std::lock_guard lock(m_rootMutex);
    return m_workingRootPath;
}

void AFCClient::setWorkingRootPath(const QString& path)
{
    const std::lock_guard lock(m_rootMutex);
    m_workingRootPath = path;
}

afc_client_t AFCClient::connection() const
{
    // Every queued operation obtains its client here, so an empty connection fails as
    // serviceNotConnected instead of passing null to the library.
    if (!m_afc)
        throw VelmoraError::afcError(AFCError::serviceNotConnected);
    return m_afc.get();
}

QList<FileItem> AFCClient::listContents(const QString& path)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    return m_queue.run([&] {
        afc_client_t afc = connection();
        afc_error_t status = AFC_E_SUCCESS;
        AFCStringListPtr names = readDirectory(afc, path, status);
        QString basePath = path;
        if (status != AFC_E_SUCCESS) {
            // Only an empty path or "/" may fall back, and only when the status is "permission
            // denied" or "not found"; every other failure is thrown as it is.
            const bool isRoot = path.isEmpty() || path == QLatin1String("/");
            if (!isRoot || (status != AFC_E_PERM_DENIED && status != AFC_E_OBJECT_NOT_FOUND))
                throw afcFailure(status);
            // Many containers refuse their root and show only the documents folder.
            bool listed = false;
            for (const QString& fallback : rootFallbackPaths) {
                afc_error_t fallbackStatus = AFC_E_SUCCESS;
                AFCStringListPtr fallbackNames = readDirectory(afc, fallback, fallbackStatus);
                if (fallbackStatus == AFC_E_SUCCESS && fallbackNames) {
                    names = std::move(fallbackNames);
                    basePath = fallback;
                    // Later callers can read through workingRootPath which fallback succeeded.
                    setWorkingRootPath(fallback);
                    listed = true;
                    break;
                }
            }
            // When no fallback lists, the failure of the original root is reported, not that of
            // the last fallback.
            if (!listed)
                throw afcFailure(status);
        }

        QList<FileItem> items;
        for (std::size_t index = 0; names && names.get()[index]; ++index) {
            const char* name = names.get()[index];
            if (isDotEntry(name))
                continue;
            FileItem item;
            item.name = QString::fromUtf8(name);
            // The device names the entries: no caller may build a path from a name that is not one plain
            // component ("", "a/b", "../x").
            if (!LocalPathGuard::acceptsListedName(item.name, DiagnosticsLogger::shared().afc))
                continue;
            item.path = childPath(basePath, item.name);
            // getFileInfo swallows failures, so an entry that cannot be described is still listed,
            // with AFCFileInfo's default values.
            const AFCFileInfo info = getFileInfo(afc, item.path);
            item.isDirectory = info.isDirectory;
            item.isSymbolicLink = info.isSymbolicLink;
            item.size = info.size;
            item.modifiedDate = info.modifiedDate;
            items.append(std::move(item));
        }
        // Folders come first, then names in localized case-insensitive order. The stable sort
        // keeps the device's order for names that compare equal.
        std::stable_sort(items.begin(), items.end(), [](const FileItem& left, const FileItem& right) {
            if (left.isDirectory != right.isDirectory)
                return left.isDirectory;
            return localizedCaseInsensitiveCompare(left.name, right.name) < 0;
        });
        return items;
    });
}

// Never throws: any failure, or a missing list, gives a default AFCFileInfo. Callers therefore
// treat an item that cannot be described as not being a folder.
AFCFileInfo AFCClient::getFileInfo(afc_client_t afc, const QString& path)
{
    char** rawInfo = nullptr;
    const afc_error_t status = afc_get_file_info(afc, path.toUtf8().constData(), &rawInfo);
    const AFCStringListPtr info(rawInfo);
    if (status != AFC_E_SUCCESS || !info)
        return {};
    return AFCFileInfo::fromList(info.get());
}

std::optional<AFCFileInfo> AFCClient::itemInfo(const QString& path)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    return m_queue.run([&] { return describedItem(connection(), path); });
}

std::optional<AFCFileInfo> AFCClient::describedItem(afc_client_t afc, const QString& path)
{
    char** rawInfo = nullptr;
    const afc_error_t status = afc_get_file_info(afc, path.toUtf8().constData(), &rawInfo);
    const AFCStringListPtr info(rawInfo);
    // Only the device's own "not found" means that nothing is there: any other failure tells nothing
    // of the item.
    if (status == AFC_E_OBJECT_NOT_FOUND)
        return std::nullopt;
    if (status != AFC_E_SUCCESS)
        throw afcFailure(status);
    // A success that returns no list is reported as an unknown error instead of being parsed.
    if (!info)
        throw afcFailure(AFC_E_UNKNOWN_ERROR);
    return AFCFileInfo::fromList(info.get());
}

void AFCClient::setModificationDate(const QString& path, const QDateTime& date)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    // Negative values are rejected because they would wrap around in the cast to quint64. Example:
    // 1,500 ms after 1970 is sent as 1,500,000,000 ns.
    if (milliseconds < 0)
        throw VelmoraError::fileIOError(QStringLiteral("Cannot date %1 before 1970").arg(path));
    m_queue.run([&] {
        afc_client_t afc = connection();
        // The device counts in nanoseconds since 1970.
        const afc_error_t status
            = afc_set_file_time(afc, path.toUtf8().constData(), quint64(milliseconds) * 1'000'000ULL);
        if (status != AFC_E_SUCCESS)
            throw afcFailure(status);
    });
}

void AFCClient::createDirectory(const QString& path)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    m_queue.run([&] {
        afc_client_t afc = connection();
        const afc_error_t status = afc_make_directory(afc, path.toUtf8().constData());
        if (status == AFC_E_SUCCESS)
            return;
        // Only "exists" is taken further. Any other failure is thrown, and an existing folder
        // counts as success.
        if (status != AFC_E_OBJECT_EXISTS)
            throw afcFailure(status);
        // The device answers the same for a file of that name as for a folder; taken for a folder, the
        // file would only make whatever is put into it fail later on.
        if (!getFileInfo(afc, path).isDirectory)
            throw VelmoraError::fileIOError(
                QStringLiteral("Cannot create the folder %1: a file of that name exists").arg(path));
    });
}

// Unlike createDirectory, an existing item of any kind, folder or file, is reported as
// ItemNameTaken with the last path component as its name.
void AFCClient::createNewDirectory(const QString& path)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    m_queue.run([&] {
        afc_client_t afc = connection();
        char** rawInfo = nullptr;
        const afc_error_t looked = afc_get_file_info(afc, path.toUtf8().constData(), &rawInfo);
        const AFCStringListPtr info(rawInfo);
        if (looked == AFC_E_SUCCESS)
            throw ItemNameTaken(lastComponent(path));
        if (looked != AFC_E_OBJECT_NOT_FOUND)
            throw afcFailure(looked);
        const afc_error_t made = afc_make_directory(afc, path.toUtf8().constData());
        // A make that still answers "exists" after the lookup found nothing is reported the same
        // way.
        if (made == AFC_E_OBJECT_EXISTS)
            throw ItemNameTaken(lastComponent(path));
        if (made != AFC_E_SUCCESS)
            throw afcFailure(made);
    });
}

bool AFCClient::isFolder(const QString& path)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    return m_queue.run([&] {
        char** rawInfo = nullptr;
        const afc_error_t status = afc_get_file_info(connection(), path.toUtf8().constData(), &rawInfo);
        const AFCStringListPtr info(rawInfo);
        // Only "not found" gives false; every other failure throws, unlike getFileInfo, which
        // swallows it.
        if (status == AFC_E_OBJECT_NOT_FOUND)
            return false;
        if (status != AFC_E_SUCCESS || !info)
            throw afcFailure(status);
        return AFCFileInfo::fromList(info.get()).isDirectory;
    });
}

void AFCClient::removePath(const QString& path)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    m_queue.run([&] {
        afc_client_t afc = connection();
        const afc_error_t status = afc_remove_path(afc, path.toUtf8().constData());
        // Only a non-empty folder goes on to the recursive delete; a file or an empty folder is
        // gone after the first call.
        if (status == AFC_E_DIR_NOT_EMPTY)
            recursiveDeleteSync(afc, path);
        else if (status != AFC_E_SUCCESS)
            throw afcFailure(status);
    });
}

// Does not recurse: a non-empty folder fails with the device's status.
void AFCClient::removeFileOrEmptyFolder(const QString& path)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    m_queue.run([&] {
        const afc_error_t status = afc_remove_path(connection(), path.toUtf8().constData());
        if (status != AFC_E_SUCCESS)
            throw afcFailure(status);
    });
}

// Depth first: every child is removed before the folder itself. The first failure throws, and
// whatever was removed before it stays removed.
void AFCClient::recursiveDeleteSync(afc_client_t afc, const QString& path)
{
    afc_error_t status = AFC_E_SUCCESS;
    const AFCStringListPtr names = readDirectory(afc, path, status);
    if (status != AFC_E_SUCCESS)
        throw afcFailure(status);
    for (std::size_t index = 0; names && names.get()[index]; ++index) {
        const char* name = names.get()[index];
        if (isDotEntry(name))
            continue;
        // Always with a separator, also below "/": the device reads "//name" as "/name".
        const QString child = path + QLatin1Char('/') + QString::fromUtf8(name);
        // A child whose info cannot be read is treated as a file, so if it is in fact a folder,
        // afc_remove_path fails and throws.
        if (getFileInfo(afc, child).isDirectory) {
            recursiveDeleteSync(afc, child);
        } else if (const afc_error_t removed = afc_remove_path(afc, child.toUtf8().constData());
                   removed != AFC_E_SUCCESS) {
            throw afcFailure(removed);
        }
    }
    if (const afc_error_t removed = afc_remove_path(afc, path.toUtf8().constData()); removed != AFC_E_SUCCESS)
        throw afcFailure(removed);
}

void AFCClient::renamePath(const QString& from, const QString& to)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    m_queue.run([&] {
        afc_client_t afc = connection();
        // A rename to the very same path skips the check and goes straight to the device.
        if (from != to && isNameTaken(afc, from, to))
            throw VelmoraError::fileIOError(
                QStringLiteral("An item named \"%1\" already exists").arg(lastComponent(to)));
        const afc_error_t status = afc_rename_path(afc, from.toUtf8().constData(), to.toUtf8().constData());
        if (status != AFC_E_SUCCESS)
            throw afcFailure(status);
    });
}

bool AFCClient::isNameTaken(afc_client_t afc, const QString& from, const QString& to)
{
    char** rawInfo = nullptr;
    const afc_error_t status = afc_get_file_info(afc, to.toUtf8().constData(), &rawInfo);
    const AFCStringListPtr info(rawInfo);
    if (status == AFC_E_OBJECT_NOT_FOUND)
        return false;
    // Any other failure tells nothing of what has the name, and the device's rename would replace it.
    if (status != AFC_E_SUCCESS)
        throw afcFailure(status);
    if (!info)
        return false;
    // Example: renaming "a.txt" to "b.txt" when "b.txt" answers means another item holds that
    // name.
    if (from.compare(to, Qt::CaseInsensitive) != 0)
        return true;
    // A change of letter case alone: on a volume that ignores case the new name "exists" as the item
    // itself, and is taken only when the folder lists an entry of exactly that name.
    afc_error_t listed = AFC_E_SUCCESS;
    // Example: for "/Documents/readme.txt" to "/Documents/README.txt", "/Documents" is listed and
    // the name is taken only if "README.txt" appears exactly. A listing that fails counts as
    // taken.
    const AFCStringListPtr names = readDirectory(afc, parentFolder(to), listed);
    return listed != AFC_E_SUCCESS || listsName(names, lastComponent(to).toUtf8());
}

void AFCClient::uploadFile(const QString& localPath, const QString& remotePath, const ByteProgress& progress,
    std::stop_token stopToken, const ReplaceCheck& beforeReplacing, const QString& temporaryName)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    QFile localFile(localPath);
    if (!localFile.open(QIODevice::ReadOnly))
        throw VelmoraError::fileIOError(QStringLiteral("Cannot open local file for reading: %1 (%2)")
                                            .arg(localPath, localFile.errorString()));
    // Opened by path, so the file's version is read again after the last byte
    // (SourceCheck::version) to detect changes.
    uploadFrom(localFile, SourceCheck::version, localPath, remotePath, progress, stopToken, beforeReplacing,
        temporaryName);
}

void AFCClient::uploadOpenFile(int localDescriptor, const QString& localPath, const QString& remotePath,
    const ByteProgress& progress, std::stop_token stopToken, const ReplaceCheck& beforeReplacing,
    const QString& temporaryName)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    QFile localFile;
    // The shared descriptor is rewound to its start. DontCloseHandle leaves closing it to the
    // caller. With SourceCheck::byteCount, only the byte count is checked at the end.
    if (::lseek(localDescriptor, 0, SEEK_SET) != 0
        || !localFile.open(localDescriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw VelmoraError::fileIOError(QStringLiteral("Cannot open local file for reading: %1 (%2)")
                                            .arg(localPath, QString::fromLocal8Bit(std::strerror(errno))));
    uploadFrom(localFile, SourceCheck::byteCount, localPath, remotePath, progress, stopToken, beforeReplacing,
        temporaryName);
}

void AFCClient::uploadFrom(QFile& localFile, SourceCheck sourceCheck, const QString& localPath,
    const QString& remotePath, const ByteProgress& progress, std::stop_token stopToken,
    const ReplaceCheck& beforeReplacing, const QString& temporaryName)
{
    // The end of the application ends the upload too, and waits for it to remove its hidden part: the
    // process's end would leave the part in the app's folder, among the user's files.
    std::stop_source ending;
    // The entry is held for the whole upload; no value means the application is already ending.
    const std::optional<TransferProcessRegistry::Entry> registered = TransferProcessRegistry::enter(ending);
    if (!registered)
        throw OperationCancelled(); // the application is ending: no upload starts any more
    // The caller's stop is forwarded into ending, so from here on a single token covers both the
    // caller's cancel and the application's end.
    const std::stop_callback forwardStop(stopToken, [&ending] { ending.request_stop(); });
    stopToken = ending.get_token();
    m_queue.run(stopToken, [&] {
        afc_client_t afc = connection();
        if (stopToken.stop_requested())
            throw OperationCancelled();
        // The version of the open file, not of what its name leads to, when the first byte is read.
        const std::optional<LocalFileVersion> startVersion
            = LocalFileVersion::ofDescriptor(localFile.handle());
        if (!startVersion)
            throw VelmoraError::fileIOError(QStringLiteral("Cannot read local file: %1").arg(localPath));
        const qint64 expectedSize = startVersion->size;
        // Written under a hidden name in the target's folder and renamed over the target only when every
        // byte is there: a device that goes away on the way can leave the hidden file behind, never a
        // short file under the target's name that would pass for the whole one.
        const QString temporaryPath = folderPart(remotePath)
            + (temporaryName.isEmpty() ? HiddenTemporaryName::make() : temporaryName);
        OpenRemoteFile remote = openRemoteFile(afc, temporaryPath, AFC_FOPEN_WR);
        try {
            QByteArray chunk(chunkSize, Qt::Uninitialized);
            qint64 written = 0;
            // An empty or unsized file is read to its end; any other stops at the size it had at the start.
            while (expectedSize == 0 || written < expectedSize) {
                if (stopToken.stop_requested())
                    throw OperationCancelled();
                const qint64 read = localFile.read(chunk.data(), chunkSize);
                if (read < 0)
                    throw VelmoraError::fileIOError(
                        QStringLiteral("Cannot read local file: %1").arg(localPath));
                if (read == 0)
                    break;
                writeWhole(afc, remote.handle(), chunk.constData(), uint32_t(read));
                written += read;
                if (progress)
                    progress(written, expectedSize);
            }
            // Taken right after the last byte: a file that grew at its end is caught here too, although the
            // loop never read past the size it had at the start.
            const std::optional<LocalFileVersion> endVersion = sourceCheck == SourceCheck::version
                ? LocalFileVersion::ofDescriptor(localFile.handle())
                : startVersion;
            // Closed before the checks and the rename, so the renamed file holds every byte that
            // was sent.
            remote.close();
            if (stopToken.stop_requested())
                throw OperationCancelled();
            if (!endVersion)
                throw VelmoraError::fileIOError(QStringLiteral("Cannot read local file: %1").arg(localPath));
            // Written to while it was sent: what arrived is no version of the file.
            if (*endVersion != *startVersion)
                throw VelmoraError::fileIOError(LocalFileVersion::changedWhileSentDetail(localPath));
            // The file changed size while it was being sent: what arrived is not the file.
            if (written != expectedSize)
                throw VelmoraError::afcError(AFCError::writeError);
            if (beforeReplacing)
                beforeReplacing(describedItem(afc, remotePath));
            // The device's rename replaces a file of the target's name.
            const afc_error_t renamed
                = afc_rename_path(afc, temporaryPath.toUtf8().constData(), remotePath.toUtf8().constData());
            if (renamed != AFC_E_SUCCESS)
                throw afcFailure(renamed);
        } catch (...) {
            remote.close();
            afc_remove_path(afc, temporaryPath.toUtf8().constData());
            if (stopToken.stop_requested())
                throw OperationCancelled();
            throw;
        }
    });
}

void AFCClient::downloadFile(const QString& remotePath, const QString& localPath, qint64 fileSize,
    const ByteProgress& progress, std::stop_token stopToken)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    m_queue.run(stopToken, [&] {
        afc_client_t afc = connection();
        if (stopToken.stop_requested())
            throw OperationCancelled();
        OpenRemoteFile remote = openRemoteFile(afc, remotePath, AFC_FOPEN_RDONLY);

        // The result is not checked; a folder that cannot be made shows up as a failure of
        // destination.open().
        QDir().mkpath(QFileInfo(localPath).absolutePath());
        // Written beside the destination and renamed over it only when complete; dropped otherwise.
        ReplacingFile destination(localPath);
        if (!destination.open()) {
            remote.close();
            throw VelmoraError::fileIOError(QStringLiteral("Cannot open local file for writing: %1 (%2)")
                                                .arg(localPath, destination.errorString()));
        }

        QByteArray buffer(chunkSize, Qt::Uninitialized);
        qint64 received = 0;
        std::optional<afc_error_t> readFailure;
        bool localWriteFailed = false;
        bool cancelled = stopToken.stop_requested();
        // Reading stops on a device failure, a zero count (the end of the file) or a local write
        // failure. Cancellation is checked after each chunk.
        while (!cancelled) {
            uint32_t count = 0;
            const afc_error_t status
                = afc_file_read(afc, remote.handle(), buffer.data(), uint32_t(chunkSize), &count);
            if (status != AFC_E_SUCCESS) {
                readFailure = status;
                break;
            }
            if (count == 0)
                break;
            if (!destination.write(buffer.constData(), count)) {
                localWriteFailed = true;
                break;
            }
            received += count;
            if (progress)
                progress(received, std::max(fileSize, received));
            cancelled = stopToken.stop_requested();
        }
        remote.close();

        // Cancellation takes priority over the other failures. On those other failures the
        // destination is simply never committed.
        if (cancelled || stopToken.stop_requested()) {
            destination.discard();
            throw OperationCancelled();
        }
        if (readFailure)
            throw afcFailure(*readFailure, AFCError::readError);
        if (localWriteFailed)
            throw VelmoraError::fileIOError(QStringLiteral("Cannot write local file: %1").arg(localPath));
        if (!destination.commit())
            throw VelmoraError::fileIOError(QStringLiteral("Cannot save local file: %1").arg(localPath));
    });
}

// A single read only: the sample can be shorter than maxBytes, and std::min keeps the truncation
// within the buffer.
QByteArray AFCClient::readSampleBytes(const QString& remotePath, quint32 maxBytes)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    return m_queue.run([&] {
        afc_client_t afc = connection();
        OpenRemoteFile remote = openRemoteFile(afc, remotePath, AFC_FOPEN_RDONLY);
        QByteArray sample(qsizetype(maxBytes), Qt::Uninitialized);
        uint32_t count = 0;
        const afc_error_t status = afc_file_read(afc, remote.handle(), sample.data(), maxBytes, &count);
        if (status != AFC_E_SUCCESS)
            throw afcFailure(status);
        sample.truncate(qsizetype(std::min(count, maxBytes)));
        return sample;
    });
}

void AFCClient::uploadDirectory(const QString& localPath, const QString& remotePath,
    const DirectoryProgress& progress, std::stop_token stopToken)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    // Links are passed over, as they are on every route: what one leads to may lie far outside the folder.
    const QList<LocalFileTree::Entry> entries = LocalFileTree::collectWithoutLinks(localPath);
    const QDir localRoot(localPath);
    const auto report = [&progress](const TransferProgress& record) {
        if (progress)
            progress(record);
    };

    // Only files count toward the totals, with sizes taken from the local disk before any transfer
    // begins.
    TransferProgress record;
    for (const LocalFileTree::Entry& entry : entries) {
        if (entry.isDirectory)
            continue;
        ++record.totalFiles;
        record.totalBytes += QFileInfo(localRoot.filePath(entry.relativePath)).size();
    }
    report(record);

    // createDirectory accepts a folder that already exists, so uploading into an existing folder
    // merges into it.
    createDirectory(remotePath);
    for (const LocalFileTree::Entry& entry : entries) {
        if (stopToken.stop_requested())
            throw OperationCancelled();
        const QString remoteEntry = remotePath + QLatin1Char('/') + entry.relativePath;
        if (entry.isDirectory) {
            createDirectory(remoteEntry);
            continue;
        }
        uploadFile(
            localRoot.filePath(entry.relativePath), remoteEntry,
            [&](qint64 bytes, qint64 total) {
                record.currentFileBytes = bytes;
                record.currentFileTotal = total;
                report(record);
            },
            stopToken);
        ++record.completedFiles;
        // currentFileTotal holds the last total the file's progress reported, which is its size at
        // the start. An empty file reports nothing and adds the reset value 0.
        record.completedBytes += record.currentFileTotal;
        record.currentFileBytes = 0;
        record.currentFileTotal = 0;
        report(record);
    }
}

AFCClient::RemoteWalk AFCClient::collectRemoteFiles(const QString& path)
{
    RemoteWalk walk;
    walkRemote(path, walk);
    return walk;
}

// Builds the list in pre-order, with each folder before its contents. A folder that cannot be
// listed is recorded as a failure and its branch skipped, so the rest of the walk goes on.
void AFCClient::walkRemote(const QString& path, RemoteWalk& walk)
{
    QList<FileItem> items;
    try {
        items = listContents(path);
    } catch (const VelmoraError& error) {
        qCCritical(DiagnosticsLogger::shared().afc, "Could not list folder %s: %s", qUtf8Printable(path),
            qUtf8Printable(error.description()));
        walk.failures.append({ path, error.description() });
        return;
    }
    // The listing has left out every name that is not one plain component.
    for (FileItem& item : items) {
        const bool isDirectory = item.isDirectory;
        const QString itemPath = item.path;
        // The flag and path are copied first because the item is moved into the list.
        walk.items.append(std::move(item));
        if (isDirectory)
            walkRemote(itemPath, walk);
    }
}

void AFCClient::downloadDirectory(const QString& remotePath, const QString& localPath,
    const DirectoryProgress& progress, std::stop_token stopToken)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    const RemoteWalk walk = collectRemoteFiles(remotePath);
    const auto report = [&progress](const TransferProgress& record) {
        if (progress)
            progress(record);
    };

    TransferProgress record;
    for (const FileItem& item : walk.items) {
        if (item.isDirectory)
            continue;
        ++record.totalFiles;
        record.totalBytes += item.size;
    }
    report(record);

    if (!QDir().mkpath(localPath))
        throw VelmoraError::fileIOError(QStringLiteral("Cannot create local folder: %1").arg(localPath));

    QString basePath = remotePath;
    // Example: for "/Documents/Photos/" and the item "/Documents/Photos/a.jpg", the relative path
    // is "a.jpg".
    if (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    QList<Failure> failures = walk.failures;
    for (const FileItem& item : walk.items) {
        if (stopToken.stop_requested())
            throw OperationCancelled();
        QString relativePath = item.path;
        if (relativePath.startsWith(basePath))
            relativePath.remove(0, basePath.size());
        while (relativePath.startsWith(QLatin1Char('/')))
            relativePath.remove(0, 1);
        // The root itself, if listed, maps to nothing and is skipped.
        if (relativePath.isEmpty())
            continue;

        // No value means the relative path would not stay inside localPath; such items are
        // recorded as failures instead of being written.
        const std::optional<QString> localItemPath = LocalPathGuard::resolveInside(localPath, relativePath);
        if (item.isDirectory) {
            if (localItemPath)
                QDir().mkpath(*localItemPath);
            else
                failures.append({ item.path, QStringLiteral("Unsafe name from the device") });
            continue;
        }

        try {
            if (!localItemPath)
                throw VelmoraError::fileIOError(QStringLiteral("Unsafe name from the device"));
            QDir().mkpath(QFileInfo(*localItemPath).absolutePath());
            downloadFile(
                item.path, *localItemPath, item.size,
                [&](qint64 bytes, qint64 total) {
                    record.currentFileBytes = bytes;
                    record.currentFileTotal = total;
                    report(record);
                },
                stopToken);
        } catch (const OperationCancelled&) {
            // Cancellation aborts the whole download; any other VelmoraError only skips this file.
            throw;
        } catch (const VelmoraError& error) {
            qCCritical(DiagnosticsLogger::shared().afc, "Skipped failed file %s: %s",
                qUtf8Printable(item.path), qUtf8Printable(error.description()));
            failures.append({ item.path, error.description() });
        }
        ++record.completedFiles;
        // Failed files are counted as completed too, so the progress totals still reach their end.
        record.completedBytes += item.size;
        record.currentFileBytes = 0;
        record.currentFileTotal = 0;
        report(record);
    }

    // Listing failures from the walk and per-file failures are reported together. Example: with 3
    // failures the message reads "3 items could not be copied…", naming the first.
    if (!failures.isEmpty()) {
        const QString count = failures.size() == 1 ? QStringLiteral("1 item")
                                                   : QStringLiteral("%1 items").arg(failures.size());
        throw VelmoraError::fileIOError(
            QStringLiteral("%1 could not be copied from %2; the first was %3: %4")
                .arg(count, remotePath, failures.first().path, failures.first().reason));
    }
}
