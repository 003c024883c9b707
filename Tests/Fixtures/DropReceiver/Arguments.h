#pragma once

#include "WindowGeometry.h"

#include <filesystem>
#include <string>
#include <variant>

namespace dropreceiver {

struct Arguments {
    std::filesystem::path folder;
    WindowGeometry geometry;
};

// The arguments, or why they cannot be used.
std::variant<Arguments, std::string> parseArguments(int argc, char** argv);

} // namespace dropreceiver
