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
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

// An unquoted "2>&1" word at position i of the line.
bool isErrorRedirection(const std::string& line, size_t i)
{
    if (line.compare(i, 4, "2>&1") != 0 || (i > 0 && !isBlank(line[i - 1])))
        return false;
    return i + 4 == line.size() || isBlank(line[i + 4]) || line[i + 4] == ';' || line[i + 4] == '&'
        || line[i + 4] == '|';
}

} // namespace

std::vector<Part> splitCommands(const std::string& line)
{
    std::vector<Part> parts;
    std::string pending;
    std::string text;
    bool errorsToOutput = false;
    size_t start = 0;
    char quote = 0;
    bool escaped = false;
    size_t i = 0;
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
            else if (character == '`' || character == '$')
                throw refusedOperator(character, line);
        } else if (character == '\\') {
            escaped = true;
        } else if (character == '\'' || character == '"') {
            quote = character;
        } else if (isErrorRedirection(line, i)) {
            text += line.substr(start, i - start);
            errorsToOutput = true;
            i += 4;
            start = i;
            continue;
        } else if (line.compare(i, 2, "&&") == 0 || line.compare(i, 2, "||") == 0 || character == ';') {
            const std::string op = character == ';' ? ";" : line.substr(i, 2);
            parts.push_back({ pending, text + line.substr(start, i - start), errorsToOutput });
            pending = op;
            text.clear();
            errorsToOutput = false;
            i += op.size();
            start = i;
            continue;
        } else if (std::strchr(";&|<>()`$\n", character) && character != 0) {
            throw refusedOperator(character, line);
        }
        ++i;
    }
    parts.push_back({ pending, text + line.substr(start), errorsToOutput });
    return parts;
}

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false; // a word has begun, even an empty one made of quotes
    size_t i = 0;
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
                if (character == '"' && text[j] == '\\') {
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
