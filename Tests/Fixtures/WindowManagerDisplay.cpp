#include "WindowManagerDisplay.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TalkingProcess.h"
#include "Fixtures/XRequests.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using XRequests::atomNamed;
using XRequests::ReplyOf;

// The 32-bit numbers of a window's CARDINAL property; empty when it has none.
std::vector<quint32> cardinals(xcb_connection_t* connection, xcb_window_t window, const char* property)
{
    const ReplyOf<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
            xcb_get_property(
                connection, 0, window, atomNamed(connection, property), XCB_ATOM_CARDINAL, 0, 64),
            nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return std::vector<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

bool hasProperty(xcb_connection_t* connection, xcb_window_t window, const char* property)
{
    const ReplyOf<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, atomNamed(connection, property), XCB_ATOM_ANY, 0, 1),
            nullptr),
        &std::free);
    return reply && reply->type != XCB_ATOM_NONE;
}

// Handles the connection's events until one is found, the connection breaks or the backstop passes.
bool waitForEvent(xcb_connection_t* connection, const std::function<bool(const xcb_generic_event_t&)>& found)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + EventWait::backstop;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool isIt = found(*event);
            std::free(event);
            if (isIt)
                return true;
        }
        if (xcb_connection_has_error(connection))
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd descriptor { xcb_get_file_descriptor(connection), POLLIN, 0 };
        ::poll(&descriptor, 1, int(left.count()));
    }
}

// A program of the display's, its error output discarded (the X server's reports of its keymaps).
std::unique_ptr<TalkingProcess> startQuiet(
    const QString& executable, const QStringList& arguments, const QProcessEnvironment& environment)
{
    const QString path = QStandardPaths::findExecutable(executable);
    if (path.isEmpty()) {
        ADD_FAILURE() << executable.toStdString()
                      << " is not installed (scripts/install-dependencies.sh installs it)";
        return nullptr;
    }
    return std::make_unique<TalkingProcess>(
        path, arguments, environment, TalkingProcess::ErrorOutput::discarded);
}

} // namespace

std::unique_ptr<WindowManagerDisplay> WindowManagerDisplay::start(QSize screen)
{
    std::unique_ptr<WindowManagerDisplay> display(new WindowManagerDisplay());
    if (!display->m_home.isValid() || !display->startServer(screen) || !display->connect()
        || !display->startWindowManager())
        return nullptr;
    return display;
}

WindowManagerDisplay::~WindowManagerDisplay()
{
    m_connection.reset();
    // The manager first, so that it does not report the server's going; the server removes its socket
    // and its lock file as it ends.
    if (m_windowManager)
        m_windowManager->terminate();
    if (m_server)
        m_server->terminate();
}

bool WindowManagerDisplay::startServer(QSize screen)
{
    // The server picks a free display and writes its number on the descriptor given, its standard output.
    m_server = startQuiet(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-noreset") },
        QProcessEnvironment::systemEnvironment());
    if (!m_server)
        return false;
    const std::optional<QString> number = m_server->waitForLine(QString());
    bool isNumber = false;
    if (number)
        number->trimmed().toInt(&isNumber);
    EXPECT_TRUE(isNumber) << "the virtual X server did not start";
    if (!isNumber)
        return false;
    m_name = QLatin1Char(':') + number->trimmed();
    return true;
}

bool WindowManagerDisplay::connect()
{
    m_connection = { xcb_connect(m_name.toLocal8Bit().constData(), nullptr), &xcb_disconnect };
    if (xcb_connection_has_error(m_connection.get())) {
        ADD_FAILURE() << "cannot reach the display " << m_name.toStdString();
        return false;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
    // The manager announces itself on the root window.
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection.get(), m_root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_connection.get());
    return true;
}

bool WindowManagerDisplay::startWindowManager()
{
    // The manager's settings, cache and log are the test's; its theme is the distribution's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    m_windowManager = startQuiet(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") }, environment);
    if (!m_windowManager)
        return false;
    // It names its check window once it manages the screen, and the work area once it has measured it.
    xcb_connection_t* connection = m_connection.get();
    const auto ready = [&] {
        return hasProperty(connection, m_root, "_NET_SUPPORTING_WM_CHECK")
            && hasProperty(connection, m_root, "_NET_WORKAREA");
    };
    const bool managing = ready() || waitForEvent(connection, [&](const xcb_generic_event_t& event) {
        return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && ready();
    });
    EXPECT_TRUE(managing) << "the window manager did not take over the display";
    return managing;
}

QProcessEnvironment WindowManagerDisplay::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

QRect WindowManagerDisplay::workArea() const
{
    const std::vector<quint32> area = cardinals(m_connection.get(), m_root, "_NET_WORKAREA");
    if (area.size() >= 4)
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data;
    return QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
}

bool WindowManagerDisplay::settle()
{
    // The manager answers a request for the frame a window would get (_NET_REQUEST_FRAME_EXTENTS) by
    // setting it on the window. It takes the display's requests in the order the server received them,
    // so its answer comes after it has carried out those that came before.
    xcb_connection_t* connection = m_connection.get();
    const xcb_window_t probe = xcb_generate_id(connection);
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t frameExtents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = atomNamed(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, m_root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    const bool answered = waitForEvent(connection, [&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        return notify.window == probe && notify.atom == frameExtents;
    });
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    EXPECT_TRUE(answered) << "the window manager did not answer";
    return answered;
}

std::optional<WindowManagerDisplay::Framed> WindowManagerDisplay::framed(quint32 window) const
{
    xcb_connection_t* connection = m_connection.get();
    const ReplyOf<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    const ReplyOf<xcb_translate_coordinates_reply_t> position(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, m_root, 0, 0), nullptr),
        &std::free);
    // Left, right, top, bottom.
    const std::vector<quint32> extents = cardinals(connection, window, "_NET_FRAME_EXTENTS");
    if (!geometry || !position || extents.size() != 4)
        return std::nullopt;
    const QRect client(position->dst_x, position->dst_y, geometry->width, geometry->height);
    return Framed { client,
        client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3])) };
}
