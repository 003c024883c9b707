#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// The live state of a sync pair: idle, syncing with a progress message, completed, or failed with the
// error's text. Equal when the case and the text are equal.
class SyncStatus {
public:
    enum class Kind { idle, syncing, completed, error };

    SyncStatus() = default;
    static SyncStatus idle() { return {}; }
    static SyncStatus syncing(const QString& progressMessage) { return { Kind::syncing, progressMessage }; }
    static SyncStatus completed() { return { Kind::completed, {} }; }
    static SyncStatus error(const QString& text) { return { Kind::error, text }; }
    // A run that waits for the user's answer to its deletion question: syncing, with that message.
    static SyncStatus awaitingDeletionConfirmation();

    Kind kind() const { return m_kind; }
    bool isSyncing() const { return m_kind == Kind::syncing; }
    bool isAwaitingDeletionConfirmation() const { return *this == awaitingDeletionConfirmation(); }
    // The progress message of syncing, the error text of error, else empty.
    const QString& text() const { return m_text; }

    // The status word of the sync menu and banner: "Idle", the message (or "Syncing…" when it is
    // empty), "Synced", "Error: " and the text.
    QString label() const;

    // One member named after the case: {"idle":{}}, {"syncing":{"progressMessage":…}},
    // {"completed":{}}, {"error":{"_0":…}}.
    QJsonObject toJson() const;
    // Looks only at the four case names; none or more than one of them fails with "Invalid number of
    // keys found, expected one.". Throws JSONDecodingError.
    static SyncStatus fromJson(const QJsonValue& json, const QStringList& codingPath = {});

    bool operator==(const SyncStatus&) const = default;

private:
    SyncStatus(Kind kind, QString text)
        : m_kind(kind)
        , m_text(std::move(text))
    {
    }

    Kind m_kind = Kind::idle;
    QString m_text;
};
