/*
 * Loads the fixture's settings file into a ToolConfig, one record per line. read takes each line's
 * first word as the keyword and hands the rest to a RecordReader, which yields
 * whitespace-separated fields as hexadecimal text, integers or reals. A setting held once keeps
 * the value of the last line that sets it, and list settings grow in file order. A file or line
 * that cannot be read throws ToolBreakdown; responseFor then finds a canned answer by its exact
 * arguments.
 */
#include "ToolConfig.h"

#include "ToolFailure.h"

#include <fstream>
#include <sstream>

namespace fakeadb {

namespace {

// Either letter case is accepted; -1 marks a character that is no hexadecimal digit.
int hexDigit(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

class RecordReader {
public:
    explicit RecordReader(const std::string& line)
        : m_fields(line)
    {
    }

    std::string text()
    {
        const std::string field = next();
        // A text is "x" and then two digits for each byte, so its length is odd: "x" alone is the
        // empty text and "x0a" is the single byte 10.
        if (field.empty() || field[0] != 'x' || field.size() % 2 == 0)
            throw ToolBreakdown("fake adb: a text field is not hexadecimal: " + field);
        std::string bytes;
        for (size_t i = 1; i + 1 < field.size(); i += 2) {
            const int high = hexDigit(field[i]);
            const int low = hexDigit(field[i + 1]);
            if (high < 0 || low < 0)
                throw ToolBreakdown("fake adb: a text field is not hexadecimal: " + field);
            bytes.push_back(char(high * 16 + low));
        }
        return bytes;
    }
    long long integer()
    {
        const std::string field = next();
        size_t used = 0;
        const long long value = std::stoll(field, &used);
        // std::stoll stops at the first character it cannot use, so "12x" would read as 12 without
        // this length check; a field with no number at all throws from stoll itself.
        if (used != field.size())
            throw ToolBreakdown("fake adb: not a number: " + field);
        return value;
    }
    double real()
    {
        const std::string field = next();
        size_t used = 0;
        const double value = std::stod(field, &used);
        if (used != field.size())
            throw ToolBreakdown("fake adb: not a number: " + field);
        return value;
    }
    std::string word() { return next(); }
    bool atEnd()
    {
        // Skipping whitespace first lets trailing blanks count as the end of the record.
        m_fields >> std::ws;
        return m_fields.eof();
    }

private:
    std::string next()
    {
        std::string field;
        // A missing field is a record cut short, never an empty value.
        if (!(m_fields >> field))
            throw ToolBreakdown("fake adb: a settings line ends too early");
        return field;
    }

    std::istringstream m_fields;
};

} // namespace

ToolConfig ToolConfig::read(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw ToolBreakdown("fake adb: cannot read its settings at " + path);
    ToolConfig config;
    std::string line;
    while (std::getline(file, line)) {
        // This reader only tells a blank line, which is skipped, from a record.
        RecordReader record(line);
        if (record.atEnd())
            continue;
        std::string keyword;
        std::istringstream(line) >> keyword;
        RecordReader fields(line.substr(keyword.size()));
        try {
            if (keyword == "storage") {
                config.storage = fields.text();
            } else if (keyword == "device") {
                // The serial is read into a local first because the order in which emplace_back's
                // arguments are evaluated is unspecified; reading both inside the call could swap
                // serial and state.
                std::string serial = fields.text();
                config.devices.emplace_back(std::move(serial), fields.text());
            } else if (keyword == "response") {
                Response response;
                response.exitStatus = int(fields.integer());
                response.sleepSeconds = fields.real();
                response.standardOutput = fields.text();
                response.standardError = fields.text();
                // Every remaining field is an argument, so a response line with none matches only
                // an empty argument list.
                while (!fields.atEnd())
                    response.arguments.push_back(fields.text());
                config.responses.push_back(std::move(response));
            } else if (keyword == "battery") {
                config.batteryLevel = fields.integer();
            } else if (keyword == "df") {
                // Total and used are named first so the three figures keep their file order.
                const long long total = fields.integer();
                const long long used = fields.integer();
                config.diskFigures = std::array<long long, 3> { total, used, fields.integer() };
            } else if (keyword == "interruption") {
                Interruption interruption;
                interruption.afterBytes = fields.integer();
                interruption.sleepSeconds = fields.real();
                interruption.exitStatus = int(fields.integer());
                config.interruption = interruption;
            } else if (keyword == "gate") {
                config.gatePrefix = fields.text();
                // The count is read only when a field remains.
                if (!fields.atEnd())
                    config.gateAfterBytes = fields.integer();
            } else if (keyword == "lose") {
                config.losePrefix = fields.text();
                // Any nonzero number counts as gone.
                config.goneAfterLoss = fields.integer() != 0;
            } else if (keyword == "timezone") {
                config.timeZone = fields.text();
            } else if (keyword == "unreadable") {
                config.unreadable.push_back(fields.text());
            } else if (keyword == "vanishing") {
                config.vanishing.push_back(fields.text());
            } else if (keyword == "folding") {
                // The folding is a plain word, not hexadecimal text.
                const std::string folding = fields.word();
                if (folding == "exact")
                    config.folding = NameFolding::exact;
                else if (folding == "ascii")
                    config.folding = NameFolding::asciiLetters;
                else if (folding == "unicode")
                    config.folding = NameFolding::unicode;
                else
                    throw ToolBreakdown("fake adb: unknown folding " + folding);
            } else if (keyword == "noshellprotocol") {
                config.shellProtocol = false;
            } else {
                // An unknown keyword stops the run rather than being passed over, so a misspelt
                // setting is noticed.
                throw ToolBreakdown("fake adb: unknown setting " + keyword);
            }
        } catch (const std::logic_error&) { // std::stoll and std::stod on a field that is no number
            throw ToolBreakdown("fake adb: a settings line is not understood: " + line);
        }
    }
    return config;
}

const ToolConfig::Response* ToolConfig::responseFor(const std::vector<std::string>& arguments) const
{
    // The first response in file order with equal arguments wins, so a later duplicate is never
    // returned; the pointer refers into responses.
    for (const Response& response : responses) {
        if (response.arguments == arguments)
            return &response;
    }
    return nullptr;
}

} // namespace fakeadb
