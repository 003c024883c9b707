/*
 * Copies dropped paths into the receiving folder one by one, printing each failure as a marker
 * line and going on with the next path. For each path it reads the entry's own status without
 * following a link and takes its last name. A name already present in the folder is refused.
 * Otherwise the entry is copied by its type: a file's bytes, a folder recursively, or a link as a
 * link.
 */
#include "FolderCopy.h"

#include "Markers.h"

#include <system_error>

namespace dropreceiver {

namespace fs = std::filesystem;

namespace {

// "/a/b/" names b, as "/a/b" does.
fs::path nameOf(const fs::path& path)
{
    // For "/" both names are empty, and isUsableName refuses it.
    fs::path name = path.filename();
    if (name.empty())
        name = path.parent_path().filename();
    return name;
}

bool isUsableName(const fs::path& name)
{
    return !name.empty() && name != "." && name != "..";
}

// Links inside a copied folder stay links, as the user's files were; the links are not followed out
// of the folder.
void copyEntry(const fs::path& source, fs::file_type type, const fs::path& target, std::error_code& error)
{
    switch (type) {
    case fs::file_type::regular:
        // With copy_options::none the copy fails instead of overwriting, if the name was taken
        // after the check.
        fs::copy_file(source, target, fs::copy_options::none, error);
        break;
    case fs::file_type::directory:
        // copy_symlinks keeps the links found inside the folder as links.
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        break;
    case fs::file_type::symlink:
        fs::copy_symlink(source, target, error);
        break;
    default:
        // Sockets, fifos and devices are not copied.
        error = std::make_error_code(std::errc::not_supported);
        break;
    }
}

void copyOne(const fs::path& source, const fs::path& folder)
{
    std::error_code error;
    // symlink_status describes a link itself, so a dangling link still counts as present.
    // not_found is tested before error because a missing path may also set error.
    const fs::file_status status = fs::symlink_status(source, error);
    if (status.type() == fs::file_type::not_found) {
        printMarker("error missing " + source.string());
        return;
    }
    if (error) {
        printMarker("error copy " + source.string() + ": " + error.message());
        return;
    }
    const fs::path name = nameOf(source);
    if (!isUsableName(name)) {
        printMarker("error no name " + source.string());
        return;
    }
    const fs::path target = folder / name;
    // The check does not follow links, so a dangling link already in the folder also counts as
    // taken.
    if (fs::exists(fs::symlink_status(target, error))) {
        printMarker("error name taken " + name.string());
        return;
    }
    copyEntry(source, status.type(), target, error);
    if (error)
        printMarker("error copy " + source.string() + ": " + error.message());
}

} // namespace

void copyIntoFolder(const std::vector<std::string>& paths, const fs::path& folder)
{
    // Paths are copied in their given order: of two with the same last name, the first is copied
    // and the second reports name taken.
    for (const std::string& path : paths)
        copyOne(fs::path(path), folder);
}

} // namespace dropreceiver
