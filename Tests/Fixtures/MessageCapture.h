#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the messages logged while it lives (all categories, all threads), for tests that check
// what was logged.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };
    QList<Message> messages() const;
    // The texts of the messages of one category, oldest first.
    QStringList texts(const QString& category) const;
};
