/*
 * Every method uses one settings.ini inside a QTemporaryDir, which deletes the folder with the
 * object. Construction throws when the folder cannot be made.
 */
#include "TemporarySettings.h"

#include <QFile>
#include <stdexcept>

TemporarySettings::TemporarySettings()
{
    if (!m_directory.isValid())
        throw std::runtime_error("cannot make a temporary folder for the settings file");
}

QString TemporarySettings::filePath() const
{
    return m_directory.filePath(QStringLiteral("settings.ini"));
}

std::unique_ptr<QSettings> TemporarySettings::open() const
{
    return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

QByteArray TemporarySettings::fileContents() const
{
    QFile file(filePath());
    // A file not yet written reads as empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
