/*
 * Splits a line for the played phone sh in two stages. splitCommands scans the raw line once,
 * tracking quote and backslash state, cuts it at unquoted ";", "&&" and "||", lifts out "2>&1"
 * words and whole-command parentheses, and refuses any other operator with status 2. It only
 * tracks quotes, so an unterminated one passes through and is reported when splitWords turns a
 * part's text into words and fills in "$?".
 */
#include "ShellLine.h"

#include "ToolFailure.h"

#include <cstring>

namespace fakeadb::ShellLine {

namespace {

ToolFailure refusedOperator(char character, const std::string& line)
{
    const std::string shown = character == '\n' ? "'\\n'" : std::string("'") + character + "'";
    return ToolFailure("fake adb: unquoted shell operator " + shown + " in: " + line, 2);
}

bool isBlank(char character)
{
    // Carriage returns and line breaks count as blanks when words are split, yet splitCommands
    // still refuses an unquoted line break.
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

// An unquoted "2>&1" word at position i of the line.
bool isErrorRedirection(const std::string& line, size_t i)
{
    // It must be a word of its own: in "x2>&1" it is not one, and the '>' is then refused, while
    // "ls 2>&1;pwd" ends it at the semicolon.
    if (line.compare(i, 4, "2>&1") != 0 || (i > 0 && !isBlank(line[i - 1])))
        return false;
    return i + 4 == line.size() || isBlank(line[i + 4]) || line[i + 4] == ';' || line[i + 4] == '&'
        || line[i + 4] == '|';
}

bool isBlankText(const std::string& text)
{
    for (const char character : text) {
        if (!isBlank(character))
            return false;
    }
    return true;
}

// The parenthesis that closes the one at open, quotes and nested parentheses passed over.
size_t closingParenthesis(const std::string& line, size_t open)
{
    // Depth starts at zero because the scan begins on the opening parenthesis itself; in "(a (b)
    // c)" the inner pair goes to 2 and back, and the outer close returns at depth 0.
    int depth = 0;
    char quote = 0;
    for (size_t i = open; i < line.size(); ++i) {
        const char character = line[i];
        if (quote == '\'') {
            if (character == '\'')
                quote = 0;
        } else if (quote == '"') {
            if (character == '\\')
                ++i;
            else if (character == '"')
                quote = 0;
        } else if (character == '\\') {
            ++i;
        } else if (character == '\'' || character == '"') {
            quote = character;
        } else if (character == '(') {
            ++depth;
        } else if (character == ')' && --depth == 0) {
            return i;
        }
    }
    throw ToolFailure("/system/bin/sh: syntax error: '(' unmatched", 2);
}

} // namespace

std::vector<Part> splitCommands(const std::string& line)
{
    // pending is the operator before the current part, text what has been gathered of it around
    // removed "2>&1" words, and start where the raw slice not yet copied into text begins.
    std::vector<Part> parts;
    std::string pending;
    std::string text;
    bool errorsToOutput = false;
    bool subshell = false;
    size_t start = 0;
    char quote = 0;
    bool escaped = false;
    size_t i = 0;
    // A subshell part keeps only the line inside its parentheses. Example: "ls -la /sdcard 2>&1 &&
    // echo ok" gives "ls -la /sdcard  " with errors to output, then "&&" with " echo ok".
    const auto endPart = [&](size_t end) {
        parts.push_back(
            { pending, subshell ? text : text + line.substr(start, end - start), errorsToOutput, subshell });
        text.clear();
        errorsToOutput = false;
        subshell = false;
    };
    while (i < line.size()) {
        const char character = line[i];
        if (escaped) {
            escaped = false;
        } else if (quote == '\'') {
            if (character == '\'')
                quote = 0;
        } else if (quote == '"') {
            if (character == '\\')
                escaped = true;
            else if (character == '"')
                quote = 0;
            else if (character == '$' && i + 1 < line.size() && line[i + 1] == '?')
                ++i;
            else if (character == '`' || character == '$')
                throw refusedOperator(character, line);
        } else if (isErrorRedirection(line, i)) {
            // This branch comes before the operator tests, so the '&' of "2>&1" is not taken for a
            // lone one.
            text += subshell ? std::string() : line.substr(start, i - start);
            errorsToOutput = true;
            i += 4;
            start = i;
            continue;
        } else if (line.compare(i, 2, "&&") == 0 || line.compare(i, 2, "||") == 0 || character == ';') {
            // Two-character operators are tested before the refusal below, so only a lone '&' or
            // '|' is refused.
            const std::string op = character == ';' ? ";" : line.substr(i, 2);
            endPart(i);
            pending = op;
            i += op.size();
            start = i;
            continue;
        } else if (subshell && !isBlank(character)) {
            throw refusedOperator(character, line); // only an operator may follow a subshell
        } else if (character == '(' && isBlankText(text + line.substr(start, i - start))) {
            // A parenthesis opens a subshell only when nothing but blanks precedes it in the part:
            // "(cd /sdcard; ls)" becomes one part with text "cd /sdcard; ls", while "ls (x)" is
            // refused.
            const size_t close = closingParenthesis(line, i);
            text = line.substr(i + 1, close - i - 1);
            subshell = true;
            i = close + 1;
            start = i;
            continue;
        } else if (character == '\\') {
            escaped = true;
        } else if (character == '\'' || character == '"') {
            quote = character;
        } else if (std::strchr(";&|<>()`$\n", character) && character != 0) {
            // strchr also finds its string's terminating NUL, hence the zero test, so a NUL byte
            // passes as text.
            throw refusedOperator(character, line);
        }
        ++i;
    }
    // The last part is always pushed, so an empty line, or one ending in ";", yields a part with
    // empty text.
    endPart(line.size());
    return parts;
}

std::vector<std::string> splitWords(const std::string& text, int lastStatus)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false; // a word has begun, even an empty one made of quotes
    size_t i = 0;
    // Quoted and plain pieces with no blank between them join into one word: ab'c d'"e" is the
    // single word "abc de".
    while (i < text.size()) {
        const char character = text[i];
        if (isBlank(character)) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            ++i;
        } else if (character == '\\') {
            if (i + 1 >= text.size())
                throw ToolFailure("/system/bin/sh: syntax error: unterminated quoted string", 2);
            word += text[i + 1];
            inWord = true;
            i += 2;
        } else if (character == '\'' || character == '"') {
            const size_t close = [&] {
                // Inside double quotes an escaped character is skipped while looking for the
                // close, so an escaped quote does not end the string.
                for (size_t j = i + 1; j < text.size(); ++j) {
                    if (text[j] == character)
                        return j;
                    if (character == '"' && text[j] == '\\' && j + 1 < text.size()) {
                        ++j;
                        continue;
                    }
                }
                return std::string::npos;
            }();
            if (close == std::string::npos)
                throw ToolFailure("/system/bin/sh: syntax error: unterminated quoted string", 2);
            for (size_t j = i + 1; j < close; ++j) {
                // With lastStatus 1, "code $?" becomes "code 1"; outside double quotes "$?" stays
                // as written.
                if (character == '"' && text.compare(j, 2, "$?") == 0) {
                    word += std::to_string(lastStatus);
                    ++j;
                } else if (character == '"' && text[j] == '\\') {
                    // The close search skipped whatever a backslash escapes, so the next character
                    // still lies inside the quotes; a pair such as \n keeps both characters.
                    const char next = text[j + 1];
                    if (next != '"' && next != '\\')
                        word += '\\';
                    word += next;
                    ++j;
                } else {
                    word += text[j];
                }
            }
            inWord = true;
            i = close + 1;
        } else {
            word += character;
            inWord = true;
            ++i;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

} // namespace fakeadb::ShellLine
