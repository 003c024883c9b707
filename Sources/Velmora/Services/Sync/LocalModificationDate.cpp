/*
 * Sets a file's modification time through std::filesystem. The date's milliseconds since the epoch
 * become a sys_time and then file_clock time, and the error_code overload reports a refusal as
 * false instead of throwing.
 */
#include "LocalModificationDate.h"

#include <QFile>

#include <chrono>
#include <filesystem>
#include <system_error>

bool LocalModificationDate::set(const QString& localPath, const QDateTime& date)
{
    const std::chrono::sys_time<std::chrono::milliseconds> time { std::chrono::milliseconds(
        date.toMSecsSinceEpoch()) };
    std::error_code error;
    std::filesystem::last_write_time(std::filesystem::path(QFile::encodeName(localPath).toStdString()),
        std::chrono::file_clock::from_sys(time), error);
    return !error;
}
