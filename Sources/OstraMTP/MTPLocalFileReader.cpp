/*
 * Opens a local file read-only, checks through fstat on the open descriptor that it is a regular
 * file and records its size, then hands out sequential reads from that descriptor until the end of
 * the file. A failure during construction closes the descriptor before throwing filesystem_error
 * with the errno code; otherwise the destructor closes it.
 */
#include "MTPLocalFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void throwFileError(const char* what, const std::filesystem::path& path, int error)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

} // namespace

MTPLocalFileReader::MTPLocalFileReader(std::filesystem::path path)
    : m_path(std::move(path))
{
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) throwFileError("Cannot open the file to upload", m_path, errno);
    struct stat status { };
    if (::fstat(m_fd, &status) != 0) {
        // errno is saved first, since close may change it.
        const int error = errno;
        ::close(m_fd);
        throwFileError("Cannot read the file to upload", m_path, error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(m_fd);
        throwFileError("Not a regular file", m_path, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    m_size = std::uint64_t(status.st_size);
}

MTPLocalFileReader::~MTPLocalFileReader()
{
    if (m_fd >= 0) ::close(m_fd);
}

std::size_t MTPLocalFileReader::read(std::span<std::uint8_t> buffer)
{
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count = ::read(m_fd, buffer.data() + filled, buffer.size() - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            throwFileError("Cannot read the file to upload", m_path, errno);
        }
        // Only a zero count ends the loop early; a short read just continues filling.
        if (count == 0) break;
        filled += std::size_t(count);
    }
    return filled;
}
