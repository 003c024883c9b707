#pragma once

#include "Models/Updates/UpdateInfo.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads the version file the update endpoint serves. Hand-edited files are common on the server side,
// so a file that is not well-formed JSON is repaired or, failing that, picked apart for its values.
class UpdateVersionFileReader {
public:
    UpdateVersionFileReader() = delete;

    // The notes offered when a repaired file names none.
    static inline const QString defaultReleaseNotes
        = QStringLiteral("A new version of Velmora is available.");

    // Throws UpdateCheckError::invalidVersionData() when no version can be read.
    static UpdateInfo read(const QByteArray& body);

    // A JSON object with the members' exact keys and types, or nothing.
    static std::optional<UpdateInfo> decode(const QByteArray& json);
    // Closes a string value that ends its line without a quote and a comma when the next line starts
    // with one of the known keys.
    static QString repair(const QString& text);

private:
    static std::optional<QString> extractStringValue(const QString& text, const QString& key);
};
