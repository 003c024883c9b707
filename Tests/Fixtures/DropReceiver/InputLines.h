#pragma once

#include <optional>
#include <string>

namespace dropreceiver {

// The command lines the test writes to our standard input, read only when poll() says some are there,
// so that waiting for a command never holds up the answers to the display.
class InputLines {
public:
    explicit InputLines(int descriptor);

    // Reads what is there now; false once the input has ended.
    bool readAvailable();
    // The next whole line, without its line break.
    std::optional<std::string> takeLine();
    // After the end of the input: a last line that had no line break.
    std::optional<std::string> takeUnfinishedLine();

private:
    int m_descriptor;
    std::string m_pending;
};

} // namespace dropreceiver
