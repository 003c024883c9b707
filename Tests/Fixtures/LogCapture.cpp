/*
 * Installs collect as Qt's message handler, which appends each message under a mutex to one list
 * shared by the whole process. The constructor empties that list before installing, and the
 * destructor reinstalls the handler it replaced. messages() copies the list under the lock, and
 * texts() filters that copy.
 */
#include "LogCapture.h"

#include <QStringList>
#include <mutex>

namespace {

std::mutex capturedMutex;
QList<LogCapture::Message> captured;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::lock_guard lock(capturedMutex);
    // A message logged without a category is stored with an empty category, not read through a
    // null pointer.
    captured.append({ type, QString::fromUtf8(context.category ? context.category : ""), text });
}

} // namespace

LogCapture::LogCapture()
{
    {
        const std::lock_guard lock(capturedMutex);
        captured.clear();
    }
    m_previous = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

QList<LogCapture::Message> LogCapture::messages() const
{
    const std::lock_guard lock(capturedMutex);
    return captured;
}

QStringList LogCapture::texts(const char* category, QtMsgType type) const
{
    QStringList selected;
    for (const Message& message : messages()) {
        if (message.type == type && message.category == QLatin1String(category))
            selected.append(message.text);
    }
    return selected;
}
