/*
 * Copies between a local folder and the played phone's storage for the tool's "pull" and "push".
 * Both resolve the remote path through PhoneStorage, pick the target (inside an existing local
 * folder, or straight onto it), and hand over to copyAny, which copies one file or a whole tree in
 * 64 KiB chunks. A push first makes a PushDaemonSide; while one exists, copyFile removes what sits
 * at each target and brackets each file with begin() and finish(). writeChunk counts bytes written
 * across all files of the run in m_written, and that count triggers the one-time midway hold and
 * the configured interruption.
 */
#include "FileTransfer.h"

#include "LocalFiles.h"
#include "ToolFailure.h"
#include "ToolOutput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace fakeadb {

namespace {

constexpr size_t chunkSize = 65536;

// Owns a descriptor and closes it when destroyed unless it is negative (a failed open), so reader
// and writer in copyFile are closed on every way out, throws included.
class Descriptor {
public:
    explicit Descriptor(int value)
        : m_value(value)
    {
    }
    ~Descriptor()
    {
        if (m_value >= 0)
            ::close(m_value);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_value; }

private:
    int m_value;
};

// Reads errno, so it must be built right after the failing call, before anything else can change
// errno; the text has the form "[Errno N] <text>: '<path>'".
ToolBreakdown fileError(const std::string& path)
{
    return ToolBreakdown(
        "[Errno " + std::to_string(errno) + "] " + LocalFiles::errorText(errno) + ": '" + path + "'");
}

// Keeps reading until the buffer is full or the file ends, retrying on EINTR, so only a file's
// last chunk comes back short; 0 means end of file and ends copyFile's loop.
size_t readChunk(int descriptor, char* buffer, const std::string& path)
{
    size_t filled = 0;
    while (filled < chunkSize) {
        const ssize_t got = ::read(descriptor, buffer + filled, chunkSize - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw fileError(path);
        if (got == 0)
            break;
        filled += size_t(got);
    }
    return filled;
}

// Retries interrupted and partial writes until all count bytes are written.
void writeAll(int descriptor, const char* bytes, size_t count, const std::string& path)
{
    while (count > 0) {
        const ssize_t done = ::write(descriptor, bytes, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            throw fileError(path);
        bytes += done;
        count -= size_t(done);
    }
}

// A folder's mode and times follow its source, as a recursive copy leaves them.
void copyFolderFacts(const std::string& source, const std::string& target)
{
    struct stat facts { };
    if (!LocalFiles::statOf(source, facts))
        return;
    const timespec times[2] = { facts.st_atim, facts.st_mtim };
    ::utimensat(AT_FDCWD, target.c_str(), times, 0);
    ::chmod(target.c_str(), facts.st_mode & 07777);
}

} // namespace

FileTransfer::FileTransfer(const ToolConfig& config, const PhoneStorage& storage, std::string hangLockPath,
    std::string pushLockPath, std::optional<MidwayHold> hold)
    : m_config(config)
    , m_storage(storage)
    , m_hangLockPath(std::move(hangLockPath))
    , m_pushLockPath(std::move(pushLockPath))
    , m_hold(std::move(hold))
{
}

int FileTransfer::pull(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 3)
        throw ToolFailure("adb: usage: pull REMOTE LOCAL");
    const std::string& remote = arguments[1];
    const std::string& local = arguments[2];
    // With a trailing "/." (as in "/sdcard/A/.") the folder's contents go straight into local
    // rather than into local/A; the two characters are dropped before the storage resolves the
    // path.
    const bool contentsOnly = remote.size() >= 2 && remote.compare(remote.size() - 2, 2, "/.") == 0;
    const std::string source
        = m_storage.localPath(contentsOnly ? remote.substr(0, remote.size() - 2) : remote);
    if (!LocalFiles::exists(source))
        throw ToolFailure(
            "adb: error: failed to stat remote object '" + remote + "': No such file or directory");
    std::string target = local;
    // A folder goes to local/<name> only when local is already a folder and the contents were not
    // asked for; otherwise local itself becomes the copy. A file lands inside local when local is
    // a folder.
    if (LocalFiles::isFolder(source)) {
        if (!contentsOnly && LocalFiles::isFolder(local))
            target = LocalFiles::join(local, LocalFiles::baseName(source));
    } else if (LocalFiles::isFolder(local)) {
        target = LocalFiles::join(local, LocalFiles::baseName(source));
    }
    // Refuses links to folders inside the tree, as a real pull fails on them.
    copyAny(source, target, true);
    ToolOutput::out(remote + ": 1 file pulled, 0 skipped.\n");
    return 0;
}

int FileTransfer::push(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 3)
        throw ToolFailure("adb: usage: push LOCAL REMOTE");
    const std::string& local = arguments[1];
    const std::string& remote = arguments[2];
    if (!LocalFiles::exists(local))
        throw ToolFailure("adb: error: cannot stat '" + local + "': No such file or directory");
    const std::string found = m_storage.localPath(remote);
    std::string target = m_storage.madePath(remote);
    // What holds the target's name in another letter case: adbd's removal of the file at the target
    // removes it, as the storage finds it under the name.
    std::optional<std::string> otherSpelling;
    // When the remote names an existing folder, the item goes inside it under local's last name;
    // trailing slashes are trimmed first so that "dir/" yields "dir" and not an empty name.
    if (LocalFiles::isFolder(found)) {
        std::string trimmed = local;
        while (!trimmed.empty() && trimmed.back() == '/')
            trimmed.pop_back();
        target = LocalFiles::join(found, LocalFiles::baseName(trimmed));
        otherSpelling = m_storage.entryHolding(found, LocalFiles::baseName(trimmed));
    } else if (!LocalFiles::isFolder(LocalFiles::parent(target))) {
        throw ToolFailure("adb: error: failed to copy '" + local + "' to '" + remote
            + "': remote No such file or directory");
    } else {
        // found is what the storage finds under the remote's name, which may be spelled in another
        // letter case.
        otherSpelling = found;
    }
    // Pull never makes this, so only a push gets adbd's removal of the target and the cleanup of a
    // failed file.
    m_daemon = std::make_unique<PushDaemonSide>(m_pushLockPath);
    struct stat facts { };
    // Pushing IMG_1.JPG where img_1.jpg exists unlinks img_1.jpg, leaving only the new spelling; a
    // folder under the other spelling is left alone.
    if (!LocalFiles::isFolder(local) && otherSpelling && *otherSpelling != target
        && LocalFiles::lstatOf(*otherSpelling, facts) && (S_ISREG(facts.st_mode) || S_ISLNK(facts.st_mode)))
        ::unlink(otherSpelling->c_str());
    copyAny(local, target, false);
    ToolOutput::out(local + ": 1 file pushed, 0 skipped.\n");
    return 0;
}

void FileTransfer::copyAny(const std::string& source, const std::string& target, bool refuseFolderLinks)
{
    if (!LocalFiles::isFolder(source)) {
        copyFile(source, target);
        return;
    }
    // Problems are gathered across the whole tree, so one file that fails to copy does not stop
    // the rest; all of them are reported together in one ToolBreakdown.
    std::vector<std::string> problems;
    copyFolder(source, target, refuseFolderLinks, problems);
    if (!problems.empty()) {
        std::string text = "fake adb: could not copy:";
        for (const std::string& problem : problems)
            text += "\n  " + problem;
        throw ToolBreakdown(text);
    }
}

void FileTransfer::copyFolder(const std::string& source, const std::string& target, bool refuseFolderLinks,
    std::vector<std::string>& problems)
{
    const std::vector<std::string> names = LocalFiles::namesIn(source);
    // adb pulls a link inside a folder as a file: reading one that leads to a folder fails on the
    // phone and ends the pull.
    if (refuseFolderLinks) {
        // Every entry is checked before the target folder is made, so a refused pull creates
        // nothing at this level.
        for (const std::string& name : names) {
            const std::string path = LocalFiles::join(source, name);
            if (LocalFiles::isLink(path) && LocalFiles::isFolder(path))
                throw ToolFailure(
                    "adb: error: failed to copy '" + path + "': remote read failed: Is a directory");
        }
    }
    LocalFiles::makeFolders(target, true);
    for (const std::string& name : names) {
        const std::string from = LocalFiles::join(source, name);
        const std::string to = LocalFiles::join(target, name);
        try {
            // A link to a folder counts as a folder here and is copied as a tree, which only
            // happens when such links are not refused (a push).
            if (LocalFiles::isFolder(from))
                copyFolder(from, to, refuseFolderLinks, problems);
            else
                copyFile(from, to);
        } catch (const ToolBreakdown& problem) {
            problems.push_back(problem.what());
        }
    }
    // Runs after the contents are in place, because creating entries inside the target would
    // update its modification time.
    copyFolderFacts(source, target);
}

void FileTransfer::copyFile(const std::string& source, const std::string& target)
{
    const Descriptor reader(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (reader.get() < 0)
        throw fileError(source);
    if (m_daemon) {
        // adbd removes a file or a link at the target before it writes, and the file it wrote when the
        // push fails (which the daemon's side does when the tool itself cannot, killed or cut off).
        struct stat facts { };
        if (LocalFiles::lstatOf(target, facts) && (S_ISREG(facts.st_mode) || S_ISLNK(facts.st_mode)))
            ::unlink(target.c_str());
        m_daemon->begin(target);
    }
    try {
        const Descriptor writer(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (writer.get() < 0)
            throw fileError(target);
        char chunk[chunkSize];
        while (const size_t length = readChunk(reader.get(), chunk, source))
            writeChunk(writer.get(), chunk, length, target);
    } catch (...) {
        // A failed push removes its partial file before finishing on the daemon's side; a pull
        // keeps whatever it already wrote. The failure is then rethrown.
        if (m_daemon) {
            ::unlink(target.c_str());
            m_daemon->finish();
        }
        throw;
    }
    if (m_daemon)
        m_daemon->finish();
}

void FileTransfer::writeChunk(int descriptor, const char* bytes, size_t count, const std::string& path)
{
    if (count == 0)
        return;
    // m_hold is cleared before the recursive writes so they cannot trigger it again. With
    // m_written 60000, count 65536 and afterBytes 100000: 40000 bytes are written, the run waits,
    // then the remaining 25536 follow. The recursive calls update m_written themselves.
    if (m_hold && m_written + (long long)count >= m_hold->afterBytes) {
        const MidwayHold hold = *std::exchange(m_hold, std::nullopt);
        const size_t before = size_t(std::max(0LL, hold.afterBytes - m_written));
        writeChunk(descriptor, bytes, before, path);
        hold.wait();
        writeChunk(descriptor, bytes + before, count - before, path);
        return;
    }
    const std::optional<ToolConfig::Interruption>& interruption = m_config.interruption;
    // Writes up to the threshold, and hangAndBreakOff throws, so the full write below is skipped.
    // With afterBytes 0, the first non-empty chunk writes nothing at all.
    if (interruption && m_written + (long long)count >= interruption->afterBytes) {
        const long long rest = std::max(0LL, interruption->afterBytes - m_written);
        writeAll(descriptor, bytes, size_t(rest), path);
        hangAndBreakOff(*interruption);
    }
    writeAll(descriptor, bytes, count, path);
    m_written += (long long)count;
}

void FileTransfer::hangAndBreakOff(const ToolConfig::Interruption& interruption)
{
    // Held until the process ends, however it ends; the descriptor is never closed on purpose.
    const int lock = ::open(m_hangLockPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (lock >= 0) {
        // The shared lock stays held until the process ends; this is what lets the fixture's
        // isHanging() see a hung run. The lock is retried while interrupted by EINTR.
        while (::flock(lock, LOCK_SH) != 0 && errno == EINTR) { }
    }
    if (interruption.sleepSeconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(interruption.sleepSeconds));
    // Exits with the configured status, which is 1 unless the test set another.
    throw ToolFailure("adb: error: connection lost", interruption.exitStatus);
}

} // namespace fakeadb
