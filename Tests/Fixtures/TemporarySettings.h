#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A settings store in an INI file of its own temporary folder, so tests never touch the user's settings.
// open() gives a fresh handle on the same file, as the next start of the application would see it.
class TemporarySettings {
public:
    TemporarySettings();

    QString filePath() const;
    std::unique_ptr<QSettings> open() const;
    // The file's bytes as they are on disk (empty while nothing has been written).
    QByteArray fileContents() const;

private:
    QTemporaryDir m_directory;
};
