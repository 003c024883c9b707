#pragma once

#include <string>
#include <vector>

namespace fakeadb {

// How the phone's sh reads a command line, as far as the played shell goes: simple commands joined by
// ";", "&&" and "||", each split into words by the POSIX quoting rules, each of which may send its
// standard error to its standard output with a "2>&1" word.
namespace ShellLine {

struct Part {
    std::string operatorBefore; // empty for the first command
    std::string text; // without its "2>&1"
    bool errorsToOutput = false;
};

// The simple commands of a line with the operator before each. Operators are looked for outside quotes
// only; any other unquoted operator (a lone & or |, < > ( ) ` $ or a line break, and ` or $ inside
// double quotes) is refused with status 2 rather than run, so that a test notices a path that was not
// quoted.
std::vector<Part> splitCommands(const std::string& line);

// The words of a simple command: blanks separate, single quotes keep everything, double quotes keep
// everything but a backslash before " or \, and a backslash outside quotes keeps the next character.
// Throws ToolFailure with status 2 for an unterminated quote or a backslash at the end.
std::vector<std::string> splitWords(const std::string& text);

} // namespace ShellLine

} // namespace fakeadb
