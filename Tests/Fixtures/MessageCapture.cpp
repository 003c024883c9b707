/*
 * While an instance lives, capture is Qt's message handler and appends each message to a heap list
 * guarded by a mutex. The destructor reinstalls the previous handler before deleting the list, and
 * capture skips a null list, so a message still in flight on another thread is dropped. messages()
 * copies the list, or gives an empty one when there is none.
 */
#include "MessageCapture.h"

#include <QMutex>

namespace {

QMutex mutex;
QList<MessageCapture::Message>* captured = nullptr;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QMutexLocker locker(&mutex);
    if (captured) captured->append({ type, QString::fromUtf8(context.category), text });
}

} // namespace

MessageCapture::MessageCapture()
{
    const QMutexLocker locker(&mutex);
    captured = new QList<Message>();
    previousHandler = qInstallMessageHandler(capture);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(previousHandler);
    const QMutexLocker locker(&mutex);
    delete captured;
    captured = nullptr;
}

QList<MessageCapture::Message> MessageCapture::messages() const
{
    const QMutexLocker locker(&mutex);
    return captured ? *captured : QList<Message>();
}

QStringList MessageCapture::texts(const QString& category) const
{
    QStringList result;
    for (const Message& message : messages()) {
        if (message.category == category) result.append(message.text);
    }
    return result;
}
