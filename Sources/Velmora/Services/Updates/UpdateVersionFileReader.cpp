/*
 * Turns the body of a version file into an UpdateInfo, trying the strict reading first. decode()
 * parses JSON and reads its members through JSONObjectReader; a JSONDecodingError thrown while
 * reading them is caught there as a plain failure. read() then decodes the bytes as UTF-8, repairs
 * lines that lack their closing quote and comma, and decodes again. As a last step, it pulls out
 * string values with a pattern, where only version is required.
 */
#include "UpdateVersionFileReader.h"

#include "Bridge/UpdateCheckError.h"

#include "Platform/JSONDecodingError.h"
#include "Platform/JSONObjectReader.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

std::optional<QString> optionalString(const JSONObjectReader& reader, QLatin1StringView key)
{
    // An absent member gives nothing; a present one of the wrong type throws, naming the member's
    // path, instead of being ignored.
    const auto value = reader.optionalValue(key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        throw JSONDecodingError::typeMismatch(QStringLiteral("a string"), reader.pathTo(key));
    return value->toString();
}

std::optional<qint64> optionalInteger(const JSONObjectReader& reader, QLatin1StringView key)
{
    const auto value = reader.optionalValue(key);
    if (!value)
        return std::nullopt;
    // When integralValue yields nothing, the value is reported as a mismatch that names a whole
    // number.
    const auto integer = JSONObjectReader::integralValue(*value);
    if (!integer)
        throw JSONDecodingError::typeMismatch(QStringLiteral("a whole number"), reader.pathTo(key));
    return integer;
}

} // namespace

UpdateInfo UpdateVersionFileReader::read(const QByteArray& body)
{
    if (auto info = decode(body))
        return *info;

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    // Invalid UTF-8 ends the read, because repair and extraction work on text and would see
    // garbled characters.
    if (utf8.hasError())
        throw UpdateCheckError::invalidVersionData();

    const QString repaired = repair(text);
    if (auto info = decode(repaired.toUtf8()))
        return *info;

    const auto version = extractStringValue(repaired, QStringLiteral("version"));
    if (!version)
        throw UpdateCheckError::invalidVersionData();
    UpdateInfo info;
    info.version = *version;
    info.downloadUrl = extractStringValue(repaired, QStringLiteral("download_url"));
    info.homepageUrl = extractStringValue(repaired, QStringLiteral("homepage_url"));
    // Release notes may be missing on this path, unlike in decode(), where they are read as
    // required.
    info.releaseNotes
        = extractStringValue(repaired, QStringLiteral("release_notes")).value_or(defaultReleaseNotes);
    // Build and pub_date are left out, and an update read this way is never mandatory.
    info.mandatory = false;
    return info;
}

std::optional<UpdateInfo> UpdateVersionFileReader::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        const JSONObjectReader reader(document.object());
        // Members are read in declaration order, so the first bad one decides which error is
        // thrown, though every such error ends in nullopt.
        return UpdateInfo {
            .version = reader.string(QLatin1StringView("version")),
            .build = optionalInteger(reader, QLatin1StringView("build")),
            .releaseNotes = reader.string(QLatin1StringView("release_notes")),
            .downloadUrl = optionalString(reader, QLatin1StringView("download_url")),
            .homepageUrl = optionalString(reader, QLatin1StringView("homepage_url")),
            .pubDate = optionalString(reader, QLatin1StringView("pub_date")),
            .mandatory = reader.optionalBool(QLatin1StringView("mandatory")),
        };
    } catch (const JSONDecodingError&) {
        // Any decoding error yields nullopt, so read() moves on to its next attempt.
        return std::nullopt;
    }
}

QString UpdateVersionFileReader::repair(const QString& text)
{
    // Example: a line ending "version": "1.2 followed by one starting "build" gains a closing
    // quote and comma after 1.2, with the next key indented by two spaces. A line before
    // release_notes is left as it is.
    static const QRegularExpression unterminatedLine(QString::fromUtf8(
        R"re(([^"])\s*\n\s*"(download_url|homepage_url|pub_date|mandatory|version|build)")re"));
    QString repaired = text;
    return repaired.replace(unterminatedLine, QStringLiteral("\\1\",\n  \"\\2\""));
}

std::optional<QString> UpdateVersionFileReader::extractStringValue(const QString& text, const QString& key)
{
    // The value is taken as written: escapes stay as they are and it ends at the first quote.
    const QRegularExpression pattern(
        QString::fromUtf8(R"re("%1"\s*:\s*"([^"]+)")re").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}
