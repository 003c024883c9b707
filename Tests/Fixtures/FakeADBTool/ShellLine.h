#pragma once

#include <string>
#include <vector>

namespace fakeadb {

// How the phone's sh reads a command line, as far as the played shell goes: simple commands, and lines
// in parentheses (run in a subshell), joined by ";", "&&" and "||", each split into words by the POSIX
// quoting rules, each of which may send its standard error to its standard output with a "2>&1" word.
// The one parameter expanded is "$?" inside double quotes.
namespace ShellLine {

struct Part {
    std::string operatorBefore; // empty for the first command
    std::string text; // without its "2>&1"; a subshell's line without its parentheses
    bool errorsToOutput = false;
    bool subshell = false;
};

// The simple commands and subshells of a line with the operator before each. Operators are looked for
// outside quotes and parentheses only; any other unquoted operator (a lone & or |, < > ( ) ` $ or a line
// break, a parenthesis not around a whole command, and ` or a $ other than "$?" inside double quotes)
// is refused with status 2 rather than run, so that a test notices a path that was not quoted.
std::vector<Part> splitCommands(const std::string& line);

// The words of a simple command: blanks separate, single quotes keep everything, double quotes keep
// everything but a backslash before " or \ and turn "$?" into lastStatus, and a backslash outside
// quotes keeps the next character. Throws ToolFailure with status 2 for an unterminated quote or a
// backslash at the end.
std::vector<std::string> splitWords(const std::string& text, int lastStatus = 0);

} // namespace ShellLine

} // namespace fakeadb
