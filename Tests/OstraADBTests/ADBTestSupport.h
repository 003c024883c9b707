#pragma once

#include "OstraADB/ADBMessage.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Small helpers shared by the ADB library tests.
namespace ADBTestSupport {

inline std::vector<uint8_t> bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline std::vector<uint8_t> le32(uint32_t value)
{
    return { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
        static_cast<uint8_t>(value >> 24) };
}

// A DENT record as a device writes it.
inline std::vector<uint8_t> dent(uint32_t mode, uint32_t size, uint32_t mtime, std::string_view name)
{
    return concat({ bytes("DENT"), le32(mode), le32(size), le32(mtime),
        le32(static_cast<uint32_t>(name.size())), bytes(name) });
}

// The DONE record that ends a device's listing as adbd sends it: the id and four 32-bit fields of zero.
inline std::vector<uint8_t> listingDone()
{
    return concat({ bytes("DONE"), le32(0), le32(0), le32(0), le32(0) });
}

// A message as a device would send it (checksum left at 0, as version 2 peers do).
inline ADBMessage deviceMessage(
    ADBCommand command, uint32_t arg0, uint32_t arg1, std::vector<uint8_t> payload = {})
{
    return ADBMessage(command, arg0, arg1, std::move(payload), true);
}

// A private folder that is removed with everything in it when the test ends.
class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostra-adb-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a temporary folder";
        m_path = pattern;
    }
    ~TemporaryDirectory()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Sets an environment variable for one scope and restores the old value after.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_hadOld = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_hadOld)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld = false;
};

} // namespace ADBTestSupport
