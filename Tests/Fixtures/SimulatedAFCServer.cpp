/*
 * Plays the AFC server of an app container for tests, keeping the container's files in a local
 * folder. Each connection handed to serve gets a Session that reads packets, answers each from the
 * folder and the switched-on faults, and stops at the end of the stream, a malformed header, a
 * failed send or a vanish. Container paths are cleaned into keys that never begin with "..", and
 * localPath maps each key into the folder. The server's mutex guards the faults, the request log
 * and the byte counters that all sessions share. A separate one-shot gate, armed by holdNext and
 * opened by releaseRead, can stop one matching request before that mutex is taken.
 */
#include "SimulatedAFCServer.h"

#include "Fixtures/EventWait.h"
#include "SocketStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Every packet header begins with these 8 bytes; run drops the connection when they differ.
constexpr char magic[] = "CFA6LPAA";
constexpr qsizetype magicSize = 8;
// After the magic, the header holds little-endian 64-bit fields: the entire length at offset 8,
// this packet's length at 16, the request number at 24 and the operation at 32.
constexpr qsizetype headerSize = 40;
// Far above the 1 MiB chunks that clients send; a longer packet means the stream is out of step.
constexpr quint64 maximumPacketSize = 64 * 1024 * 1024;

// Only the client-side operations have a handler. Any other number, the status, data and
// open-result ones included, is logged as "Operation N" and answered operationNotSupported.
enum Operation : quint64 {
    statusOperation = 0x01,
    dataOperation = 0x02,
    readDirectoryOperation = 0x03,
    removePathOperation = 0x08,
    makeDirectoryOperation = 0x09,
    getFileInfoOperation = 0x0A,
    fileOpenOperation = 0x0D,
    fileOpenResultOperation = 0x0E,
    fileReadOperation = 0x0F,
    fileWriteOperation = 0x10,
    fileCloseOperation = 0x14,
    renamePathOperation = 0x18,
    setFileModificationTimeOperation = 0x1E,
};

constexpr quint64 success = 0;
// RemovePath of a folder that is not empty: the library reads it as "not empty".
constexpr quint64 unknownError = 1;
constexpr quint64 invalidArgument = 7;
constexpr quint64 objectIsDirectory = 9;
constexpr quint64 operationNotSupported = 15;
constexpr quint64 objectExists = 16;

// AFC file modes.
enum Mode : quint64 { readOnly = 1, readWrite = 2, writeOnly = 3, writeRead = 4, append = 5, readAppend = 6 };

// A body too short for the field reads as 0. Handles start at 1, so a FileRead, FileWrite or
// FileClose without a handle is answered invalidArgument.
quint64 readU64(const QByteArray& body, qsizetype offset)
{
    if (body.size() < offset + 8)
        return 0;
    return qFromLittleEndian<quint64>(body.constData() + offset);
}

// The NUL-terminated strings of a body, from offset on.
QStringList strings(const QByteArray& body, qsizetype offset = 0)
{
    QStringList result;
    // Example: "a\0b\0" splits into "a", "b" and "", which gives two strings. A last string
    // without its NUL is dropped, so a body with no NUL yields no strings, and value(0) then gives
    // an empty path that cleanPath turns into "/".
    const QList<QByteArray> parts = body.mid(offset).split('\0');
    // The last part is what follows the final NUL (nothing).
    for (qsizetype index = 0; index + 1 < parts.size(); ++index)
        result.append(QString::fromUtf8(parts.at(index)));
    return result;
}

// When bodyIsPayload, the length at offset 16 covers the header alone, so 10 bytes of data give 50
// and 40. Otherwise both lengths include the body, so a status packet gives 48 and 48.
QByteArray packet(quint64 number, quint64 operation, const QByteArray& body, bool bodyIsPayload)
{
    QByteArray bytes(headerSize, '\0');
    std::memcpy(bytes.data(), magic, magicSize);
    qToLittleEndian<quint64>(quint64(headerSize + body.size()), bytes.data() + 8);
    qToLittleEndian<quint64>(
        quint64(bodyIsPayload ? headerSize : headerSize + body.size()), bytes.data() + 16);
    qToLittleEndian<quint64>(number, bytes.data() + 24);
    qToLittleEndian<quint64>(operation, bytes.data() + 32);
    bytes.append(body);
    return bytes;
}

QByteArray u64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<quint64>(value, bytes.data());
    return bytes;
}

// ENOTEMPTY maps to objectExists here, but removePath catches it first and answers unknownError.
quint64 statusForErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return SimulatedAFCFaults::objectNotFound;
    case EEXIST:
    case ENOTEMPTY:
        return objectExists;
    case EISDIR:
        return objectIsDirectory;
    case EACCES:
    case EPERM:
        return SimulatedAFCFaults::permissionDenied;
    default:
        return SimulatedAFCFaults::ioError;
    }
}

} // namespace

// One client connection: it owns the open-file table and the next handle, while faults, counters
// and the request log live in the server under its mutex.
class SimulatedAFCServer::Session {
public:
    Session(SimulatedAFCServer& server, SocketStream& stream, const std::function<void()>& vanish)
        : m_server(server)
        , m_stream(stream)
        , m_vanish(vanish)
    {
    }

    // Serves packets one at a time until a read fails, the magic differs, the entire length is
    // under 40 or over 64 MiB, or a handler returns false because a send failed or the device
    // vanished. The length at offset 16 is not read, so the whole remainder, payload included,
    // reaches answer as the body.
    void run()
    {
        for (;;) {
            QByteArray header(headerSize, Qt::Uninitialized);
            if (!m_stream.readExactly(header.data(), std::size_t(headerSize)))
                return;
            if (!header.startsWith(QByteArray(magic, magicSize)))
                return;
            const quint64 entireLength = readU64(header, 8);
            const quint64 number = readU64(header, 24);
            const quint64 operation = readU64(header, 32);
            if (entireLength < quint64(headerSize) || entireLength > maximumPacketSize)
                return;
            QByteArray body(qsizetype(entireLength) - headerSize, Qt::Uninitialized);
            if (!body.isEmpty() && !m_stream.readExactly(body.data(), std::size_t(body.size())))
                return;
            if (!answer(number, operation, body))
                return;
        }
    }

private:
    // bytesRead and bytesWritten count this handle only and are what readFailures and
    // writeFailures compare against. path is kept as sent for the request log, and key is the
    // cleaned form that faults are looked up by.
    struct OpenFile {
        std::unique_ptr<QFile> file;
        QString path; // as sent
        QString key; // cleaned
        qint64 bytesRead = 0;
        qint64 bytesWritten = 0;
    };

    // The send helpers return false when the socket write fails, which ends run.
    bool sendStatus(quint64 number, quint64 status)
    {
        const QByteArray bytes = packet(number, statusOperation, u64(status), false);
        return m_stream.writeAll(bytes.constData(), std::size_t(bytes.size()));
    }
    bool sendData(quint64 number, const QByteArray& data)
    {
        const QByteArray bytes = packet(number, dataOperation, data, true);
        return m_stream.writeAll(bytes.constData(), std::size_t(bytes.size()));
    }
    bool sendHandle(quint64 number, quint64 handle)
    {
        const QByteArray bytes = packet(number, fileOpenResultOperation, u64(handle), false);
        return m_stream.writeAll(bytes.constData(), std::size_t(bytes.size()));
    }

    // The status that a fault sets for a path, if any; call with the server's lock held.
    std::optional<quint64> pathFault(const QString& key) const
    {
        const auto found = m_server.m_faults.pathStatuses.find(key);
        if (found == m_server.m_faults.pathStatuses.end())
            return std::nullopt;
        return found->second;
    }

    // Each path is the first NUL-terminated string of its body. SetFileModificationTime and
    // FileOpen carry a 64-bit time or mode before the path, FileRead carries a handle and a
    // length, and FileWrite carries a handle followed by the raw bytes to store.
    bool answer(quint64 number, quint64 operation, const QByteArray& body)
    {
        switch (operation) {
        case readDirectoryOperation:
            return readDirectory(number, strings(body).value(0));
        case getFileInfoOperation:
            return getFileInfo(number, strings(body).value(0));
        case makeDirectoryOperation:
            return makeDirectory(number, strings(body).value(0));
        case removePathOperation:
            return removePath(number, strings(body).value(0));
        case renamePathOperation: {
            const QStringList paths = strings(body);
            return renamePath(number, paths.value(0), paths.value(1));
        }
        case setFileModificationTimeOperation:
            return setFileModificationTime(number, readU64(body, 0), strings(body, 8).value(0));
        case fileOpenOperation:
            return fileOpen(number, readU64(body, 0), strings(body, 8).value(0));
        case fileReadOperation:
            return fileRead(number, readU64(body, 0), readU64(body, 8));
        case fileWriteOperation:
            return fileWrite(number, readU64(body, 0), body.mid(8));
        case fileCloseOperation:
            return fileClose(number, readU64(body, 0));
        default:
            m_server.record({ QStringLiteral("Operation %1").arg(operation), QString(), 0, QString() });
            return sendStatus(number, operationNotSupported);
        }
    }

    bool readDirectory(quint64 number, const QString& path)
    {
        m_server.record({ QStringLiteral("ReadDirectory"), path, 0, QString() });
        // The request waits at the gate before the lock is taken, so while it is held a test can
        // still change faults or read the log.
        m_server.waitAtGate(QStringLiteral("ReadDirectory"), cleanPath(path));
        std::unique_lock lock(m_server.m_mutex);
        const SimulatedAFCFaults& faults = m_server.m_faults;
        const QString key = cleanPath(path);
        // listingStatuses is keyed by the raw path, so "Documents" and "/Documents" can be faulted
        // apart; pathStatuses is keyed by the cleaned one.
        if (const auto found = faults.listingStatuses.find(path); found != faults.listingStatuses.end())
            return unlockAndSendStatus(lock, number, found->second);
        if (const std::optional<quint64> fault = pathFault(key))
            return unlockAndSendStatus(lock, number, *fault);
        const QFileInfo info(m_server.localPath(key));
        if (!info.isDir())
            return unlockAndSendStatus(lock, number, SimulatedAFCFaults::objectNotFound);

        // Hidden and system entries are listed too, sorted ascending before the optional reversal.
        // "." and ".." are added afterwards so they always lead, and extra names always come last.
        QStringList names
            = QDir(info.filePath())
                  .entryList(
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        if (faults.reverseListingOrder)
            std::reverse(names.begin(), names.end());
        names.prepend(QStringLiteral(".."));
        names.prepend(QStringLiteral("."));
        if (const auto extra = faults.extraNames.find(key); extra != faults.extraNames.end())
            names.append(extra->second);
        // The names are already copied, so the lock is released before the answer is built and
        // sent.
        lock.unlock();
        QByteArray data;
        for (const QString& name : names)
            data.append(name.toUtf8()).append('\0');
        return sendData(number, data);
    }

    bool getFileInfo(quint64 number, const QString& path)
    {
        m_server.record({ QStringLiteral("GetFileInfo"), path, 0, QString() });
        const QString key = cleanPath(path);
        // Checked before the lock; a vanishing request is already in the log but gets no answer.
        if (vanishesAt(QStringLiteral("GetFileInfo"), key))
            return false;
        std::unique_lock lock(m_server.m_mutex);
        // Precedence: a path status first, then a fileInfo status, then the raw fileInfo strings,
        // and only then the real attributes.
        if (const std::optional<quint64> fault = pathFault(key))
            return unlockAndSendStatus(lock, number, *fault);
        if (const auto found = m_server.m_faults.fileInfoStatuses.find(key);
            found != m_server.m_faults.fileInfoStatuses.end())
            return unlockAndSendStatus(lock, number, found->second);
        QByteArray data;
        if (const auto found = m_server.m_faults.fileInfo.find(key);
            found != m_server.m_faults.fileInfo.end()) {
            for (const QByteArray& item : found->second)
                data.append(item).append('\0');
        } else {
            struct stat status { };
            // lstat does not follow links, so a symbolic link reports S_IFLNK and its own size.
            if (::lstat(QFile::encodeName(m_server.localPath(key)).constData(), &status) != 0)
                return unlockAndSendStatus(lock, number, SimulatedAFCFaults::objectNotFound);
            const char* type = S_ISDIR(status.st_mode) ? "S_IFDIR"
                : S_ISLNK(status.st_mode)              ? "S_IFLNK"
                                                       : "S_IFREG";
            // Nanoseconds since 1970: tv_sec 3 and tv_nsec 5 give 3000000005. The same value is
            // also sent as st_birthtime.
            const quint64 modified
                = quint64(status.st_mtim.tv_sec) * 1'000'000'000ULL + quint64(status.st_mtim.tv_nsec);
            const std::pair<const char*, QByteArray> pairs[] = {
                { "st_size", QByteArray::number(qint64(status.st_size)) },
                { "st_blocks", QByteArray::number(qint64(status.st_blocks)) },
                { "st_nlink", QByteArray::number(quint64(status.st_nlink)) },
                { "st_ifmt", QByteArray(type) },
                { "st_mtime", QByteArray::number(modified) },
                { "st_birthtime", QByteArray::number(modified) },
            };
            for (const auto& [name, value] : pairs)
                data.append(name).append('\0').append(value).append('\0');
        }
        lock.unlock();
        return sendData(number, data);
    }

    // The time is in nanoseconds since 1970, as st_mtime reports it.
    bool setFileModificationTime(quint64 number, quint64 nanoseconds, const QString& path)
    {
        m_server.record({ QStringLiteral("SetFileModificationTime"), path, 0, QString() });
        std::unique_lock lock(m_server.m_mutex);
        const QString key = cleanPath(path);
        if (const std::optional<quint64> fault = pathFault(key))
            return unlockAndSendStatus(lock, number, *fault);
        // UTIME_OMIT leaves the access time unchanged. 1'500'000'000 ns set the modification time
        // to 1 s and 500000000 ns. Any failure of utimensat is answered objectNotFound.
        const timespec times[2] = { { 0, UTIME_OMIT },
            { time_t(nanoseconds / 1'000'000'000ULL), long(nanoseconds % 1'000'000'000ULL) } };
        const bool set
            = ::utimensat(AT_FDCWD, QFile::encodeName(m_server.localPath(key)).constData(), times, 0) == 0;
        return unlockAndSendStatus(lock, number, set ? success : SimulatedAFCFaults::objectNotFound);
    }

    bool makeDirectory(quint64 number, const QString& path)
    {
        m_server.record({ QStringLiteral("MakeDirectory"), path, 0, QString() });
        std::unique_lock lock(m_server.m_mutex);
        const QString key = cleanPath(path);
        if (const std::optional<quint64> fault = pathFault(key))
            return unlockAndSendStatus(lock, number, *fault);
        const QString local = m_server.localPath(key);
        // As a device does: a folder that is there already counts as made, whatever it holds; a file of
        // the name is refused.
        const QFileInfo existing(local);
        // A symbolic link never counts as the folder, even when it points at one.
        if (existing.isDir() && !existing.isSymLink())
            return unlockAndSendStatus(lock, number, success);
        if (existing.exists() || existing.isSymLink())
            return unlockAndSendStatus(lock, number, objectExists);
        // The device makes missing parents too.
        const bool made = QDir().mkpath(local);
        return unlockAndSendStatus(lock, number, made ? success : SimulatedAFCFaults::ioError);
    }

    bool removePath(quint64 number, const QString& path)
    {
        m_server.record({ QStringLiteral("RemovePath"), path, 0, QString() });
        m_server.waitAtGate(QStringLiteral("RemovePath"), cleanPath(path));
        std::unique_lock lock(m_server.m_mutex);
        const QString key = cleanPath(path);
        if (const std::optional<quint64> fault = pathFault(key))
            return unlockAndSendStatus(lock, number, *fault);
        // The root itself is never removed.
        if (key == QLatin1String("/"))
            return unlockAndSendStatus(lock, number, SimulatedAFCFaults::permissionDenied);
        const QByteArray local = QFile::encodeName(m_server.localPath(key));
        // std::remove deletes a file or an empty folder. A folder with contents fails with
        // ENOTEMPTY or EEXIST, which is answered unknownError instead of objectExists.
        if (std::remove(local.constData()) == 0)
            return unlockAndSendStatus(lock, number, success);
        const int error = errno;
        if (error == ENOTEMPTY || error == EEXIST)
            return unlockAndSendStatus(lock, number, unknownError);
        return unlockAndSendStatus(lock, number, statusForErrno(error));
    }

    bool renamePath(quint64 number, const QString& from, const QString& to)
    {
        m_server.record({ QStringLiteral("RenamePath"), from, 0, to });
        std::unique_lock lock(m_server.m_mutex);
        const QString fromKey = cleanPath(from);
        const QString toKey = cleanPath(to);
        // When both paths have a fault, the source's fault is answered.
        if (const std::optional<quint64> fault = pathFault(fromKey))
            return unlockAndSendStatus(lock, number, *fault);
        if (const std::optional<quint64> fault = pathFault(toKey))
            return unlockAndSendStatus(lock, number, *fault);
        // Moving the root, or moving onto it, is refused before the file system is touched.
        // std::rename replaces an existing file at the target.
        if (fromKey == QLatin1String("/") || toKey == QLatin1String("/"))
            return unlockAndSendStatus(lock, number, SimulatedAFCFaults::permissionDenied);
        const int result = std::rename(QFile::encodeName(m_server.localPath(fromKey)).constData(),
            QFile::encodeName(m_server.localPath(toKey)).constData());
        return unlockAndSendStatus(lock, number, result == 0 ? success : statusForErrno(errno));
    }

    bool fileOpen(quint64 number, quint64 mode, const QString& path)
    {
        m_server.record({ QStringLiteral("FileOpen"), path, qint64(mode), QString() });
        std::unique_lock lock(m_server.m_mutex);
        const QString key = cleanPath(path);
        if (const std::optional<quint64> fault = pathFault(key))
            return unlockAndSendStatus(lock, number, *fault);
        const QString local = m_server.localPath(key);
        const QFileInfo info(local);
        // A folder is refused before the mode is checked, so a folder opened with a bad mode still
        // answers objectIsDirectory.
        if (info.isDir())
            return unlockAndSendStatus(lock, number, objectIsDirectory);
        QIODevice::OpenMode openMode;
        switch (mode) {
        case readOnly:
            openMode = QIODevice::ReadOnly;
            break;
        case readWrite:
            openMode = QIODevice::ReadWrite;
            break;
        case writeOnly:
            openMode = QIODevice::WriteOnly | QIODevice::Truncate;
            break;
        case writeRead:
            openMode = QIODevice::ReadWrite | QIODevice::Truncate;
            break;
        case append:
            openMode = QIODevice::WriteOnly | QIODevice::Append;
            break;
        case readAppend:
            openMode = QIODevice::ReadWrite | QIODevice::Append;
            break;
        default:
            return unlockAndSendStatus(lock, number, invalidArgument);
        }
        // Only readOnly needs the file to exist, since the other modes create it, but every mode
        // needs the parent folder. Any other open failure answers permissionDenied.
        if ((mode == readOnly && !info.exists()) || !info.dir().exists())
            return unlockAndSendStatus(lock, number, SimulatedAFCFaults::objectNotFound);
        auto file = std::make_unique<QFile>(local);
        if (!file->open(openMode))
            return unlockAndSendStatus(lock, number, SimulatedAFCFaults::permissionDenied);
        lock.unlock();
        // Handles belong to the session and count up from 1 without reuse. Each new entry starts
        // with both byte counts at zero.
        const quint64 handle = m_nextHandle++;
        m_files[handle] = OpenFile { std::move(file), path, key, 0 };
        return sendHandle(number, handle);
    }

    bool fileRead(quint64 number, quint64 handle, quint64 length)
    {
        const auto found = m_files.find(handle);
        m_server.record({ QStringLiteral("FileRead"), found == m_files.end() ? QString() : found->second.path,
            qint64(length), QString() });
        if (found == m_files.end())
            return sendStatus(number, invalidArgument);
        m_server.waitAtGate(QStringLiteral("FileRead"), found->second.key);
        // The vanish check runs after the gate and uses the bytes moved before this read. So the
        // read that crosses vanishAfterBytes still completes, and the next FileRead or FileWrite
        // vanishes.
        if (vanishes())
            return false;
        OpenFile& open = found->second;
        std::unique_lock lock(m_server.m_mutex);
        const auto failure = m_server.m_faults.readFailures.find(open.key);
        // The fault fires once this handle has read at least afterBytes. With afterBytes 100 and
        // 64-byte reads, the reads starting at 0 and 64 succeed and the third fails; afterBytes 0
        // fails the first read.
        if (failure != m_server.m_faults.readFailures.end() && open.bytesRead >= failure->second.afterBytes)
            return unlockAndSendStatus(lock, number, failure->second.status);
        // At the end of the file the read returns nothing, which goes out as an empty data packet.
        const QByteArray data = open.file->read(qint64(std::min<quint64>(length, maximumPacketSize)));
        open.bytesRead += data.size();
        m_server.m_bytesMoved += data.size();
        lock.unlock();
        return sendData(number, data);
    }

    bool fileWrite(quint64 number, quint64 handle, const QByteArray& data)
    {
        const auto found = m_files.find(handle);
        m_server.record({ QStringLiteral("FileWrite"),
            found == m_files.end() ? QString() : found->second.path, data.size(), QString() });
        if (found == m_files.end())
            return sendStatus(number, invalidArgument);
        m_server.waitAtGate(QStringLiteral("FileWrite"), found->second.key);
        if (vanishes())
            return false;
        OpenFile& open = found->second;
        std::unique_lock lock(m_server.m_mutex);
        const std::map<QString, SimulatedAFCFaults::WriteFailure>& failures = m_server.m_faults.writeFailures;
        auto failure = failures.find(open.key);
        // The exact key is tried first, then its folder key: "/Documents/tmp1" falls back to
        // "/Documents/", and "/a.txt" falls back to "/".
        if (failure == failures.end())
            failure = failures.find(open.key.left(open.key.lastIndexOf(QLatin1Char('/')) + 1));
        if (failure != failures.end() && open.bytesWritten >= failure->second.afterBytes)
            return unlockAndSendStatus(lock, number, failure->second.status);
        // With writeCapacity 100, 80 bytes stored and a 50-byte write, accepted is 20: those 20
        // bytes are stored and noSpaceLeft is answered. Once the container is full, accepted is 0
        // and nothing is written.
        qint64 accepted = data.size();
        if (m_server.m_faults.writeCapacity)
            accepted = std::clamp<qint64>(
                *m_server.m_faults.writeCapacity - m_server.m_bytesStored, 0, data.size());
        const qint64 written = open.file->write(data.constData(), accepted);
        // Flushed on every write so that readFile and exists see the bytes while the handle is
        // still open.
        open.file->flush();
        open.bytesWritten += std::max<qint64>(written, 0);
        m_server.m_bytesStored += std::max<qint64>(written, 0);
        // bytesMoved counts every byte sent, whether stored or not, and is shared by the reads and
        // writes of all sessions. bytesStored counts only what reached a file.
        m_server.m_bytesMoved += data.size();
        // A short write by the file answers ioError, which wins over noSpaceLeft.
        const quint64 status = written != accepted ? SimulatedAFCFaults::ioError
            : accepted < data.size()               ? SimulatedAFCFaults::noSpaceLeft
                                                   : success;
        return unlockAndSendStatus(lock, number, status);
    }

    bool fileClose(quint64 number, quint64 handle)
    {
        const auto found = m_files.find(handle);
        m_server.record({ QStringLiteral("FileClose"),
            found == m_files.end() ? QString() : found->second.path, 0, QString() });
        if (found == m_files.end())
            return sendStatus(number, invalidArgument);
        // Erasing the entry destroys its QFile, which closes the file.
        m_files.erase(found);
        return sendStatus(number, success);
    }

    // True when the device is to vanish at this request: it is detached and this conversation ends
    // unanswered.
    bool vanishesAt(const QString& operation, const QString& key)
    {
        {
            const std::lock_guard lock(m_server.m_mutex);
            const std::optional<SimulatedAFCFaults::Request>& at = m_server.m_faults.vanishAt;
            // The configured path is cleaned before comparing, so a vanishAt path of "Documents/a"
            // matches a request for "/Documents/a".
            if (!at || at->operation != operation || cleanPath(at->path) != key)
                return false;
        }
        // The callback runs after the lock is released. Without a callback the conversation still
        // ends unanswered.
        if (m_vanish)
            m_vanish();
        return true;
    }

    // True when the device is to vanish now: it is detached and this conversation ends unanswered.
    bool vanishes()
    {
        {
            const std::lock_guard lock(m_server.m_mutex);
            const std::optional<qint64> limit = m_server.m_faults.vanishAfterBytes;
            // The limit stays armed: once it is reached, every later FileRead and FileWrite in any
            // session vanishes.
            if (!limit || m_server.m_bytesMoved < *limit)
                return false;
        }
        if (m_vanish)
            m_vanish();
        return true;
    }

    // Releases the server's mutex before the socket write, so a blocked client never holds up
    // other sessions or a test that reads the faults or the log.
    bool unlockAndSendStatus(std::unique_lock<std::mutex>& lock, quint64 number, quint64 status)
    {
        lock.unlock();
        return sendStatus(number, status);
    }

    SimulatedAFCServer& m_server;
    SocketStream& m_stream;
    const std::function<void()>& m_vanish;
    std::map<quint64, OpenFile> m_files;
    quint64 m_nextHandle = 1;
};

SimulatedAFCServer::SimulatedAFCServer()
    : m_folder(QDir::tempPath() + QStringLiteral("/VelmoraAppContainer-XXXXXX"))
{
    // Throws when the folder cannot be made, so no test runs without a container.
    if (!m_folder.isValid())
        throw std::runtime_error("cannot create the simulated app container");
}

QString SimulatedAFCServer::rootPath() const
{
    return m_folder.path();
}

// Examples: "./Documents" gives "/Documents", and "" or "." give "/". "/../../a" loses its leading
// slash, stays "../../a" through QDir::cleanPath, drops both "../" and gives "/a".
QString SimulatedAFCServer::cleanPath(const QString& path)
{
    QString relative = path;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    relative = QDir::cleanPath(relative);
    // ".." above the root stays at the root, as in any jail.
    while (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")))
        relative.remove(0, relative == QLatin1String("..") ? 2 : 3);
    if (relative.isEmpty() || relative == QLatin1String("."))
        return QStringLiteral("/");
    return QLatin1Char('/') + relative;
}

QString SimulatedAFCServer::localPath(const QString& containerPath) const
{
    const QString key = cleanPath(containerPath);
    // "/" maps to the folder itself and "/Documents/a.txt" to Documents/a.txt inside it. Because
    // the key is cleaned again here, it never begins with "..".
    return key == QLatin1String("/") ? m_folder.path() : m_folder.path() + key;
}

// Setup for tests: makes missing parent folders and replaces any old content, with no faults
// applied. Throws when the bytes cannot all be written.
void SimulatedAFCServer::writeFile(const QString& containerPath, const QByteArray& bytes) const
{
    const QString local = localPath(containerPath);
    QDir().mkpath(QFileInfo(local).absolutePath());
    QFile file(local);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a file into the simulated app container");
}

void SimulatedAFCServer::makeFolder(const QString& containerPath) const
{
    if (!QDir().mkpath(localPath(containerPath)))
        throw std::runtime_error("cannot make a folder in the simulated app container");
}

std::optional<QByteArray> SimulatedAFCServer::readFile(const QString& containerPath) const
{
    QFile file(localPath(containerPath));
    // A file that cannot be opened, such as a missing one, gives an empty optional rather than
    // empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool SimulatedAFCServer::exists(const QString& containerPath) const
{
    return QFileInfo::exists(localPath(containerPath));
}

void SimulatedAFCServer::setFaults(const SimulatedAFCFaults& faults)
{
    const std::lock_guard lock(m_mutex);
    // Replaces every fault at once. changeFaults edits them in place under the same lock, so a
    // session checking faults sees either the whole old set or the whole new one.
    m_faults = faults;
}

void SimulatedAFCServer::changeFaults(const std::function<void(SimulatedAFCFaults&)>& change)
{
    const std::lock_guard lock(m_mutex);
    change(m_faults);
}

SimulatedAFCFaults SimulatedAFCServer::faults() const
{
    const std::lock_guard lock(m_mutex);
    return m_faults;
}

QList<SimulatedAFCServer::Request> SimulatedAFCServer::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<SimulatedAFCServer::Request> SimulatedAFCServer::requests(const QString& operation) const
{
    QList<Request> selected;
    // Filters a copy taken under the lock, so the lock is not held while comparing.
    for (const Request& request : requests()) {
        if (request.operation == operation)
            selected.append(request);
    }
    return selected;
}

void SimulatedAFCServer::clearRequests()
{
    const std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void SimulatedAFCServer::record(const Request& request)
{
    const std::lock_guard lock(m_mutex);
    m_requests.append(request);
}

void SimulatedAFCServer::holdNextRead()
{
    holdNext(QStringLiteral("FileRead"), QString());
}

void SimulatedAFCServer::holdNext(const QString& operation, const QString& containerPath)
{
    const std::lock_guard lock(m_gateMutex);
    // Arms a one-shot hold on the next request of this operation at this path. An empty path
    // matches any path, and a path ending in "/" matches items directly inside that folder. Arming
    // again replaces the earlier hold and clears an earlier release.
    m_holdArmed = true;
    m_holdOperation = operation;
    m_holdPath = containerPath;
    m_released = false;
}

bool SimulatedAFCServer::waitForHeldRead(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_gateMutex);
    // True once any request is held, whatever its operation; false when the limit passes first.
    return m_gateChanged.wait_for(lock, limit, [this] { return m_holding; });
}

bool SimulatedAFCServer::isHolding() const
{
    const std::lock_guard lock(m_gateMutex);
    return m_holding;
}

void SimulatedAFCServer::releaseRead()
{
    {
        const std::lock_guard lock(m_gateMutex);
        m_released = true;
    }
    // Notified after the lock is dropped. A release given before the hold is reached lets that
    // request pass at once.
    m_gateChanged.notify_all();
}

void SimulatedAFCServer::waitAtGate(const QString& operation, const QString& path)
{
    std::unique_lock lock(m_gateMutex);
    if (!m_holdArmed || operation != m_holdOperation)
        return;
    // With the hold path "/Documents/", "/Documents/a.txt" matches, but "/Documents/sub/a.txt" and
    // "/Documents" do not. The request's path arrives cleaned, while the hold path is compared as
    // given.
    const bool matches = m_holdPath.isEmpty() || path == m_holdPath
        || (m_holdPath.endsWith(QLatin1Char('/')) && path.startsWith(m_holdPath)
            && !path.mid(m_holdPath.size()).contains(QLatin1Char('/')));
    if (!matches)
        return;
    // Disarming before the wait makes the hold catch only the first match. The wait ends on
    // release or after EventWait::backstop, and m_holding is cleared either way.
    m_holdArmed = false;
    m_holding = true;
    m_gateChanged.notify_all();
    m_gateChanged.wait_for(lock, EventWait::backstop, [this] { return m_released; });
    m_holding = false;
}

void SimulatedAFCServer::serve(SocketStream& stream, const std::function<void()>& vanish)
{
    // Blocks the calling thread for the whole conversation; the session's open files close when it
    // returns.
    Session(*this, stream, vanish).run();
}
