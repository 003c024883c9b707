#include "FakeADB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifndef VELMORA_FAKE_ADB_SCRIPT
#error "VELMORA_FAKE_ADB_SCRIPT must name the fake adb script"
#endif

namespace {

constexpr const char* toolFolder = "/Android/Sdk/platform-tools";

QJsonArray toJson(const QStringList& list)
{
    QJsonArray array;
    for (const QString& item : list)
        array.append(item);
    return array;
}

} // namespace

QString FakeADB::pythonInterpreter()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    if (QFileInfo(system).isExecutable())
        return system;
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

FakeADB::FakeADB()
    : m_devices { { QStringLiteral("FAKE0001"), QStringLiteral("device") } }
{
    if (!m_root.isValid())
        return;
    const QDir root(m_root.path());
    if (!root.mkpath(QStringLiteral("home") + QLatin1String(toolFolder))
        || !root.mkpath(QStringLiteral("storage")) || !root.mkpath(QStringLiteral("scratch")))
        return;

    QFile source(QStringLiteral(VELMORA_FAKE_ADB_SCRIPT));
    const QString interpreter = pythonInterpreter();
    if (interpreter.isEmpty() || !source.open(QIODevice::ReadOnly))
        return;
    QByteArray script = source.readAll();
    // The script's own first line names the interpreter through env; name it directly so that no
    // PATH lookup (or version-manager shim) runs on every call.
    if (script.startsWith("#!"))
        script = script.mid(script.indexOf('\n') + 1);
    script.prepend("#!" + QFile::encodeName(interpreter) + '\n');
    QFile tool(adbPath());
    if (!tool.open(QIODevice::WriteOnly) || tool.write(script) != script.size())
        return;
    tool.close();
    tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    writeConfig();
    if (qEnvironmentVariableIsSet("HOME"))
        m_previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(homePath()));
    m_valid = true;
}

FakeADB::~FakeADB()
{
    if (!m_valid)
        return;
    if (m_previousHome)
        qputenv("HOME", *m_previousHome);
    else
        qunsetenv("HOME");
}

QString FakeADB::homePath() const
{
    return m_root.filePath(QStringLiteral("home"));
}
QString FakeADB::adbPath() const
{
    return homePath() + QLatin1String(toolFolder) + QStringLiteral("/adb");
}
QString FakeADB::storagePath() const
{
    return m_root.filePath(QStringLiteral("storage"));
}
QString FakeADB::scratchPath() const
{
    return m_root.filePath(QStringLiteral("scratch"));
}

QString FakeADB::storageFilePath(const QString& relativePath) const
{
    return storagePath() + QLatin1Char('/') + relativePath;
}

void FakeADB::setDevices(const QList<Device>& devices)
{
    m_devices = devices;
    writeConfig();
}

void FakeADB::setResponse(const QStringList& arguments, const QByteArray& standardOutput, int exitStatus,
    double sleepSeconds, const QByteArray& standardError)
{
    m_responses.removeIf([&](const Response& response) { return response.arguments == arguments; });
    m_responses.append({ arguments, standardOutput, standardError, exitStatus, sleepSeconds });
    writeConfig();
}

void FakeADB::setBatteryLevel(int level)
{
    m_batteryLevel = level;
    writeConfig();
}

void FakeADB::setDiskFigures(qint64 totalKiB, qint64 usedKiB, qint64 availableKiB)
{
    m_diskFigures = std::array<qint64, 3> { totalKiB, usedKiB, availableKiB };
    writeConfig();
}

void FakeADB::setTransferInterruption(std::optional<qint64> afterBytes, double sleepSeconds, int exitStatus)
{
    m_interruption.reset();
    if (afterBytes)
        m_interruption = Interruption { *afterBytes, sleepSeconds, exitStatus };
    writeConfig();
}

bool FakeADB::writeFile(const QString& relativePath, const QByteArray& content)
{
    const QString path = storageFilePath(relativePath);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QString FakeADB::writeScratchFile(const QString& name, const QByteArray& content)
{
    const QString path = scratchPath() + QLatin1Char('/') + name;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() ? path : QString();
}

bool FakeADB::makeFolder(const QString& relativePath)
{
    return QDir().mkpath(storageFilePath(relativePath));
}

QList<QStringList> FakeADB::invocations() const
{
    QList<QStringList> result;
    QFile log(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.log"));
    if (!log.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList arguments;
        for (const QJsonValue& value : QJsonDocument::fromJson(line).array())
            arguments.append(value.toString());
        result.append(arguments);
    }
    return result;
}

QList<QStringList> FakeADB::invocations(const QString& command) const
{
    QList<QStringList> selected = invocations();
    selected.removeIf([&command](const QStringList& arguments) { return arguments.value(0) != command; });
    return selected;
}

bool FakeADB::isHanging() const
{
    const QByteArray path = QFile::encodeName(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.hang"));
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor); // lets go of the lock if it was taken here
    return held;
}

void FakeADB::clearInvocations()
{
    QFile::remove(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.log"));
}

void FakeADB::writeConfig() const
{
    QJsonObject config;
    config.insert(QStringLiteral("storage"), storagePath());
    QJsonArray devices;
    for (const Device& device : m_devices)
        devices.append(QJsonArray { device.first, device.second });
    config.insert(QStringLiteral("devices"), devices);
    QJsonArray responses;
    for (const Response& response : m_responses) {
        responses.append(QJsonObject {
            { QStringLiteral("args"), toJson(response.arguments) },
            { QStringLiteral("stdout"), QString::fromLatin1(response.standardOutput.toBase64()) },
            { QStringLiteral("stderr"), QString::fromLatin1(response.standardError.toBase64()) },
            { QStringLiteral("exit"), response.exitStatus },
            { QStringLiteral("sleep"), response.sleepSeconds },
        });
    }
    config.insert(QStringLiteral("responses"), responses);
    if (m_batteryLevel)
        config.insert(QStringLiteral("battery"), *m_batteryLevel);
    if (m_diskFigures) {
        config.insert(QStringLiteral("df"),
            QJsonArray { (*m_diskFigures)[0], (*m_diskFigures)[1], (*m_diskFigures)[2] });
    }
    if (m_interruption) {
        config.insert(QStringLiteral("interruption"),
            QJsonObject {
                { QStringLiteral("after"), m_interruption->afterBytes },
                { QStringLiteral("sleep"), m_interruption->sleepSeconds },
                { QStringLiteral("exit"), m_interruption->exitStatus },
            });
    }
    QFile file(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(config).toJson());
}
