#include "VirtualDisplay.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/XRequests.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <memory>

using XRequests::atomNamed;

std::optional<VirtualDisplay> VirtualDisplay::given()
{
    const QString name = qEnvironmentVariable(variable);
    if (name.isEmpty())
        return std::nullopt;
    return VirtualDisplay(name);
}

VirtualDisplay::VirtualDisplay(QString name)
    : m_name(std::move(name))
{
}

QProcessEnvironment VirtualDisplay::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

bool VirtualDisplay::input(const QStringList& arguments) const
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) {
        ADD_FAILURE() << "xdotool is not installed (scripts/install-dependencies.sh installs it)";
        return false;
    }
    QProcess run;
    run.setProcessEnvironment(environment());
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(xdotool, arguments);
    const bool ended = run.waitForFinished(int(EventWait::backstop.count()));
    const bool succeeded = ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    EXPECT_TRUE(succeeded) << "xdotool " << arguments.join(' ').toStdString();
    return succeeded;
}

bool VirtualDisplay::askToClose(quint32 window) const
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(m_name.toLocal8Bit().constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        ADD_FAILURE() << "cannot reach the display " << m_name.toStdString();
        return false;
    }
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atomNamed(connection.get(), "WM_PROTOCOLS");
    message.data.data32[0] = atomNamed(connection.get(), "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(
        connection.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // The request has reached the server before the connection goes.
    XRequests::roundTrip(connection.get());
    return true;
}
