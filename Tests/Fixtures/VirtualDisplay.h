#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// The X display that the tests of work with other programs run on: a virtual X server that
// scripts/test.sh starts and names in VELMORA_TEST_DISPLAY, shared by those tests one at a time. Its
// pointer and keyboard are moved through the X server's test extension (xdotool), as a mouse and a
// keyboard move them, and windows are asked to close as a window manager asks them.
class VirtualDisplay {
public:
    static constexpr const char* variable = "VELMORA_TEST_DISPLAY";

    // The display the environment names; nothing when none is given.
    static std::optional<VirtualDisplay> given();

    const QString& name() const { return m_name; }
    // The environment of a program of the tests that shows its windows on this display: the test's own,
    // with the X platform of Qt in place of the offscreen one.
    QProcessEnvironment environment() const;
    // Runs xdotool on this display with the arguments (one or more of its commands in a row); false, with
    // a failure added, when it could not be run or failed.
    bool input(const QStringList& arguments) const;
    // Sends the window the close request of the window manager (WM_DELETE_WINDOW), as clicking its close
    // button does; false when the display could not be reached.
    bool askToClose(quint32 window) const;

private:
    explicit VirtualDisplay(QString name);

    QString m_name;
};
