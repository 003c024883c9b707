/*
 * Stores and loads PEM private keys as files named after tags in one folder, using POSIX calls.
 * Loading refuses anything but a regular file of at most 64 KiB, reads it whole and wipes the
 * buffer on a read error; a missing file yields nothing. Storing writes a temporary file in the
 * same folder, syncs and closes it, links it under the final name and removes the temporary name.
 */
#include "FileKeyStore.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Far above any PEM of an RSA key; a larger file is not ours and is not read into memory.
constexpr off_t maxKeyFileSize = 64 * 1024;

class FileDescriptor {
public:
    // Owns one descriptor and closes it on destruction unless release already did; a negative
    // value means none is held.
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    // Closes now so that a failing close is seen (it can report a lost write).
    int release()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// The default reads errno at the call, so callers that need it after other calls pass the saved
// value, as the read loop does.
std::system_error systemError(const std::string& what, int error = errno)
{
    return std::system_error(error, std::generic_category(), what);
}

std::filesystem::path homeDirectory()
{
    // An empty HOME falls through to the password entry; with neither, the empty path makes the
    // default folder relative.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

void writeAll(int fd, const std::string& text, const std::string& pathText)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = ::write(fd, text.data() + written, text.size() - written);
        if (result < 0) {
            // A write interrupted by a signal is retried, and a short write only advances written
            // before looping.
            if (errno == EINTR)
                continue;
            throw systemError("Cannot write " + pathText);
        }
        written += static_cast<std::size_t>(result);
    }
}

void ensureDirectory(const std::filesystem::path& directory)
{
    std::error_code error;
    // Parents get default permissions and their errors are ignored, since a failure there makes
    // the mkdir below fail; an existing folder keeps its mode.
    if (directory.has_parent_path())
        std::filesystem::create_directories(directory.parent_path(), error);
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        throw systemError("Cannot create " + directory.string());
}

} // namespace

FileKeyStore::FileKeyStore(std::filesystem::path directory)
    : m_directory(std::move(directory))
{
}

std::filesystem::path FileKeyStore::defaultDirectory()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "Velmora";
    return homeDirectory() / ".config" / "Velmora";
}

std::filesystem::path FileKeyStore::pathForTag(const std::string& tag) const
{
    // E.g. "adbkey" maps to adbkey.pem, while "../x", ".hidden" or "a/b" throw, so no tag can
    // leave the folder or name a hidden file.
    const bool valid = !tag.empty() && tag.front() != '.'
        && tag.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-_")
            == std::string::npos;
    if (!valid)
        throw std::invalid_argument("Unusable key tag: " + tag);
    return m_directory / (tag + ".pem");
}

std::optional<std::string> FileKeyStore::loadPrivateKeyPEM(const std::string& tag)
{
    const std::filesystem::path path = pathForTag(tag);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw systemError("Cannot open " + path.string());
    }
    struct stat info { };
    if (::fstat(file.get(), &info) != 0)
        throw systemError("Cannot read " + path.string());
    // Directories, devices and files over 64 KiB are refused before any byte is read.
    if (!S_ISREG(info.st_mode) || info.st_size > maxKeyFileSize)
        throw std::runtime_error(path.string() + " is not a key file");

    std::string pem(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t total = 0;
    while (total < pem.size()) {
        const ssize_t result = ::read(file.get(), pem.data() + total, pem.size() - total);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0) {
            const int error = errno;
            OPENSSL_cleanse(pem.data(), pem.size());
            throw systemError("Cannot read " + path.string(), error);
        }
        // A file that shrank after fstat ends the loop early, and the resize keeps only what was
        // read.
        if (result == 0)
            break;
        total += static_cast<std::size_t>(result);
    }
    pem.resize(total);
    return pem;
}

void FileKeyStore::storeNewPrivateKeyPEM(const std::string& tag, const std::string& pem)
{
    const std::filesystem::path path = pathForTag(tag);
    ensureDirectory(m_directory);

    // Written to a private temporary file first and then linked into place: link() never replaces an
    // existing file, and a crash mid-write leaves no half key under the real name.
    std::string temporary = (m_directory / ("." + tag + ".pem.XXXXXX")).string();
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600.
    FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (file.get() < 0)
        throw systemError("Cannot create a key file in " + m_directory.string());
    // mkostemp replaced the X characters in name, so temporary now holds the real file name for
    // the link and unlink calls.
    temporary.assign(name.data());
    try {
        writeAll(file.get(), pem, temporary);
        if (::fsync(file.get()) != 0)
            throw systemError("Cannot write " + temporary);
        if (file.release() != 0)
            throw systemError("Cannot write " + temporary);
        // link fails with EEXIST when the tag already has a key, so storing never replaces an
        // existing key.
        if (::link(temporary.c_str(), path.c_str()) != 0)
            throw systemError("Cannot store " + path.string());
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    ::unlink(temporary.c_str());
    // Makes the new name itself durable.
    if (FileDescriptor directory(::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        directory.get() >= 0)
        ::fsync(directory.get());
}
