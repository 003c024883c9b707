#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

namespace fakeadb {

// The few path and file operations the played phone needs, on POSIX paths held as bytes, with the
// meanings of the usual scripting helpers: "exists" follows links, "lexists" does not.
namespace LocalFiles {

std::string join(const std::string& folder, const std::string& name);
std::string parent(const std::string& path);
std::string baseName(const std::string& path);
// Lexical normalisation: "." and empty parts dropped, ".." taken back, never above the root.
std::string normalized(const std::string& path);
std::string realPath(const std::string& path);

bool lstatOf(const std::string& path, struct stat& result);
bool statOf(const std::string& path, struct stat& result);
bool lexists(const std::string& path);
bool exists(const std::string& path);
bool isFolder(const std::string& path);
bool isFile(const std::string& path);
bool isLink(const std::string& path);

// The names in a folder in the order the file system gives them; throws ToolBreakdown.
std::vector<std::string> namesIn(const std::string& folder);
// Creates the folder and any missing parents; throws ToolBreakdown unless it ends as a folder (or, with
// existingIsFine false, when the folder was there already).
void makeFolders(const std::string& path, bool existingIsFine);
// Removes a folder and everything in it, never following links; throws ToolBreakdown.
void removeTree(const std::string& path);
// The error text of errno, as a shell prints it.
std::string errorText(int error);

} // namespace LocalFiles

} // namespace fakeadb
