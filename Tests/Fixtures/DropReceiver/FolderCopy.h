#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dropreceiver {

// Copies each path into the folder under its own name, as a file manager does with what is dropped on
// its open folder: files byte for byte, folders with everything in them. A name already in the folder
// is left alone rather than overwritten. Every problem is printed as an error line, and the rest still
// copied.
void copyIntoFolder(const std::vector<std::string>& paths, const std::filesystem::path& folder);

} // namespace dropreceiver
