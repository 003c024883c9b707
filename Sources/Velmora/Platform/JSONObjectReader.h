#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the members of one JSON object the way a strict record decoder does: a required member must be
// present and of its type; an optional member may be missing or null, but when present it must be of
// its type too. Members not asked for are ignored. Every failure throws JSONDecodingError naming the
// member's path.
class JSONObjectReader {
public:
    // Throws when value is not an object.
    explicit JSONObjectReader(const QJsonValue& value, QStringList codingPath = {});

    const QJsonObject& json() const { return m_object; }
    const QStringList& codingPath() const { return m_codingPath; }
    QStringList pathTo(const QString& key) const { return m_codingPath + QStringList { key }; }

    QString string(QLatin1StringView key) const;
    // A whole number within qint64; 3.0 counts, 3.5 does not.
    qint64 integer(QLatin1StringView key) const;
    double number(QLatin1StringView key) const;
    // A string in the internet date-and-time form without fraction (Platform/InternetDateTime).
    QDateTime internetDateTime(QLatin1StringView key) const;
    JSONObjectReader nested(QLatin1StringView key) const;

    std::optional<bool> optionalBool(QLatin1StringView key) const;
    std::optional<double> optionalNumber(QLatin1StringView key) const;
    // The member's value; nothing when it is missing or null.
    std::optional<QJsonValue> optionalValue(QLatin1StringView key) const;

    // The whole number a JSON value holds, if it holds one that fits qint64.
    static std::optional<qint64> integralValue(const QJsonValue& value);

private:
    QJsonValue required(QLatin1StringView key) const;

    QJsonObject m_object;
    QStringList m_codingPath;
};
