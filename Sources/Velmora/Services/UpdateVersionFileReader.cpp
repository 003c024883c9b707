/*
 * Turns the body of a version file into an UpdateInfo, trying ever looser readings. A strict JSON
 * decode comes first. If that fails, the bytes must be valid UTF-8, known broken line endings are
 * repaired and the strict decode is tried again. Last of all, string values are picked out one by
 * one with a pattern. MemberDecoder serves the strict decode: it reads optional members and
 * records a type mismatch instead of throwing, so decode() checks once at the end.
 */
#include "UpdateVersionFileReader.h"

#include "Bridge/UpdateCheckError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace {

// A member that is absent or null decodes to nothing; one of another type fails the whole decode.
struct MemberDecoder {
    // A reference, so a decoder is only used while decode()'s object lives.
    const QJsonObject& object;
    // Set by any member of the wrong type and never cleared; once set, decode() rejects the whole
    // file.
    bool failed = false;

    std::optional<QString> string(const QString& key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            failed = true;
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<qint64> integer(const QString& key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        // Read before the type check; for a non-number it is 0, and the isDouble() test below
        // rejects it anyway. Example: 42 passes, 3.5 fails the trunc test, and 2^63 fails the
        // upper bound because qint64's maximum rounds up to 2^63 as a double.
        const double number = value.toDouble();
        // JSON numbers with a fraction, or beyond 64 bits, are not builds.
        if (!value.isDouble() || std::trunc(number) != number
            || number < static_cast<double>(std::numeric_limits<qint64>::min())
            || number >= static_cast<double>(std::numeric_limits<qint64>::max())) {
            failed = true;
            return std::nullopt;
        }
        return value.toInteger();
    }

    std::optional<bool> boolean(const QString& key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isBool()) {
            failed = true;
            return std::nullopt;
        }
        return value.toBool();
    }
};

} // namespace

UpdateInfo UpdateVersionFileReader::read(const QByteArray& body)
{
    // A well-formed file is returned here without ever being decoded as text.
    if (auto info = decode(body))
        return *info;

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    // Bytes that are not UTF-8 end the attempt here, before repair or extraction could work on
    // garbled text.
    if (utf8.hasError())
        throw UpdateCheckError::invalidVersionData();

    const QString repaired = repair(text);
    if (auto info = decode(repaired.toUtf8()))
        return *info;

    // Last resort: only version is required. Build, pub_date and mandatory are not read, release
    // notes fall back to the default, and the update is never mandatory.
    const auto version = extractStringValue(repaired, QStringLiteral("version"));
    if (!version)
        throw UpdateCheckError::invalidVersionData();
    UpdateInfo info;
    info.version = *version;
    info.downloadUrl = extractStringValue(repaired, QStringLiteral("download_url"));
    info.homepageUrl = extractStringValue(repaired, QStringLiteral("homepage_url"));
    info.releaseNotes = extractStringValue(repaired, QStringLiteral("release_notes")).value_or(defaultReleaseNotes);
    info.mandatory = false;
    return info;
}

std::optional<UpdateInfo> UpdateVersionFileReader::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    MemberDecoder members { object };
    UpdateInfo info;
    const auto version = members.string(QStringLiteral("version"));
    info.build = members.integer(QStringLiteral("build"));
    const auto releaseNotes = members.string(QStringLiteral("release_notes"));
    info.downloadUrl = members.string(QStringLiteral("download_url"));
    info.homepageUrl = members.string(QStringLiteral("homepage_url"));
    info.pubDate = members.string(QStringLiteral("pub_date"));
    info.mandatory = members.boolean(QStringLiteral("mandatory"));
    // Both version and release_notes must be present, and one mistyped member, even an optional
    // one, rejects the file.
    if (members.failed || !version || !releaseNotes)
        return std::nullopt;
    info.version = *version;
    info.releaseNotes = *releaseNotes;
    return info;
}

QString UpdateVersionFileReader::repair(const QString& text)
{
    // Matches a line that ends without a closing quote just before a line opening one of these six
    // keys, then inserts the quote and comma. Example: a line ending "version": "1.2 followed by
    // one starting "build" becomes "version": "1.2", with the next key indented by two spaces. A
    // line before release_notes is never touched.
    static const QRegularExpression unterminatedLine(
        QString::fromUtf8(R"re(([^"])\s*\n\s*"(download_url|homepage_url|pub_date|mandatory|version|build)")re"));
    QString repaired = text;
    return repaired.replace(unterminatedLine, QStringLiteral("\\1\",\n  \"\\2\""));
}

std::optional<QString> UpdateVersionFileReader::extractStringValue(const QString& text, const QString& key)
{
    // The value is taken as written: escapes stay as they are and it ends at the first quote.
    const QRegularExpression pattern(
        QString::fromUtf8(R"re("%1"\s*:\s*"([^"]+)")re").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch match = pattern.match(text);
    // A key with an empty value does not match at that spot, since the value needs at least one
    // character.
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}
