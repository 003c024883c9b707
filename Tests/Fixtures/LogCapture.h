#pragma once

#include <QList>
#include <QString>
#include <QtMessageHandler>

// Collects the log messages written while it exists (from any thread), in place of printing them.
// One at a time; the previous handler comes back when it goes.
class LogCapture {
public:
    struct Message {
        QtMsgType type = QtDebugMsg;
        QString category;
        QString text;
    };

    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Message> messages() const;
    // The texts of the messages of one category at one level.
    QStringList texts(const char* category, QtMsgType type) const;

private:
    QtMessageHandler m_previous = nullptr;
};
