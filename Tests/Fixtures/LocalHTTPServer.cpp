/*
 * Serves HTTP on a loopback port that the system picks, driven by the Qt event loop of its thread.
 * Each accepted socket gathers bytes until a blank line ends a request head. The head is recorded,
 * and the server then acts according to m_reply: it writes the prepared response and closes, holds
 * the socket for releaseHeld(), aborts the connection, or does nothing.
 */
#include "LocalHTTPServer.h"

#include "Fixtures/EventWait.h"

#include <QTcpSocket>
#include <QTest>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 304:
        return "Not Modified";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Any other status still gets a phrase, so the status line stays well formed.
        return "Status";
    }
}

} // namespace

LocalHTTPServer::LocalHTTPServer()
{
    // Until a test calls answer(), every request gets an empty JSON object.
    answer(200, "{}");
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHTTPServer::accept);
    // Port 0 lets the system choose a free port, which baseAddress() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("LocalHTTPServer: cannot listen on 127.0.0.1");
}

QUrl LocalHTTPServer::baseAddress() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void LocalHTTPServer::answer(int status, const QByteArray& body, const QByteArray& contentType)
{
    m_reply = Reply::answer;
    m_response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    // A 304 carries no body by definition.
    if (status != 304) {
        m_response += "Content-Type: " + contentType + "\r\n";
        m_response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    // Connection: close, together with the disconnect after writing, ends each exchange after a
    // single response.
    m_response += "Connection: close\r\n\r\n";
    if (status != 304)
        m_response += body;
}

bool LocalHTTPServer::waitForRequests(int count)
{
    return waitUntil([this, count] { return m_requests.size() >= count; });
}

void LocalHTTPServer::releaseHeld()
{
    m_reply = Reply::answer;
    // The list is emptied before the loop runs; a socket that closed in the meantime is null and
    // is skipped. Held sockets get the response that is set at release time.
    for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {})) {
        if (!socket)
            continue;
        socket->write(m_response);
        socket->disconnectFromHost();
    }
}

void LocalHTTPServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // This property keeps the bytes of an unfinished head between readyRead signals.
        socket->setProperty("head", QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalHTTPServer::readRequest(QTcpSocket* socket)
{
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // Only the head, up to and including the blank line, is recorded; a body is not read as a
    // body.
    m_requests.append(head.left(end + 4));
    // Later bytes of a kept-open connection start the next request.
    socket->setProperty("head", head.mid(end + 4));
    switch (m_reply) {
    case Reply::none:
        return;
    case Reply::hold:
        m_held.append(socket);
        return;
    case Reply::drop:
        socket->abort();
        return;
    case Reply::answer:
        socket->write(m_response);
        socket->disconnectFromHost();
        return;
    }
}
