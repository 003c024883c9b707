/*
 * Plays the phone's /system/bin/sh for the fake adb tool, acting on the storage folder through
 * PhoneStorage's mapping from phone paths to local paths. run takes a line that ShellLine splits
 * into parts joined by ";", "&&" and "||" or set in parentheses, runs each as a subshell or a
 * simple command, and keeps the last status for "$?". A simple command hands its leading
 * NAME=value words to a scoped environment, is checked against the played commands and dispatched
 * by name; a ToolFailure it throws is printed, on standard output when the part sends errors
 * there, and becomes its status. exit unwinds with ShellExit, which run turns into the line's
 * status. The configuration can script subshell answers, mark paths unreadable or vanishing, and
 * fix the time zone, battery level and disk figures.
 */
#include "PhoneShell.h"

#include "LocalFiles.h"
#include "ShellLine.h"
#include "ToolFailure.h"
#include "ToolOutput.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace fakeadb {

namespace {

using Words = std::vector<std::string>;

bool isFlag(const std::string& word)
{
    return !word.empty() && word[0] == '-';
}

Words operandsOf(const Words& words)
{
    Words operands;
    std::copy_if(words.begin() + 1, words.end(), std::back_inserter(operands),
        [](const std::string& word) { return !isFlag(word); });
    return operands;
}

std::string modeText(mode_t mode)
{
    // The ten ls characters: type, then read, write and execute for user, group and others; '?'
    // stays for a type not matched below.
    std::string text = "?---------";
    switch (mode & S_IFMT) {
    case S_IFLNK:
        text[0] = 'l';
        break;
    case S_IFSOCK:
        text[0] = 's';
        break;
    case S_IFREG:
        text[0] = '-';
        break;
    case S_IFBLK:
        text[0] = 'b';
        break;
    case S_IFDIR:
        text[0] = 'd';
        break;
    case S_IFCHR:
        text[0] = 'c';
        break;
    case S_IFIFO:
        text[0] = 'p';
        break;
    default:
        break;
    }
    const auto bit = [&](int position, mode_t flag, char shown) {
        if (mode & flag)
            text[position] = shown;
    };
    bit(1, S_IRUSR, 'r');
    bit(2, S_IWUSR, 'w');
    bit(4, S_IRGRP, 'r');
    bit(5, S_IWGRP, 'w');
    bit(7, S_IROTH, 'r');
    bit(8, S_IWOTH, 'w');
    // The execute columns also show setuid, setgid and sticky, lower case when the execute bit is
    // set too and upper case when not, so mode 04755 reads "-rwsr-xr-x" and a folder with 01777
    // reads "drwxrwxrwt".
    const auto execute
        = [&](int position, mode_t executeFlag, mode_t specialFlag, char both, char specialOnly) {
              if ((mode & executeFlag) && (mode & specialFlag))
                  text[position] = both;
              else if (mode & specialFlag)
                  text[position] = specialOnly;
              else if (mode & executeFlag)
                  text[position] = 'x';
          };
    execute(3, S_IXUSR, S_ISUID, 's', 'S');
    execute(6, S_IXGRP, S_ISGID, 's', 'S');
    execute(9, S_IXOTH, S_ISVTX, 't', 'T');
    return text;
}

using Row = std::array<std::string, 7>;

Row listingRow(const std::string& path, const std::string& shownName, const struct stat& facts)
{
    std::string name = shownName;
    if (S_ISLNK(facts.st_mode)) {
        // readlink does not end the text with a NUL and returns -1 on failure, so the buffer is
        // cut to the returned length, or to empty on failure.
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        target.resize(length > 0 ? size_t(length) : 0);
        name += " -> " + target;
    }
    // The time is shown in the local zone, which follows TZ as set by the constructor or by the
    // command's assignments.
    std::tm local {};
    const time_t modified = facts.st_mtime;
    ::localtime_r(&modified, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    // Owner and group are fixed names, whatever the local file's owners are.
    return { modeText(facts.st_mode), std::to_string(facts.st_nlink), "root", "everybody",
        std::to_string(facts.st_size), when, name };
}

// Columns padded like toybox: counts and sizes to the right, owners to the left.
std::string formatRows(const std::vector<Row>& rows)
{
    // Widths are the longest entry per column over all rows; only the link count, owner, group and
    // size are padded, so sizes "5" and "1234" become "   5" and "1234".
    size_t widths[5] = {};
    for (const Row& row : rows) {
        for (size_t i = 0; i < 5; ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    const auto right = [](const std::string& text, size_t width) {
        return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
    };
    const auto left = [](const std::string& text, size_t width) {
        return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
    };
    std::string text;
    for (const Row& row : rows) {
        text += row[0] + ' ' + right(row[1], widths[1]) + ' ' + left(row[2], widths[2]) + ' '
            + left(row[3], widths[3]) + ' ' + right(row[4], widths[4]) + ' ' + row[5] + ' ' + row[6] + '\n';
    }
    return text;
}

struct stat lstatOrBreak(const std::string& path)
{
    struct stat facts { };
    if (!LocalFiles::lstatOf(path, facts))
        throw ToolBreakdown(LocalFiles::errorText(errno) + ": '" + path + "'");
    return facts;
}

// NAME=value, where NAME is a shell variable name.
bool isAssignment(const std::string& word)
{
    // The name before the first '=' must be non-empty, must not start with a digit, and may hold
    // only letters, digits and '_': "A_1=x" and "A=" qualify, while "=x", "1A=x" and "A-B=x" do
    // not.
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    const auto isNameCharacter
        = [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)); };
    return !std::isdigit(static_cast<unsigned char>(word[0]))
        && std::all_of(word.begin(), word.begin() + std::ptrdiff_t(equals), isNameCharacter);
}

// The variables assigned before a command, in the process's environment while the command runs; the
// time zone is read again on both ends, as the C library takes it from TZ only when asked to.
class CommandEnvironment {
public:
    // Each name's earlier value, or its absence, is saved before the new value overwrites it.
    explicit CommandEnvironment(const Words& assignments)
    {
        for (const std::string& assignment : assignments) {
            const size_t equals = assignment.find('=');
            const std::string name = assignment.substr(0, equals);
            const char* previous = std::getenv(name.c_str());
            m_previous.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
            ::setenv(name.c_str(), assignment.substr(equals + 1).c_str(), 1);
        }
        ::tzset();
    }
    ~CommandEnvironment()
    {
        // Restoring in reverse makes a name assigned twice end with its first saved value: for
        // "TZ=A TZ=B cmd", TZ goes back to A and then to what it was before the line.
        for (auto entry = m_previous.rbegin(); entry != m_previous.rend(); ++entry) {
            if (entry->second)
                ::setenv(entry->first.c_str(), entry->second->c_str(), 1);
            else
                ::unsetenv(entry->first.c_str());
        }
        ::tzset();
    }
    CommandEnvironment(const CommandEnvironment&) = delete;
    CommandEnvironment& operator=(const CommandEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_previous;
};

// Right-aligns the value in the given width with printf's %*lld, never cutting a longer number:
// number(42, 5) gives "   42".
std::string number(long long value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, value);
    return text;
}

} // namespace

PhoneShell::PhoneShell(const ToolConfig& config, const PhoneStorage& storage)
    : m_config(config)
    , m_storage(storage)
{
    // The phone's zone is a setting of the phone, which its C library reads where TZ is not set; here
    // it stands in TZ, which no assignment of a line outlives.
    if (m_config.timeZone)
        ::setenv("TZ", m_config.timeZone->c_str(), 1);
    ::tzset();
}

int PhoneShell::run(const std::string& line)
{
    std::vector<ShellLine::Part> parts = ShellLine::splitCommands(line);
    const auto blank
        = [](const std::string& text) { return text.find_first_not_of(" \t\n\r\v\f") == std::string::npos; };
    // Only a final blank part with another part before it is dropped, so a wholly blank line still
    // reaches runSimpleCommand and fails there as a syntax error.
    if (parts.size() > 1 && blank(parts.back().text) && parts.back().operatorBefore == ";")
        parts.pop_back(); // a line may end with ";"
    int status = 0;
    try {
        for (const ShellLine::Part& part : parts) {
            // A skipped part keeps the status of the part before it, so in "false && a || b" the
            // skip of a leaves 1 and b runs.
            if ((part.operatorBefore == "&&" && status != 0) || (part.operatorBefore == "||" && status == 0))
                continue;
            status
                = part.subshell ? runSubshell(part.text) : runSimpleCommand(part.text, part.errorsToOutput);
            // Kept so that "$?" in the next part's words expands to this status.
            m_lastStatus = status;
        }
    } catch (const ShellExit& done) {
        // exit ends the whole line at once, and the remaining parts are not run.
        return done.status;
    }
    return status;
}

int PhoneShell::runSubshell(const std::string& line)
{
    // A response scripted for "shell <text>" replaces running the subshell: an optional sleep,
    // then its output, its error bytes and its status.
    if (const ToolConfig::Response* response = m_config.responseFor({ "shell", line })) {
        if (response->sleepSeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(response->sleepSeconds));
        ToolOutput::out(response->standardOutput);
        ToolOutput::errBytes(response->standardError);
        return response->exitStatus;
    }
    // An exit inside ends the subshell only, and so does a line the shell cannot run.
    try {
        // A fresh shell has its own status and error routing; its run catches the ShellExit, and
        // the catch below turns a failure that leaves it, such as an unknown command, into printed
        // text and a status.
        return PhoneShell(m_config, m_storage).run(line);
    } catch (const ToolFailure& failure) {
        ToolOutput::err(failure.what());
        return failure.status();
    }
}

void PhoneShell::sayError(const std::string& line) const
{
    // With errors routed to output (set for each simple command), the message goes to standard
    // output with a newline added; otherwise it goes through ToolOutput::err.
    if (m_errorsToOutput)
        ToolOutput::out(line + '\n');
    else
        ToolOutput::err(line);
}

bool PhoneShell::isVanishing(const std::string& localPath) const
{
    // Each configured phone path is mapped and compared with the local path as text; a path the
    // storage cannot map is passed over.
    for (const std::string& phonePath : m_config.vanishing) {
        try {
            if (m_storage.localPath(phonePath) == localPath)
                return true;
        } catch (const ToolFailure&) {
        }
    }
    return false;
}

bool PhoneShell::isUnreadable(const std::string& localPath) const
{
    // Same matching as isVanishing, against the unreadable list.
    for (const std::string& phonePath : m_config.unreadable) {
        try {
            if (m_storage.localPath(phonePath) == localPath)
                return true;
        } catch (const ToolFailure&) {
        }
    }
    return false;
}

int PhoneShell::runSimpleCommand(const std::string& text, bool errorsToOutput)
{
    m_errorsToOutput = errorsToOutput;
    // Words are split with the last status so that "$?" can expand.
    Words words = ShellLine::splitWords(text, m_lastStatus);
    // A leading "!" inverts the outcome: a nonzero status becomes 0 and zero becomes 1.
    const bool negated = !words.empty() && words[0] == "!";
    if (negated)
        words.erase(words.begin());
    // This failure and the unknown-command one below are thrown outside the try, so they end the
    // line instead of becoming this part's status; a subshell reports them and returns 2 or 127.
    if (words.empty())
        throw ToolFailure("/system/bin/sh: syntax error: a command is missing", 2);
    const auto command = std::find_if_not(words.begin(), words.end(), isAssignment);
    const Words assignments(words.begin(), command);
    words.erase(words.begin(), command);
    if (words.empty())
        return negated ? 1 : 0; // a shell variable alone, which no command sees
    static const char* const known[] = { "ls", "mkdir", "rm", "rmdir", "mv", "dumpsys", "df", "stat", "head",
        "touch", "[", "test", "exit", "echo" };
    if (std::find(std::begin(known), std::end(known), words[0]) == std::end(known))
        throw ToolFailure("/system/bin/sh: " + words[0] + ": inaccessible or not found", 127);
    int status = 0;
    try {
        // The environment lives only inside the try, so the variables are restored before a
        // failure is printed.
        const CommandEnvironment environment(assignments);
        status = runCommand(words);
    } catch (const ToolFailure& failure) {
        sayError(failure.what());
        status = failure.status();
    }
    return negated ? (status ? 0 : 1) : status;
}

int PhoneShell::runCommand(const std::vector<std::string>& words)
{
    const std::string& name = words[0];
    if (name == "ls")
        return list(words);
    if (name == "mkdir")
        return makeFolders(words);
    if (name == "rm")
        return remove(words);
    if (name == "rmdir")
        return removeFolders(words);
    if (name == "mv")
        return move(words);
    if (name == "dumpsys")
        return battery(words);
    if (name == "df")
        return diskFree(words);
    if (name == "stat")
        return statItem(words);
    if (name == "head")
        return head(words);
    if (name == "touch")
        return touch(words);
    if (name == "exit")
        return exit(words);
    if (name == "echo")
        return echo(words);
    // Every name reaching this point passed the known list, so what is left is "[" or "test".
    return test(words);
}

int PhoneShell::list(const Words& words)
{
    Words flags;
    // Flags are compared as whole words, so "ls -l -a" and "ls -al" are refused; with no path,
    // /sdcard is listed.
    std::copy_if(words.begin() + 1, words.end(), std::back_inserter(flags), isFlag);
    Words paths = operandsOf(words);
    if (paths.empty())
        paths = { "/sdcard" };
    // -d lists the item itself, a folder too, as one row.
    const bool itself = flags == Words { "-lad" };
    if ((flags != Words { "-la" } && !itself) || paths.size() != 1)
        throw ToolFailure("fake adb: only 'ls -la <path>' and 'ls -lad <path>' are played");
    const std::string& phonePath = paths[0];
    std::string path;
    struct stat facts { };
    try {
        // A path the storage cannot map is treated like a missing one.
        path = m_storage.localPath(phonePath);
    } catch (const ToolFailure&) {
    }
    // lstat, not stat, so a link is listed as the link itself.
    if (path.empty() || !LocalFiles::lstatOf(path, facts))
        throw ToolFailure("ls: " + phonePath + ": No such file or directory");
    if (isUnreadable(path))
        throw ToolFailure("ls: " + phonePath + ": I/O error");
    if (itself) {
        ToolOutput::out(formatRows({ listingRow(path, phonePath, facts) }));
        return 0;
    }
    struct stat followed { };
    if (!LocalFiles::statOf(path, followed))
        throw ToolBreakdown(LocalFiles::errorText(errno) + ": '" + path + "'");
    // A non-folder, or a link to a folder named without a trailing slash, is shown as a single
    // row, as with -lad; "link/" lists the folder it leads to.
    if (!S_ISDIR(followed.st_mode) || (S_ISLNK(facts.st_mode) && phonePath.back() != '/')) {
        ToolOutput::out(formatRows({ listingRow(path, phonePath, facts) }));
        return 0;
    }
    Words names = LocalFiles::namesIn(path);
    // Sorted by byte value, after the "." and ".." rows taken from the folder and its parent.
    std::sort(names.begin(), names.end());
    const std::string parent = LocalFiles::parent(path);
    std::vector<Row> rows { listingRow(path, ".", lstatOrBreak(path)),
        listingRow(parent, "..", lstatOrBreak(parent)) };
    long long blocks = 0;
    int status = 0;
    for (const std::string& name : names) {
        const std::string child = LocalFiles::join(path, name);
        // toybox lists what it can read, says what it cannot, and ends with 1.
        const std::string childPhonePath = phonePath + (phonePath.back() == '/' ? "" : "/") + name;
        if (isUnreadable(child)) {
            sayError("ls: " + childPhonePath + ": I/O error");
            status = 1;
            continue;
        }
        if (isVanishing(child)) {
            sayError("ls: " + childPhonePath + ": No such file or directory");
            status = 1;
            continue;
        }
        const struct stat childFacts = lstatOrBreak(child);
        rows.push_back(listingRow(child, name, childFacts));
        // st_blocks counts 512-byte units, so the total halves the children's sum into 1K blocks:
        // children of 8 and 16 blocks give "total 12". The "." and ".." rows are not counted.
        blocks += childFacts.st_blocks;
    }
    ToolOutput::out("total " + std::to_string(blocks / 2) + '\n' + formatRows(rows));
    return status;
}

int PhoneShell::makeFolders(const Words& words)
{
    // -p is looked for as a whole word anywhere; each non-flag word is a folder to make, in order,
    // and the first failure stops the rest.
    const bool parents = std::find(words.begin() + 1, words.end(), "-p") != words.end();
    for (const std::string& phonePath : operandsOf(words)) {
        const std::string path = m_storage.localPath(phonePath);
        try {
            if (parents)
                LocalFiles::makeFolders(path, true);
            else if (::mkdir(path.c_str(), 0777) != 0)
                throw ToolBreakdown(LocalFiles::errorText(errno));
        } catch (const ToolBreakdown& error) {
            // The file system's error is prefixed with the phone path, as mkdir prints it.
            throw ToolFailure("mkdir: '" + phonePath + "': " + error.what());
        }
    }
    return 0;
}

int PhoneShell::remove(const Words& words)
{
    std::string flags;
    // All flag letters are pooled, so "-rf", "-fr" and "-r -f" act the same.
    for (size_t i = 1; i < words.size(); ++i) {
        if (isFlag(words[i]))
            flags += words[i].substr(1);
    }
    for (const std::string& phonePath : operandsOf(words)) {
        const std::string path = m_storage.localPath(phonePath);
        if (path == m_storage.root())
            throw ToolFailure("rm: refusing to remove the storage root");
        // isFolder follows links, so the isLink check makes a link to a folder be unlinked like a
        // file, never emptied.
        if (LocalFiles::isFolder(path) && !LocalFiles::isLink(path)) {
            if (flags.find('r') == std::string::npos)
                throw ToolFailure("rm: " + phonePath + ": Is a directory");
            LocalFiles::removeTree(path);
        } else if (LocalFiles::lexists(path)) {
            if (::unlink(path.c_str()) != 0)
                throw ToolBreakdown(LocalFiles::errorText(errno) + ": '" + path + "'");
        } else if (flags.find('f') == std::string::npos) {
            throw ToolFailure("rm: " + phonePath + ": No such file or directory");
        }
    }
    return 0;
}

// Removes empty folders only, as toybox does.
int PhoneShell::removeFolders(const Words& words)
{
    for (const std::string& phonePath : operandsOf(words)) {
        const std::string path = m_storage.localPath(phonePath);
        // The storage root is never removed and is reported with the busy text.
        if (path == m_storage.root())
            throw ToolFailure("rmdir: '" + phonePath + "': Device or resource busy");
        // rmdir itself refuses a folder that is not empty, and its error text is passed on.
        if (::rmdir(path.c_str()) != 0)
            throw ToolFailure("rmdir: '" + phonePath + "': " + LocalFiles::errorText(errno));
    }
    return 0;
}

int PhoneShell::move(const Words& words)
{
    // Takes exactly two operands and no flags.
    if (words.size() != 3)
        throw ToolFailure("mv: needs 2 arguments");
    const std::string source = m_storage.localPath(words[1]);
    // found is the path the storage maps the target name to, and target the one madePath gives for
    // it; the two may differ, and the branches below reconcile them.
    const std::string found = m_storage.localPath(words[2]);
    std::string target = m_storage.madePath(words[2]);
    struct stat sourceFacts {
    }, foundFacts {};
    // Both are lstat'ed and matched by device and inode; when source and found are the same entry,
    // the move is a plain rename, neither a move into a folder nor a replacement.
    const bool sameItem = LocalFiles::lstatOf(source, sourceFacts) && LocalFiles::lstatOf(found, foundFacts)
        && sourceFacts.st_dev == foundFacts.st_dev && sourceFacts.st_ino == foundFacts.st_ino;
    // Moving into an existing folder keeps the source's base name, and an entry the storage finds
    // for that name under another path is unlinked first unless it is a folder.
    if (LocalFiles::isFolder(found) && !sameItem) {
        const std::string name = LocalFiles::baseName(source);
        const std::optional<std::string> held = m_storage.entryHolding(found, name);
        target = LocalFiles::join(found, name);
        if (held && *held != target && !LocalFiles::isFolder(*held))
            ::unlink(held->c_str());
    } else if (found != target && !sameItem && LocalFiles::lexists(found) && !LocalFiles::isFolder(found)) {
        // The storage finds the other spelling's file under the new name and replaces it; the item
        // takes the name as given.
        ::unlink(found.c_str());
    }
    // rename replaces a file already at target; if it fails, its error text becomes mv's message.
    if (::rename(source.c_str(), target.c_str()) != 0)
        throw ToolFailure("mv: " + LocalFiles::errorText(errno));
    return 0;
}

int PhoneShell::battery(const Words& words)
{
    // Only the exact two words are played; every figure but the level (85 when unset) is fixed.
    if (words != Words { "dumpsys", "battery" })
        throw ToolFailure("fake adb: only 'dumpsys battery' is played");
    ToolOutput::out("Current Battery Service state:\n  AC powered: false\n  USB powered: true\n"
                    "  Wireless powered: false\n  status: 2\n  health: 2\n  present: true\n  level: "
        + std::to_string(m_config.batteryLevel.value_or(85))
        + "\n  scale: 100\n  voltage: 4123\n  temperature: 290\n  technology: Li-ion\n");
    return 0;
}

int PhoneShell::diskFree(const Words& words)
{
    // Operands are mapped only so that a path the storage cannot map fails; the figures describe
    // the storage root either way.
    for (const std::string& phonePath : operandsOf(words))
        m_storage.localPath(phonePath);
    long long total = 0, used = 0, available = 0;
    if (m_config.diskFigures) {
        total = (*m_config.diskFigures)[0];
        used = (*m_config.diskFigures)[1];
        available = (*m_config.diskFigures)[2];
    } else {
        struct statvfs figures { };
        if (::statvfs(m_storage.root().c_str(), &figures) != 0)
            throw ToolBreakdown(LocalFiles::errorText(errno) + ": '" + m_storage.root() + "'");
        // Block counts times the fragment size, in 1K units: 1000 blocks of 4096 bytes give 4000.
        total = (long long)(figures.f_blocks * figures.f_frsize) / 1024;
        used = (long long)((figures.f_blocks - figures.f_bfree) * figures.f_frsize) / 1024;
        available = (long long)(figures.f_bavail * figures.f_frsize) / 1024;
    }
    // Whole percent, rounded down: 1 used of 3 shows 33, and a zero total shows 0.
    const long long percent = total ? used * 100 / total : 0;
    ToolOutput::out("Filesystem     1K-blocks    Used Available Use% Mounted on\n/dev/fuse      "
        + number(total, 9) + ' ' + number(used, 7) + ' ' + number(available, 9) + ' ' + number(percent, 3)
        + "% /storage/emulated\n");
    return 0;
}

// toybox's stat -c FORMAT, which describes the item itself, not where a link leads (that takes -L):
// %s size, %Y modification time in seconds since 1970, %f raw mode in hexadecimal, %n the path as given.
int PhoneShell::statItem(const Words& words)
{
    if (words.size() != 4 || words[1] != "-c")
        throw ToolFailure("fake adb: only 'stat -c <format> <path>' is played");
    const std::string& format = words[2];
    const std::string& phonePath = words[3];
    std::string path;
    // A path the storage cannot map gets the same message as a missing item.
    try {
        path = m_storage.localPath(phonePath);
    } catch (const ToolFailure&) {
        throw ToolFailure("stat: '" + phonePath + "': No such file or directory");
    }
    if (isUnreadable(path))
        throw ToolFailure("stat: '" + phonePath + "': I/O error");
    struct stat facts { };
    // lstat, so a link's own size, time and mode are reported.
    if (!LocalFiles::lstatOf(path, facts))
        throw ToolFailure("stat: '" + phonePath + "': " + LocalFiles::errorText(errno));
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' that ends the format is copied as it stands.
        if (format[i] != '%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        const char field = format[++i];
        char hex[16];
        // For a 5-byte file with mode 0100644, "%s:%f" gives "5:81a4".
        switch (field) {
        case 's':
            text += std::to_string(facts.st_size);
            break;
        case 'Y':
            text += std::to_string((long long)facts.st_mtime);
            break;
        case 'f':
            std::snprintf(hex, sizeof hex, "%x", unsigned(facts.st_mode));
            text += hex;
            break;
        case 'n':
            text += phonePath;
            break;
        case '%':
            text += '%';
            break;
        default:
            throw ToolFailure(std::string("fake adb: stat's %") + field + " is not played");
        }
    }
    ToolOutput::out(text + '\n');
    return 0;
}

int PhoneShell::head(const Words& words)
{
    if (words.size() != 4 || words[1] != "-c")
        throw ToolFailure("fake adb: only 'head -c <count> <path>' is played");
    size_t used = 0;
    long long count = 0;
    try {
        // The count must take up the whole word, or the tool stops with a breakdown; a negative
        // count reads the whole file.
        count = std::stoll(words[2], &used);
    } catch (const std::logic_error&) {
    }
    if (used == 0 || used != words[2].size())
        throw ToolBreakdown("invalid literal for int() with base 10: '" + words[2] + "'");
    std::string path;
    try {
        path = m_storage.localPath(words[3]);
    } catch (const ToolFailure&) {
    }
    if (!path.empty() && isUnreadable(path))
        throw ToolFailure("head: " + words[3] + ": I/O error");
    // A folder, or a path the storage cannot map, reads as missing.
    const int descriptor
        = path.empty() || LocalFiles::isFolder(path) ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw ToolFailure("head: " + words[3] + ": No such file or directory");
    std::string content;
    char buffer[65536];
    // A negative count reads the whole file.
    while (count < 0 || (long long)content.size() < count) {
        // Reads at most 64 KiB at a time and never past the count: 100000 takes 65536 and then
        // 34464 bytes; end of file or a read error stops early with what was read.
        const size_t wanted
            = count < 0 ? sizeof buffer : std::min<size_t>(sizeof buffer, size_t(count) - content.size());
        const ssize_t got = ::read(descriptor, buffer, wanted);
        if (got <= 0)
            break;
        content.append(buffer, size_t(got));
    }
    ::close(descriptor);
    ToolOutput::out(content);
    return 0;
}

int PhoneShell::touch(const Words& words)
{
    // toybox's touch with the date given as -d @SECONDS; -m changes only the modification time, -c makes
    // no file that is missing.
    static const char* const played = "fake adb: only 'touch [-m] -d @<seconds> <path>' is played";
    const Words args(words.begin() + 1, words.end());
    const auto dateFlag = std::find(args.begin(), args.end(), "-d");
    if (dateFlag == args.end() || dateFlag + 1 == args.end())
        throw ToolFailure(played);
    const std::string& when = *(dateFlag + 1);
    const bool modificationOnly = std::find(args.begin(), args.end(), "-m") != args.end();
    const bool createNothing = std::find(args.begin(), args.end(), "-c") != args.end();
    Words paths;
    // Paths are the words that neither start with '-' nor follow "-d"; exactly one is required.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind('-', 0) != 0 && (i == 0 || args[i - 1] != "-d"))
            paths.push_back(args[i]);
    }
    if (when.rfind('@', 0) != 0 || paths.size() != 1)
        throw ToolFailure(played);
    double seconds = 0;
    size_t used = 0;
    try {
        // The seconds after '@' must use all the remaining text and may carry a fraction.
        seconds = std::stod(when.substr(1), &used);
    } catch (const std::logic_error&) {
    }
    if (used == 0 || used != when.size() - 1)
        throw ToolFailure("touch: bad date '" + when + "'");
    const std::string path = m_storage.localPath(paths[0]);
    struct stat facts { };
    // A missing item is created empty with mode 0644, unless -c is given, in which case nothing
    // happens and the status is 0.
    if (::lstat(path.c_str(), &facts) != 0) {
        if (createNothing)
            return 0;
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (descriptor < 0)
            throw ToolFailure("touch: '" + paths[0] + "': No such file or directory");
        ::close(descriptor);
    }
    struct timespec times[2];
    // floor keeps the nanoseconds non-negative: @12.5 gives 12 s and 500000000 ns, and @-1.5 gives
    // -2 s and 500000000 ns.
    const double whole = std::floor(seconds);
    times[1].tv_sec = time_t(whole);
    times[1].tv_nsec = long((seconds - whole) * 1e9);
    // UTIME_OMIT leaves the access time as it is; otherwise both times get the new value.
    if (modificationOnly)
        times[0].tv_nsec = UTIME_OMIT;
    else
        times[0] = times[1];
    // Flags 0 make utimensat follow a link and change what it leads to.
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw ToolFailure("touch: '" + paths[0] + "': No such file or directory");
    return 0;
}

int PhoneShell::test(Words words)
{
    // The "[" form needs a closing "]", which is dropped before the operands are read.
    if (words[0] == "[") {
        if (words.back() != "]")
            throw ToolFailure("[: missing ]", 2);
        words.pop_back();
    }
    const Words operands(words.begin() + 1, words.end());
    bool found = false;
    const bool linkTest = operands.size() == 2 && (operands[0] == "-L" || operands[0] == "-h");
    if (linkTest
        || (operands.size() == 2 && (operands[0] == "-e" || operands[0] == "-d" || operands[0] == "-f"))) {
        // A path the storage cannot find makes the test false, not an error.
        const std::optional<std::string> path = m_storage.existingLocalPath(operands[1]);
        // The builtin's stat fails on an unreadable item: it finds nothing there.
        if (path && !isUnreadable(*path)) {
            if (linkTest)
                found = LocalFiles::isLink(*path); // the link itself, wherever it leads
            else if (operands[0] == "-e")
                found = LocalFiles::exists(*path);
            else if (operands[0] == "-d")
                found = LocalFiles::isFolder(*path);
            else
                found = LocalFiles::isFile(*path);
        }
    } else if (operands.size() == 3 && operands[1] == "-ef") {
        const std::optional<std::string> first = m_storage.existingLocalPath(operands[0]);
        const std::optional<std::string> second = m_storage.existingLocalPath(operands[2]);
        if (first && second) {
            struct stat firstFacts {
            }, secondFacts {};
            // stat follows links, so -ef compares what the two paths lead to.
            if (!LocalFiles::statOf(*first, firstFacts) || !LocalFiles::statOf(*second, secondFacts))
                throw ToolBreakdown(LocalFiles::errorText(errno));
            found = firstFacts.st_dev == secondFacts.st_dev && firstFacts.st_ino == secondFacts.st_ino;
        }
    } else {
        throw ToolFailure(
            "fake adb: only '[ -e|-d|-f|-L|-h <path> ]' and '[ <path> -ef <path> ]' are played", 2);
    }
    // 0 when the test holds, 1 otherwise.
    return found ? 0 : 1;
}

int PhoneShell::echo(const Words& words)
{
    std::string line;
    // Words are joined with single spaces and end with a newline; "-n" and escapes are printed as
    // they stand.
    for (size_t i = 1; i < words.size(); ++i)
        line += (i > 1 ? " " : "") + words[i];
    ToolOutput::out(line + '\n');
    return 0;
}

int PhoneShell::exit(const Words& words)
{
    // With no argument, the line ends with status 0.
    if (words.size() < 2)
        throw ShellExit { 0 };
    size_t used = 0;
    long long status = 0;
    try {
        status = std::stoll(words[1], &used);
    } catch (const std::logic_error&) {
    }
    // A non-number stops the tool with a breakdown.
    if (used == 0 || used != words[1].size())
        throw ToolBreakdown("invalid literal for int() with base 10: '" + words[1] + "'");
    // Only the low eight bits are kept: exit 256 gives 0, and exit -1 gives 255.
    throw ShellExit { int(status & 0xff) };
}

} // namespace fakeadb
