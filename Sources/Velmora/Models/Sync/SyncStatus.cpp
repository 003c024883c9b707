/*
 * Gives each status case its shown word and its JSON form: one member named after the case, whose
 * value is an object holding the case's text under its own key. fromJson first finds which single
 * case name is present. It then reads that member through a second reader whose coding path points
 * into it, so an error names the member.
 */
#include "SyncStatus.h"

#include "Platform/JSONDecodingError.h"
#include "Platform/JSONObjectReader.h"

#include <array>

namespace {

constexpr QLatin1StringView progressMessageKey("progressMessage");
// The one associated value of the error case has no label, so it is stored under its position.
constexpr QLatin1StringView errorTextKey("_0");

// These names are both the JSON member names and the way fromJson finds the case; renaming one
// makes stored statuses unreadable.
QLatin1StringView caseName(SyncStatus::Kind kind)
{
    switch (kind) {
    case SyncStatus::Kind::idle:
        return QLatin1StringView("idle");
    case SyncStatus::Kind::syncing:
        return QLatin1StringView("syncing");
    case SyncStatus::Kind::completed:
        return QLatin1StringView("completed");
    case SyncStatus::Kind::error:
        return QLatin1StringView("error");
    }
    Q_UNREACHABLE();
}

// Every case that fromJson looks for; a new Kind must be added here as well as in the switches.
constexpr std::array allKinds { SyncStatus::Kind::idle, SyncStatus::Kind::syncing, SyncStatus::Kind::completed,
    SyncStatus::Kind::error };

} // namespace

SyncStatus SyncStatus::awaitingDeletionConfirmation()
{
    // Known only by this exact message: isAwaitingDeletionConfirmation compares whole statuses, so
    // a syncing status with any other text is not it.
    return syncing(QStringLiteral("Awaiting deletion confirmation\u2026"));
}

QString SyncStatus::label() const
{
    switch (m_kind) {
    case Kind::idle:
        return QStringLiteral("Idle");
    case Kind::syncing:
        return m_text.isEmpty() ? QStringLiteral("Syncing\u2026") : m_text;
    case Kind::completed:
        return QStringLiteral("Synced");
    case Kind::error:
        return QStringLiteral("Error: ") + m_text;
    }
    Q_UNREACHABLE();
}

QJsonObject SyncStatus::toJson() const
{
    QJsonObject values;
    // idle and completed carry no text, so their value is an empty object, as in {"idle":{}}.
    if (m_kind == Kind::syncing)
        values.insert(progressMessageKey, m_text);
    else if (m_kind == Kind::error)
        values.insert(errorTextKey, m_text);
    return QJsonObject { { caseName(m_kind), values } };
}

SyncStatus SyncStatus::fromJson(const QJsonValue& json, const QStringList& codingPath)
{
    const JSONObjectReader reader(json, codingPath);
    int found = 0;
    Kind kind = Kind::idle;
    // Counts every case name present rather than stopping at the first, so {"idle":{},"error":{}}
    // fails instead of reading as one of them. Keys that are not case names are ignored.
    for (Kind candidate : allKinds) {
        if (reader.json().contains(caseName(candidate))) {
            kind = candidate;
            ++found;
        }
    }
    if (found != 1) {
        throw JSONDecodingError::dataCorrupted(
            QStringLiteral("Invalid number of keys found, expected one."), codingPath);
    }

    // The nested reader's path names the case member, so a missing or wrong text is reported under
    // that member.
    const JSONObjectReader values(reader.json().value(caseName(kind)), reader.pathTo(caseName(kind)));
    switch (kind) {
    case Kind::idle:
        return idle();
    case Kind::syncing:
        return syncing(values.string(progressMessageKey));
    case Kind::completed:
        return completed();
    case Kind::error:
        return error(values.string(errorTextKey));
    }
    Q_UNREACHABLE();
}
