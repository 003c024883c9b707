/*
 * Fetches the version file once, with caching off, and settles on either a body or a failure.
 * Bytes are collected as they arrive. The timer, an oversized body or any other failure goes
 * through fail(), which records it and aborts the reply. The reply's finish always lands in
 * complete(), which checks the status, emits finished() and lets the reply go.
 */
#include "UpdateFileRequest.h"

#include "Bridge/UpdateCheckError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateFileRequest::UpdateFileRequest(
    QNetworkAccessManager& network, const QUrl& url, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent)
{
    m_reply = network.get(makeRequest(url));
    // The reply becomes the request's child, so it goes with the request if the request is
    // destroyed first.
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateFileRequest::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateFileRequest::complete);

    m_timer.setSingleShot(true);
    // A time-out aborts the reply; complete() then keeps this description rather than the abort's
    // own error.
    connect(&m_timer, &QTimer::timeout, this, [this] { fail(timedOutDescription); });
    m_timer.start(timeout);
}

QNetworkRequest UpdateFileRequest::makeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    // Always ask the server, and keep nothing: a stale version file would hide a release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache, no-store, must-revalidate");
    request.setRawHeader("Pragma", "no-cache");
    return request;
}

void UpdateFileRequest::readAvailable()
{
    if (m_failure)
        return;
    if (!appendAvailable())
        fail(UpdateCheckError::invalidVersionData().description());
}

// Reads at most one byte past the limit, so an oversized answer is never held whole.
bool UpdateFileRequest::appendAvailable()
{
    // Example: with 1,048,000 bytes held, at most 577 more are read; reaching 1,048,577 exceeds
    // the limit and fails.
    m_body += m_reply->read(maximumBodySize + 1 - m_body.size());
    return m_body.size() <= maximumBodySize;
}

// The first failure wins; aborting then ends the reply, which lands in complete().
void UpdateFileRequest::fail(const QString& description)
{
    // After complete() the reply is gone, and this returns before touching it.
    if (m_finished || m_failure)
        return;
    m_failure = description;
    m_body.clear();
    m_reply->abort();
}

void UpdateFileRequest::complete()
{
    if (m_finished)
        return;
    // Set first, so a later fail() or a repeated finished signal changes nothing.
    m_finished = true;
    m_timer.stop();
    if (!m_failure) {
        // The status is checked before the network error, so an HTTP error answer reports the
        // status failure rather than the network's text. A reply with no status at all also counts
        // as not OK. A clean answer then gets one last read for bytes that readyRead did not
        // deliver.
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() != 200)
            m_failure = UpdateCheckError::nonOKStatus().description();
        else if (m_reply->error() != QNetworkReply::NoError)
            m_failure = m_reply->errorString();
        else if (!status.isValid())
            m_failure = UpdateCheckError::nonOKStatus().description();
        else if (!appendAvailable())
            m_failure = UpdateCheckError::invalidVersionData().description();
    }
    if (m_failure)
        m_body.clear();
    // Deferred, since this runs inside the reply's own finished signal.
    m_reply->deleteLater();
    m_reply = nullptr;
    emit finished();
}
