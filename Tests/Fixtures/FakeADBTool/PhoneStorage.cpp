#include "PhoneStorage.h"

#include "LocalFiles.h"
#include "ToolFailure.h"

namespace fakeadb {

PhoneStorage::PhoneStorage(const std::string& folder)
    : m_root(LocalFiles::realPath(folder))
{
}

std::string PhoneStorage::localPath(const std::string& phonePath) const
{
    const std::string normal = phonePath.empty() ? std::string() : LocalFiles::normalized(phonePath);
    for (const std::string root : { "/sdcard", "/storage/emulated/0", "/storage/self/primary" }) {
        if (normal != root && normal.compare(0, root.size() + 1, root + "/") != 0)
            continue;
        const size_t restStart = normal.find_first_not_of('/', root.size());
        const std::string rest = restStart == std::string::npos ? std::string() : normal.substr(restStart);
        return rest.empty() ? m_root : LocalFiles::join(m_root, rest);
    }
    throw ToolFailure(phonePath + ": No such file or directory");
}

std::optional<std::string> PhoneStorage::existingLocalPath(const std::string& phonePath) const
{
    try {
        const std::string path = localPath(phonePath);
        return LocalFiles::lexists(path) ? std::optional(path) : std::nullopt;
    } catch (const ToolFailure&) {
        return std::nullopt;
    }
}

} // namespace fakeadb
