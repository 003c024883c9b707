// A window that takes drops of files as a file manager's window does on X11, for the tests that drag
// files out of the application: it copies what is dropped into the folder it stands for and prints what
// happens, one line at a time, for the test to wait on. Commands come on its standard input.
//
// drop-receiver --folder <path> --geometry X,Y,W,H

#include "Arguments.h"
#include "InputLines.h"
#include "Markers.h"
#include "ReceiverWindow.h"
#include "XcbReply.h"
#include "XdndAtoms.h"
#include "XdndReceiver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <variant>
#include <xcb/xcb.h>

namespace {

using namespace dropreceiver;

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

enum class Continuation { keepRunning, quit };

const xcb_screen_t* screenOf(xcb_connection_t* connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; screens.rem > 0 && i < screenNumber; ++i)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data : nullptr;
}

std::string displayName()
{
    const char* display = std::getenv("DISPLAY");
    return display ? display : "(DISPLAY not set)";
}

Continuation runCommand(const std::string& line, XdndReceiver& receiver)
{
    if (line == "quit")
        return Continuation::quit;
    if (line == "give-up")
        receiver.giveUp();
    else if (!line.empty())
        printMarker("error unknown command " + line);
    return Continuation::keepRunning;
}

// Events may already wait in the connection's queue, read in passing while a reply was awaited, where
// poll() cannot see them: the queue is emptied before every wait.
void handleQueuedEvents(xcb_connection_t* connection, XdndReceiver& receiver)
{
    while (XcbReply<xcb_generic_event_t> event { xcb_poll_for_event(connection) })
        receiver.handleEvent(*event);
}

// Exit status: 0 after "quit" or the end of the input, 1 when the display is lost.
int runUntilQuit(xcb_connection_t* connection, XdndReceiver& receiver)
{
    InputLines input(STDIN_FILENO);
    while (true) {
        handleQueuedEvents(connection, receiver);
        if (xcb_connection_has_error(connection)) {
            printMarker("error connection to the display lost");
            return 1;
        }
        xcb_flush(connection);
        pollfd watched[]
            = { { xcb_get_file_descriptor(connection), POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            printMarker(std::string("error poll: ") + std::strerror(errno));
            return 1;
        }
        if (watched[1].revents == 0)
            continue;
        const bool inputOpen = input.readAvailable();
        while (const std::optional<std::string> line = input.takeLine()) {
            if (runCommand(*line, receiver) == Continuation::quit)
                return 0;
        }
        if (!inputOpen) {
            if (const std::optional<std::string> line = input.takeUnfinishedLine())
                runCommand(*line, receiver);
            return 0;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::variant<Arguments, std::string> parsed = parseArguments(argc, argv);
    if (const std::string* why = std::get_if<std::string>(&parsed)) {
        printMarker("error " + *why);
        return 1;
    }
    const Arguments& arguments = std::get<Arguments>(parsed);

    int screenNumber = 0;
    // xcb_connect returns a connection object even on failure, which must still be disconnected.
    const Connection connection(xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        printMarker("error cannot connect to display " + displayName());
        return 1;
    }
    const xcb_screen_t* screen = screenOf(connection.get(), screenNumber);
    if (!screen) {
        printMarker("error no screen " + std::to_string(screenNumber) + " on display " + displayName());
        return 1;
    }
    const std::optional<XdndAtoms> atoms = XdndAtoms::intern(connection.get());
    if (!atoms) {
        printMarker("error cannot intern the drag and drop atoms");
        return 1;
    }
    const xcb_window_t window = createReceiverWindow(connection.get(), *screen, arguments.geometry, *atoms);
    if (!showAndWaitUntilVisible(connection.get(), window)) {
        printMarker("error connection to the display lost");
        return 1;
    }
    printMarker("ready " + std::to_string(window));

    XdndReceiver receiver(connection.get(), window, *atoms, arguments.folder);
    return runUntilQuit(connection.get(), receiver);
}
