#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A one-route HTTP/1.1 server on 127.0.0.1 for tests of code that fetches over the network. It keeps
// the head of every request it receives and answers each with the same response, or never answers.
// Runs on the thread that made it; tests wait with the event loop running.
class LocalHTTPServer : public QObject {
    Q_OBJECT
public:
    LocalHTTPServer();

    // "http://127.0.0.1:<port>", the base address to give the code under test.
    QUrl baseAddress() const;

    void answer(int status, const QByteArray& body, const QByteArray& contentType = "application/json");
    // The request is read and the connection kept open with no answer, like a stalled server.
    void neverAnswer() { m_reply = Reply::none; }
    // Requests wait unanswered until releaseHeld(), so a test can look at a client while it waits.
    void holdAnswers() { m_reply = Reply::hold; }
    // Answers every held request with the response set by answer() and answers later ones at once.
    void releaseHeld();
    // The request is read and the connection closed with no answer, like a server that crashed.
    void dropConnections() { m_reply = Reply::drop; }

    // The heads of the requests received so far ("GET /path HTTP/1.1\r\nHost: ...\r\n\r\n").
    const QList<QByteArray>& requests() const { return m_requests; }
    bool waitForRequests(int count);

private:
    void accept();
    void readRequest(QTcpSocket* socket);

    QTcpServer m_server;
    QList<QByteArray> m_requests;
    enum class Reply { answer, none, drop, hold };
    Reply m_reply = Reply::answer;
    QByteArray m_response;
    QList<QPointer<QTcpSocket>> m_held;
};
