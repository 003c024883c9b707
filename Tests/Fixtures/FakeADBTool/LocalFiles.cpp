/*
 * Implements the LocalFiles helpers on plain POSIX calls: join, parent, baseName and normalized
 * work on the path text alone, while the checks, listing, folder creation and removal go to the
 * file system. The stat wrappers report failure as false and leave errno from the failing call,
 * which callers turn into messages; namesIn, makeFolders and removeTree throw ToolBreakdown with
 * the error text instead.
 */
#include "LocalFiles.h"

#include "ToolFailure.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <unistd.h>

namespace fakeadb::LocalFiles {

// An absolute name replaces the folder; otherwise a slash is added only when the folder is
// non-empty and does not already end in one: join("a", "b") and join("a/", "b") both give "a/b",
// and join("a", "/x") gives "/x".
std::string join(const std::string& folder, const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return name;
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

std::string parent(const std::string& path)
{
    // Takes everything before the last slash and cuts trailing slashes unless only slashes remain:
    // "/a/b" gives "/a", "/a" gives "/", "a/b/" gives "a/b" (the last slash counts), and a name
    // with no slash gives an empty string.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    std::string head = path.substr(0, slash + 1);
    if (head.find_first_not_of('/') != std::string::npos) {
        while (!head.empty() && head.back() == '/')
            head.pop_back();
    }
    return head;
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // The text after the last slash, so a path ending in a slash has an empty base name, which
    // makeFolders steps around.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string normalized(const std::string& path)
{
    if (path.empty())
        return ".";
    // POSIX keeps exactly two leading slashes as they are; one, or three and more, stand for the root.
    std::string leading;
    if (path[0] == '/')
        leading = path.compare(0, 2, "//") == 0 && path.compare(0, 3, "///") != 0 ? "//" : "/";
    std::vector<std::string> parts;
    size_t start = 0;
    // Running until start passes the size makes a trailing slash yield one last empty part, which
    // is dropped like the others.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == ".") {
        } else if (part != "..") {
            parts.push_back(part);
        } else if (!parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (leading.empty()) {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result = leading;
    for (size_t i = 0; i < parts.size(); ++i)
        result += (i ? "/" : "") + parts[i];
    // A path that cancels out entirely, such as "a/..", gives ".".
    return result.empty() ? "." : result;
}

std::string realPath(const std::string& path)
{
    // realpath with a null buffer allocates the result, which the unique_ptr hands to free; when
    // resolving fails, as for a missing item, the path comes back unchanged.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

bool lstatOf(const std::string& path, struct stat& result)
{
    return ::lstat(path.c_str(), &result) == 0;
}

bool statOf(const std::string& path, struct stat& result)
{
    return ::stat(path.c_str(), &result) == 0;
}

bool lexists(const std::string& path)
{
    struct stat facts { };
    return lstatOf(path, facts);
}

bool exists(const std::string& path)
{
    struct stat facts { };
    return statOf(path, facts);
}

bool isFolder(const std::string& path)
{
    struct stat facts { };
    return statOf(path, facts) && S_ISDIR(facts.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat facts { };
    return statOf(path, facts) && S_ISREG(facts.st_mode);
}

bool isLink(const std::string& path)
{
    struct stat facts { };
    return lstatOf(path, facts) && S_ISLNK(facts.st_mode);
}

std::string errorText(int error)
{
    return std::strerror(error);
}

std::vector<std::string> namesIn(const std::string& folder)
{
    struct Closer {
        void operator()(DIR* folder) const { ::closedir(folder); }
    };
    const std::unique_ptr<DIR, Closer> listing(::opendir(folder.c_str()));
    if (!listing)
        throw ToolBreakdown(
            "[Errno " + std::to_string(errno) + "] " + errorText(errno) + ": '" + folder + "'");
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        // The self and parent entries are left out; the rest stay in the file system's order.
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

void makeFolders(const std::string& path, bool existingIsFine)
{
    // For "/s/a/b/" the base name is empty, so head and tail step one level up to "/s/a" and "b".
    std::string head = parent(path);
    std::string tail = baseName(path);
    if (tail.empty()) {
        tail = baseName(head);
        head = parent(head);
    }
    // Missing parents are made first, depth first: for "/s/a/b" with only "/s" present, "/s/a" is
    // made and then "/s/a/b". A parent's failure is ignored if the parent exists when checked
    // again.
    if (!head.empty() && !tail.empty() && !exists(head)) {
        try {
            makeFolders(head, existingIsFine);
        } catch (const ToolBreakdown&) {
            if (!exists(head))
                throw;
        }
    }
    if (::mkdir(path.c_str(), 0777) != 0) {
        // errno is saved before isFolder, whose stat call can overwrite it.
        const int error = errno;
        // An existing folder is accepted only with existingIsFine; an existing file at the path is
        // never accepted.
        if (!existingIsFine || !isFolder(path))
            throw ToolBreakdown(errorText(error));
    }
}

void removeTree(const std::string& path)
{
    for (const std::string& name : namesIn(path)) {
        const std::string child = join(path, name);
        struct stat facts { };
        // lstat keeps links from being followed: a link to a folder is unlinked, not emptied.
        if (lstatOf(child, facts) && S_ISDIR(facts.st_mode)) {
            removeTree(child);
        } else if (::unlink(child.c_str()) != 0) {
            throw ToolBreakdown(errorText(errno) + ": '" + child + "'");
        }
    }
    // The folder goes only after its contents; the first failure stops the walk and leaves
    // whatever was not yet removed.
    if (::rmdir(path.c_str()) != 0)
        throw ToolBreakdown(errorText(errno) + ": '" + path + "'");
}

} // namespace fakeadb::LocalFiles
