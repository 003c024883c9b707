/*
 * Keeps a download in a hidden file beside its destination. The file gets a unique random name and
 * is created exclusively. Writes retry on short or interrupted writes, and commit renames the file
 * over the destination. Otherwise the destructor closes and deletes it.
 */
#include "MTPPartialFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void throwFileError(const char* what, const std::filesystem::path& path, int error)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Twelve hex digits come from a per-thread generator seeded once; 16 divides 2^64, so each digit
// is equally likely.
std::string randomSuffix()
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    static constexpr char digits[] = "0123456789abcdef";
    std::string suffix(12, '0');
    for (char& c : suffix)
        c = digits[generator() % 16];
    return suffix;
}

} // namespace

MTPPartialFile::MTPPartialFile(std::filesystem::path destination)
    : m_destination(std::move(destination))
{
    const std::filesystem::path folder
        = m_destination.parent_path().empty() ? "." : m_destination.parent_path();
    // O_EXCL with a fresh random name: never follows or reuses a file that someone else put there.
    // Cut so that the decorated name still fits the file system's 255-byte limit.
    const std::string name = m_destination.filename().string().substr(0, 200);
    // For /tmp/a.jpg each try opens /tmp/.a.jpg.partial- with a new suffix; only EEXIST tries
    // again, and 16 collisions throw with EEXIST.
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_partialPath = folder / ("." + name + ".partial-" + randomSuffix());
        m_fd = ::open(m_partialPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) return;
        if (errno != EEXIST) throwFileError("Cannot create the download file", m_partialPath, errno);
    }
    throwFileError("Cannot create the download file", m_partialPath, EEXIST);
}

MTPPartialFile::~MTPPartialFile()
{
    if (m_fd >= 0) ::close(m_fd);
    if (!m_committed) ::unlink(m_partialPath.c_str());
}

void MTPPartialFile::write(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        // A write may take fewer bytes than asked, so the loop moves past what was taken and
        // retries after EINTR.
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwFileError("Cannot write the download file", m_partialPath, errno);
        }
        bytes = bytes.subspan(std::size_t(written));
    }
}

void MTPPartialFile::commit()
{
    // The descriptor is cleared before closing, so the destructor never closes it a second time,
    // even when close fails.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) throwFileError("Cannot write the download file", m_partialPath, errno);
    // If rename fails, m_committed stays false, the destructor removes the partial file, and the
    // destination is left as it was.
    if (::rename(m_partialPath.c_str(), m_destination.c_str()) != 0)
        throwFileError("Cannot move the download into place", m_destination, errno);
    m_committed = true;
}
