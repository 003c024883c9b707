#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

// A local regular file opened for an upload; its size is taken from the open file, so it matches the
// bytes that are read. Failures throw std::filesystem::filesystem_error.
class MTPLocalFileReader {
public:
    explicit MTPLocalFileReader(std::filesystem::path path);
    ~MTPLocalFileReader();
    MTPLocalFileReader(const MTPLocalFileReader&) = delete;
    MTPLocalFileReader& operator=(const MTPLocalFileReader&) = delete;

    std::uint64_t size() const { return m_size; }
    // The open file, for a look at it (fstat) or reads at a position of the caller's; it stays the
    // reader's.
    int descriptor() const { return m_fd; }
    // Fills as much of the buffer as the file still holds; 0 only at the end of the file.
    std::size_t read(std::span<std::uint8_t> buffer);

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};
