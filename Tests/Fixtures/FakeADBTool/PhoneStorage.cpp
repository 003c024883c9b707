/*
 * Maps phone paths under any of the storage's three names onto the local folder, one name at a
 * time. Each name is resolved through entryHolding, so an existing entry is found under any
 * spelling the folding accepts. madePath reuses localPath for every folder but keeps the last name
 * as written, and existingLocalPath turns a refused path or a missing item into nothing.
 */
#include "PhoneStorage.h"

#include "LocalFiles.h"
#include "ToolFailure.h"

#include "../StorageNameFolding.h"

namespace fakeadb {

// The root is resolved once here, so madePath can compare a path built on it with it directly.
PhoneStorage::PhoneStorage(const std::string& folder, NameFolding folding)
    : m_root(LocalFiles::realPath(folder))
    , m_folding(folding)
{
}

std::optional<std::string> PhoneStorage::entryHolding(
    const std::string& folder, const std::string& name) const
{
    const std::string exact = LocalFiles::join(folder, name);
    if (LocalFiles::lexists(exact))
        return exact;
    // With exact folding, or under a folder that does not exist yet, no other spelling can be
    // looked for.
    if (m_folding == NameFolding::exact || !LocalFiles::isFolder(folder))
        return std::nullopt;
    const std::u32string wanted = StorageNameFolding::folded(name, m_folding);
    try {
        // The first entry in listing order whose folded name matches is taken; a folder that
        // cannot be listed counts as holding nothing.
        for (const std::string& entry : LocalFiles::namesIn(folder)) {
            if (StorageNameFolding::folded(entry, m_folding) == wanted)
                return LocalFiles::join(folder, entry);
        }
    } catch (const ToolBreakdown&) {
    }
    return std::nullopt;
}

std::string PhoneStorage::madePath(const std::string& phonePath) const
{
    const std::string found = localPath(phonePath);
    // The storage root itself has no parent to rebuild under.
    if (found == m_root)
        return found;
    const std::string normal = LocalFiles::normalized(phonePath);
    // For "/sdcard/DCIM/New.JPG" with dcim/new.jpg present, localPath finds root/dcim/new.jpg, and
    // this gives root/dcim/New.JPG.
    return LocalFiles::join(LocalFiles::parent(found), LocalFiles::baseName(normal));
}

std::string PhoneStorage::localPath(const std::string& phonePath) const
{
    const std::string normal = phonePath.empty() ? std::string() : LocalFiles::normalized(phonePath);
    for (const std::string root : { "/sdcard", "/storage/emulated/0", "/storage/self/primary" }) {
        // Comparing against the root plus a slash keeps "/sdcardX" from passing for "/sdcard"; an
        // empty path matches no root and is refused.
        if (normal != root && normal.compare(0, root.size() + 1, root + "/") != 0)
            continue;
        // Slashes after the root are skipped; "/sdcard" alone leaves no rest and maps to the root.
        const size_t restStart = normal.find_first_not_of('/', root.size());
        const std::string rest = restStart == std::string::npos ? std::string() : normal.substr(restStart);
        std::string path = m_root;
        for (size_t start = 0; start < rest.size();) {
            size_t end = rest.find('/', start);
            if (end == std::string::npos)
                end = rest.size();
            const std::string name = rest.substr(start, end - start);
            // Empty names from doubled slashes add nothing; a name that no entry holds is joined
            // as given, and the names after it are looked for under that path.
            if (!name.empty()) {
                const std::optional<std::string> held = entryHolding(path, name);
                path = held ? *held : LocalFiles::join(path, name);
            }
            start = end + 1;
        }
        return path;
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
