#pragma once

#include <cstdio>
#include <string>

namespace fakeadb {

// The tool's standard output (buffered until it ends, as a pipe to the runner expects) and standard
// error (a line at a time).
namespace ToolOutput {

inline void out(const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

inline void err(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace ToolOutput

} // namespace fakeadb
