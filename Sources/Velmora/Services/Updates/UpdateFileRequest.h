#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// One fetch of the version file: a fresh GET past every cache, ended by the server's answer, a network
// failure, an answer larger than any version file, or the time-out. Emits finished() once, then holds
// either the body of an HTTP 200 answer or the description of the failure.
class UpdateFileRequest : public QObject {
    Q_OBJECT
public:
    // A version file is a few hundred bytes; anything this large is not one and is not kept in memory.
    static constexpr qint64 maximumBodySize = 1024 * 1024;
    // The text of the platform's own time-out error.
    static inline const QString timedOutDescription = QStringLiteral("The request timed out.");

    UpdateFileRequest(QNetworkAccessManager& network, const QUrl& url, std::chrono::milliseconds timeout,
        QObject* parent = nullptr);

    static QNetworkRequest makeRequest(const QUrl& url);

    const QByteArray& body() const { return m_body; }
    const std::optional<QString>& failure() const { return m_failure; }

signals:
    void finished();

private:
    void readAvailable();
    bool appendAvailable();
    void fail(const QString& description);
    void complete();

    QNetworkReply* m_reply = nullptr;
    QTimer m_timer;
    QByteArray m_body;
    std::optional<QString> m_failure;
    bool m_finished = false;
};
