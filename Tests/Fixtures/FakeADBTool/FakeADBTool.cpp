// A stand-in for the adb tool, for tests: it plays one phone whose shared storage is a local folder.
// The test fixture (FakeADB) copies it to where the application looks for the tool and writes what to
// play into "fake-adb.conf" beside it (see ToolConfig). Every run appends its argument list as one
// JSON line to "fake-adb.log" beside it, then answers: a canned response for exactly these arguments
// first, else "devices", "shell <line>" (see PhoneShell), "push" and "pull" (see FileTransfer).

#include "FileTransfer.h"
#include "LocalFiles.h"
#include "PhoneShell.h"
#include "PhoneStorage.h"
#include "ShellLine.h"
#include "ToolConfig.h"
#include "ToolFailure.h"
#include "ToolOutput.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace fakeadb;

std::string toolFolder(const char* invokedAs)
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(length > 0 ? size_t(length) : 0);
    if (path.empty())
        path = LocalFiles::realPath(invokedAs);
    return LocalFiles::parent(path);
}

std::string jsonString(const std::string& text)
{
    std::string json = "\"";
    for (const char character : text) {
        const unsigned char byte = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            json += '\\';
            json += character;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += character;
        }
    }
    return json + '"';
}

// One write of the whole line on a descriptor opened for appending, so that runs that overlap never
// mix their lines.
void logInvocation(const std::string& folder, const std::vector<std::string>& arguments)
{
    std::string line = "[";
    for (size_t i = 0; i < arguments.size(); ++i)
        line += (i ? ", " : "") + jsonString(arguments[i]);
    line += "]\n";
    const std::string path = LocalFiles::join(folder, "fake-adb.log");
    const int log = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (log < 0)
        throw ToolBreakdown("fake adb: cannot write its log at " + path);
    const ssize_t written = ::write(log, line.data(), line.size());
    ::close(log);
    if (written != ssize_t(line.size()))
        throw ToolBreakdown("fake adb: cannot write its log at " + path);
}

int listDevices(const ToolConfig& config)
{
    std::string text = "List of devices attached\n";
    for (const auto& [serial, state] : config.devices)
        text += serial + '\t' + state + '\n';
    ToolOutput::out(text + '\n');
    return 0;
}

void requireOneDevice(const ToolConfig& config)
{
    if (config.devices.empty())
        throw ToolFailure("adb: no devices/emulators found");
    size_t ready = 0;
    for (const auto& device : config.devices)
        ready += device.second == "device" ? 1 : 0;
    if (ready == 0)
        throw ToolFailure("adb: device " + config.devices.front().second + ".");
    if (ready > 1)
        throw ToolFailure("adb: more than one device/emulator");
}

// The arguments, joined by spaces, begin with prefix; so does a shell line whose first command is a
// subshell when "shell" and that subshell's line do (the application runs each command in one).
bool beginsWith(const std::vector<std::string>& arguments, const std::string& prefix)
{
    std::string joined;
    for (size_t i = 0; i < arguments.size(); ++i)
        joined += (i ? " " : "") + arguments[i];
    if (joined.compare(0, prefix.size(), prefix) == 0)
        return true;
    if (arguments.size() != 2 || arguments[0] != "shell")
        return false;
    try {
        const std::vector<ShellLine::Part> parts = ShellLine::splitCommands(arguments[1]);
        const std::string first = "shell " + parts.front().text;
        return parts.front().subshell && first.compare(0, prefix.size(), prefix) == 0;
    } catch (const ToolFailure&) {
        return false;
    }
}

bool meetsGate(const ToolConfig& config, const std::vector<std::string>& arguments)
{
    return config.gatePrefix && beginsWith(arguments, *config.gatePrefix);
}

// The first run that meets the gate marks its arrival and waits until the test opens the gate (or the
// backstop passes, so that a test that fails first cannot hang); later runs pass at once.
void passGate(const std::string& folder)
{
    const std::string arrived = LocalFiles::join(folder, "fake-adb.gate-arrived");
    const int marker = ::open(arrived.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (marker < 0)
        return;
    ::close(marker);
    const std::string open = LocalFiles::join(folder, "fake-adb.gate-open");
    for (int waited = 0; waited < 30000 && ::access(open.c_str(), F_OK) != 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Whether this run is the first that meets the prefix whose answer is to be lost; it marks that.
bool losesAnswer(
    const std::string& folder, const ToolConfig& config, const std::vector<std::string>& arguments)
{
    if (!config.losePrefix || !beginsWith(arguments, *config.losePrefix))
        return false;
    const int marker = ::open(
        LocalFiles::join(folder, "fake-adb.lost").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (marker < 0)
        return false;
    ::close(marker);
    return true;
}

int play(const std::string& folder, const ToolConfig& config, const std::vector<std::string>& arguments);

// A run whose answer is lost does its work on the phone, and then ends as adb does when its connection
// to the phone breaks: nothing of the phone's output reaches its caller, and it fails.
int answer(const std::string& folder, const std::vector<std::string>& arguments)
{
    logInvocation(folder, arguments);
    ToolConfig config = ToolConfig::read(LocalFiles::join(folder, "fake-adb.conf"));
    const std::string gone = LocalFiles::join(folder, "fake-adb.gone");
    if (::access(gone.c_str(), F_OK) == 0)
        config.devices.clear(); // unplugged
    if (!losesAnswer(folder, config, arguments))
        return play(folder, config, arguments);
    std::fflush(stdout);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int output = ::dup(STDOUT_FILENO);
    ::dup2(nothing, STDOUT_FILENO);
    play(folder, config, arguments);
    std::fflush(stdout);
    ::dup2(output, STDOUT_FILENO);
    ::close(output);
    ::close(nothing);
    if (config.goneAfterLoss) {
        const int marker = ::open(gone.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (marker >= 0)
            ::close(marker);
    }
    ToolOutput::err("adb: error: closed");
    return 1;
}

// The answer to the arguments: a canned one, else the played phone's.
int respond(const std::string& folder, const ToolConfig& config, const std::vector<std::string>& arguments,
    bool gated)
{
    if (const ToolConfig::Response* response = config.responseFor(arguments)) {
        if (response->sleepSeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(response->sleepSeconds));
        ToolOutput::out(response->standardOutput);
        ToolOutput::errBytes(response->standardError);
        return response->exitStatus;
    }

    const std::string command = arguments.empty() ? std::string() : arguments[0];
    const PhoneStorage storage(config.storage, config.folding);
    try {
        if (command == "devices")
            return listDevices(config);
        if (command == "shell") {
            requireOneDevice(config);
            std::string line;
            for (size_t i = 1; i < arguments.size(); ++i)
                line += (i > 1 ? " " : "") + arguments[i];
            if (line.empty())
                throw ToolFailure("fake adb: an interactive shell is not played");
            return PhoneShell(config, storage).run(line);
        }
        if (command == "pull" || command == "push") {
            requireOneDevice(config);
            std::optional<FileTransfer::MidwayHold> hold;
            if (gated && config.gateAfterBytes)
                hold = FileTransfer::MidwayHold { *config.gateAfterBytes, [&folder] { passGate(folder); } };
            FileTransfer transfer(config, storage, LocalFiles::join(folder, "fake-adb.hang"),
                LocalFiles::join(folder, "fake-adb.pushes"), hold);
            return command == "pull" ? transfer.pull(arguments) : transfer.push(arguments);
        }
    } catch (const ToolFailure& failure) {
        ToolOutput::err(failure.what());
        return failure.status();
    }
    std::string joined;
    for (size_t i = 0; i < arguments.size(); ++i)
        joined += (i ? " " : "") + arguments[i];
    ToolOutput::err("fake adb: unsupported command: " + joined);
    return 1;
}

int play(const std::string& folder, const ToolConfig& config, const std::vector<std::string>& arguments)
{
    const bool gated = meetsGate(config, arguments);
    if (gated && !config.gateAfterBytes)
        passGate(folder);

    if (config.shellProtocol || arguments.empty() || arguments[0] != "shell")
        return respond(folder, config, arguments, gated);
    // A phone without the shell protocol runs the command on a terminal, and adb ends with 0 whatever
    // the command's status; only adb's own failures (no phone to run it on) still show.
    try {
        requireOneDevice(config);
    } catch (const ToolFailure& failure) {
        ToolOutput::err(failure.what());
        return failure.status();
    }
    ToolOutput::Terminal terminal;
    respond(folder, config, arguments, gated);
    terminal.end();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    int status = 1;
    try {
        status = answer(toolFolder(argv[0]), arguments);
    } catch (const fakeadb::ToolBreakdown& breakdown) {
        fakeadb::ToolOutput::err(breakdown.what());
        status = 1;
    }
    std::fflush(stdout);
    return status & 0xff;
}
