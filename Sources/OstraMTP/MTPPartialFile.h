#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

// A download's bytes on their way to a local file: written to a hidden sibling of the destination and
// moved over it only when the whole object has arrived, so a failed or cancelled transfer neither leaves
// a truncated file nor destroys the one that was there. Failures throw std::filesystem::filesystem_error.
class MTPPartialFile {
public:
    explicit MTPPartialFile(std::filesystem::path destination);
    // Removes the partial file unless it was committed.
    ~MTPPartialFile();
    MTPPartialFile(const MTPPartialFile&) = delete;
    MTPPartialFile& operator=(const MTPPartialFile&) = delete;

    void write(std::span<const std::uint8_t> bytes);
    // Closes the partial file and renames it over the destination.
    void commit();

    const std::filesystem::path& partialPath() const { return m_partialPath; }

private:
    std::filesystem::path m_destination;
    std::filesystem::path m_partialPath;
    int m_fd = -1;
    bool m_committed = false;
};
