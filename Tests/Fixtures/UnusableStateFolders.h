#pragma once

#include "Platform/PrivateFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// The ways in which the user's state folder, where the records that a restart must keep go, cannot be
// used: each made below an empty folder of the test's.
struct UnusableStateFolder {
    struct Made {
        QString stateFolder; // the state folder to give the application
        QString named; // the folder its error names
    };

    const char* name;
    // Makes the case below base, for records kept in the state folder's subfolder recordsFolder; nothing
    // where this user cannot make it (root writes anywhere, and only root gives a folder away).
    std::function<std::optional<Made>(const QString& base, const QString& recordsFolder)> make;
    QString why; // what the error says of the folder
};

inline void PrintTo(const UnusableStateFolder& folder, std::ostream* out)
{
    *out << folder.name;
}

inline bool writeFileAt(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("not a folder") > 0;
}

// Every case; those that set XDG_STATE_HOME need a StateHomeVariable to put it back.
inline std::vector<UnusableStateFolder> unusableStateFolders()
{
    using Made = UnusableStateFolder::Made;
    return {
        { "AFileInItsPlace",
            [](const QString& base, const QString&) -> std::optional<Made> {
                const QString folder = base + "/velmora";
                if (!writeFileAt(folder))
                    return std::nullopt;
                return Made { folder, folder };
            },
            "it is not a folder" },
        { "AFileInPlaceOfTheFolderOfTheRecords",
            [](const QString& base, const QString& recordsFolder) -> std::optional<Made> {
                const QString folder = base + "/velmora";
                if (!QDir().mkpath(folder) || !writeFileAt(folder + "/" + recordsFolder))
                    return std::nullopt;
                return Made { folder, folder + "/" + recordsFolder };
            },
            "it is not a folder" },
        { "StateHomeNamingAFile",
            [](const QString& base, const QString&) -> std::optional<Made> {
                const QString home = base + "/state";
                if (!writeFileAt(home))
                    return std::nullopt;
                qputenv("XDG_STATE_HOME", QFile::encodeName(home));
                const QString folder = PrivateFolder::perUserStateRoot();
                return Made { folder, folder };
            },
            QString::fromLocal8Bit(std::strerror(ENOTDIR)) },
        { "AFolderOfAnotherUser",
            [](const QString& base, const QString&) -> std::optional<Made> {
                const QString folder = base + "/velmora";
                // Only root gives a folder away.
                if (::geteuid() != 0 || !QDir().mkpath(folder)
                    || ::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0)
                    return std::nullopt;
                return Made { folder, folder };
            },
            "it belongs to another user" },
        { "AParentTheUserCannotWrite",
            [](const QString& base, const QString&) -> std::optional<Made> {
                const QString parent = base + "/locked";
                // Root writes into it all the same.
                if (::geteuid() == 0 || !QDir().mkpath(parent)
                    || ::chmod(QFile::encodeName(parent).constData(), 0500) != 0)
                    return std::nullopt;
                return Made { parent + "/velmora", parent + "/velmora" };
            },
            QString::fromLocal8Bit(std::strerror(EACCES)) },
    };
}

// Puts XDG_STATE_HOME back as it was when it goes.
class StateHomeVariable {
public:
    StateHomeVariable()
        : m_wasSet(qEnvironmentVariableIsSet("XDG_STATE_HOME"))
        , m_value(qgetenv("XDG_STATE_HOME"))
    {
    }
    ~StateHomeVariable()
    {
        if (m_wasSet)
            qputenv("XDG_STATE_HOME", m_value);
        else
            qunsetenv("XDG_STATE_HOME");
    }
    StateHomeVariable(const StateHomeVariable&) = delete;
    StateHomeVariable& operator=(const StateHomeVariable&) = delete;

private:
    bool m_wasSet;
    QByteArray m_value;
};
