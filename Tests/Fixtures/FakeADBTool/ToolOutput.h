#pragma once

#include <cstdio>
#include <string>

namespace fakeadb {

// The tool's standard output (buffered until it ends, as a pipe to the runner expects) and standard
// error (a line at a time). While a Terminal is open, both go into it instead, in the order written.
namespace ToolOutput {

inline std::string*& terminalText()
{
    static std::string* text = nullptr;
    return text;
}

inline void out(const std::string& bytes)
{
    if (std::string* terminal = terminalText())
        terminal->append(bytes);
    else
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

inline void errBytes(const std::string& bytes)
{
    if (std::string* terminal = terminalText())
        terminal->append(bytes);
    else
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

inline void err(const std::string& line)
{
    errBytes(line + '\n');
}

// What a command run on a phone's terminal writes, as adb without the shell protocol hands it on: both
// streams in one, each LF written as CR LF (the terminal's ONLCR).
class Terminal {
public:
    Terminal() { terminalText() = &m_text; }
    ~Terminal() { terminalText() = nullptr; }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Closes the terminal and writes what it took to standard output.
    void end()
    {
        terminalText() = nullptr;
        std::string translated;
        translated.reserve(m_text.size() + m_text.size() / 16);
        for (const char character : m_text) {
            if (character == '\n')
                translated += '\r';
            translated += character;
        }
        out(translated);
    }

private:
    std::string m_text;
};

} // namespace ToolOutput

} // namespace fakeadb
