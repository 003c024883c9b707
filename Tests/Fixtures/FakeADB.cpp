/*
 * Sets up a fake adb for tests under a private root holding a fake home, a storage folder for the
 * phone's files and a scratch folder. The fake tool is copied into the home's platform-tools
 * folder, and HOME points at that home until the fixture is destroyed. Every setter stores its
 * value and rewrites the tool's whole settings file. Other exchanges with a running tool go
 * through marker and lock files in that folder: a log of invocations, gate and loss markers, and
 * locks that show a hanging run or pushes still at work.
 */
#include "FakeADB.h"

#include "Services/Android/ADBCommandRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifndef VELMORA_FAKE_ADB_PROGRAM
#error "VELMORA_FAKE_ADB_PROGRAM must name the fake adb program"
#endif

namespace {

// Relative to the fake home; adbPath() appends "/adb".
constexpr const char* toolFolder = "/Android/Sdk/platform-tools";

// The tool reads its settings as texts in hexadecimal behind an "x", so that any byte survives.
QByteArray toolText(const QByteArray& bytes)
{
    // For example "A\n" becomes "x410a"; an empty input still gives "x", so the field is never
    // missing from its line.
    return 'x' + bytes.toHex();
}
QByteArray toolText(const QString& text)
{
    return toolText(text.toUtf8());
}
QByteArray toolNumber(double value)
{
    // Seventeen significant digits let any double be read back exactly; 0.5 is written as "0.5".
    return QByteArray::number(value, 'g', 17);
}

} // namespace

// On any failed step the constructor returns early, leaving m_valid false and HOME untouched.
FakeADB::FakeADB()
    : m_devices { { QStringLiteral("FAKE0001"), QStringLiteral("device") } }
{
    if (!m_root.isValid())
        return;
    const QDir root(m_root.path());
    if (!root.mkpath(QStringLiteral("home") + QLatin1String(toolFolder))
        || !root.mkpath(QStringLiteral("storage")) || !root.mkpath(QStringLiteral("scratch")))
        return;

    // A copy of its own, not a link: a test may overwrite the tool to see what a broken one does.
    if (!QFile::copy(QStringLiteral(VELMORA_FAKE_ADB_PROGRAM), adbPath()))
        return;
    // Owner read, write and execute: the copy can be run and can be overwritten by a test.
    QFile(adbPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The settings file exists from the start, so a run before any setter still finds one.
    writeConfig();
    // Whether HOME was set at all is kept, so the destructor can unset it instead of leaving it
    // empty.
    if (qEnvironmentVariableIsSet("HOME"))
        m_previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(homePath()));
    m_valid = true;
}

FakeADB::~FakeADB()
{
    // An invalid fixture never changed HOME, so there is nothing to restore.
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
    // A response for the same argument list, compared element by element in order, replaces the
    // earlier one instead of adding a second.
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
    // No byte count clears any interruption that was set before.
    m_interruption.reset();
    if (afterBytes)
        m_interruption = Interruption { *afterBytes, sleepSeconds, exitStatus };
    writeConfig();
}

void FakeADB::holdNext(const QString& prefix, std::optional<qint64> afterBytes)
{
    const QString folder = QFileInfo(adbPath()).path();
    // Markers left by an earlier gate are removed, so isHolding() cannot report a stale arrival.
    QFile::remove(folder + QStringLiteral("/fake-adb.gate-arrived"));
    QFile::remove(folder + QStringLiteral("/fake-adb.gate-open"));
    m_gatePrefix = prefix;
    m_gateAfterBytes = afterBytes;
    writeConfig();
}

void FakeADB::loseAnswerOfNext(const QString& prefix, bool unplugged)
{
    // A stale loss marker is removed before the new prefix is armed.
    QFile::remove(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.lost"));
    m_losePrefix = prefix;
    m_goneAfterLoss = unplugged;
    writeConfig();
}

void FakeADB::plugInAgain()
{
    // Only the marker is deleted; no settings are rewritten.
    QFile::remove(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.gone"));
}

void FakeADB::setPhoneTimeZone(const QString& zone)
{
    m_phoneTimeZone = zone;
    writeConfig();
}

void FakeADB::makeUnreadable(const QString& relativePath)
{
    m_unreadable.append(QStringLiteral("/sdcard/") + relativePath);
    writeConfig();
}

void FakeADB::setTellsCaseApart(bool tellsApart)
{
    // True maps to exact and false to unicode; asciiLetters is reachable only through
    // setNameFolding().
    setNameFolding(tellsApart ? NameFolding::exact : NameFolding::unicode);
}

void FakeADB::setNameFolding(NameFolding folding)
{
    m_folding = folding;
    writeConfig();
}

void FakeADB::setShellProtocol(bool carried)
{
    m_shellProtocol = carried;
    writeConfig();
}

void FakeADB::makeVanishing(const QString& relativePath)
{
    m_vanishing.append(QStringLiteral("/sdcard/") + relativePath);
    writeConfig();
}

bool FakeADB::isHolding() const
{
    const QString folder = QFileInfo(adbPath()).path();
    // Holding means the tool has marked its arrival at the gate and the gate has not been opened
    // yet.
    return QFileInfo::exists(folder + QStringLiteral("/fake-adb.gate-arrived"))
        && !QFileInfo::exists(folder + QStringLiteral("/fake-adb.gate-open"));
}

void FakeADB::release()
{
    // The empty file's existence is the signal; a failure to create it is not reported.
    QFile open(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.gate-open"));
    if (open.open(QIODevice::WriteOnly))
        open.close();
}

bool FakeADB::writeFile(const QString& relativePath, const QByteArray& content)
{
    const QString path = storageFilePath(relativePath);
    // Missing parent folders are created first; a short write returns false but leaves the partial
    // file behind.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QString FakeADB::writeScratchFile(const QString& name, const QByteArray& content)
{
    // The scratch folder itself exists, but no subfolder is made, so a name with a slash fails
    // unless its folder is already there; failure gives an empty string.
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
    // The runner's line is "(" + the command line + the status echo.
    const QString statusEcho = ADBCommandRunner::statusReportingLine(QString()).mid(1);
    // For example a logged shell argument "(" + "ls /sdcard" + the echo becomes "ls /sdcard"; only
    // two-argument shell invocations with both ends matching are rewritten.
    QList<QStringList> result = invocationsAsRun();
    for (QStringList& arguments : result) {
        if (arguments.size() == 2 && arguments[0] == QLatin1String("shell")
            && arguments[1].startsWith(QLatin1Char('(')) && arguments[1].endsWith(statusEcho))
            arguments[1] = arguments[1].mid(1, arguments[1].size() - 1 - statusEcho.size());
    }
    return result;
}

QList<QStringList> FakeADB::invocationsAsRun() const
{
    QList<QStringList> result;
    // No log yet, or one cleared, gives an empty list.
    QFile log(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.log"));
    if (!log.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList arguments;
        // Each line is a JSON array of strings; a line that does not parse gives an empty argument
        // list rather than being dropped.
        for (const QJsonValue& value : QJsonDocument::fromJson(line).array())
            arguments.append(value.toString());
        result.append(arguments);
    }
    return result;
}

QList<QStringList> FakeADB::invocations(const QString& command) const
{
    QList<QStringList> selected = invocations();
    // value(0) gives an empty string for an empty list, so such entries survive only when command
    // is empty as well.
    selected.removeIf([&command](const QStringList& arguments) { return arguments.value(0) != command; });
    return selected;
}

bool FakeADB::isHanging() const
{
    const QByteArray path = QFile::encodeName(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.hang"));
    // O_CREAT makes the lock file exist even before any run, so opening it does not fail for that
    // reason.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // Only a lock refused because another holder has it counts; any other flock failure counts as
    // not hanging.
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor); // lets go of the lock if it was taken here
    return held;
}

bool FakeADB::waitUntilPushesEnd() const
{
    const QByteArray path
        = QFile::encodeName(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.pushes"));
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // Each push's phone side holds the lock shared until it has done its work.
    bool ended = false;
    // At most 6000 tries 10 ms apart, about a minute, before giving up with false.
    for (int attempt = 0; attempt < 6000 && !ended; ++attempt) {
        ended = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        if (!ended)
            QThread::msleep(10);
    }
    ::close(descriptor); // lets go of the lock if it was taken here
    return ended;
}

void FakeADB::clearInvocations()
{
    // Removing the log makes invocations() empty until the tool logs again.
    QFile::remove(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.log"));
}

void FakeADB::writeConfig() const
{
    // One setting per line, storage first; texts go through toolText() and numbers stay plain.
    QByteArray config = "storage " + toolText(storagePath()) + '\n';
    for (const Device& device : m_devices)
        config += "device " + toolText(device.first) + ' ' + toolText(device.second) + '\n';
    for (const Response& response : m_responses) {
        config += "response " + QByteArray::number(response.exitStatus) + ' '
            + toolNumber(response.sleepSeconds) + ' ' + toolText(response.standardOutput) + ' '
            + toolText(response.standardError);
        for (const QString& argument : response.arguments)
            config += ' ' + toolText(argument);
        config += '\n';
    }
    // Settings that were never set get no line at all.
    if (m_batteryLevel)
        config += "battery " + QByteArray::number(*m_batteryLevel) + '\n';
    if (m_diskFigures) {
        config += "df " + QByteArray::number((*m_diskFigures)[0]) + ' '
            + QByteArray::number((*m_diskFigures)[1]) + ' ' + QByteArray::number((*m_diskFigures)[2]) + '\n';
    }
    if (m_gatePrefix) {
        config += "gate " + toolText(*m_gatePrefix);
        if (m_gateAfterBytes)
            config += ' ' + QByteArray::number(*m_gateAfterBytes);
        config += '\n';
    }
    if (m_losePrefix)
        config += "lose " + toolText(*m_losePrefix) + ' ' + QByteArray(m_goneAfterLoss ? "1" : "0") + '\n';
    if (m_phoneTimeZone)
        config += "timezone " + toolText(*m_phoneTimeZone) + '\n';
    for (const QString& path : m_unreadable)
        config += "unreadable " + toolText(path) + '\n';
    for (const QString& path : m_vanishing)
        config += "vanishing " + toolText(path) + '\n';
    switch (m_folding) {
    case NameFolding::exact:
        config += "folding exact\n";
        break;
    case NameFolding::asciiLetters:
        config += "folding ascii\n";
        break;
    case NameFolding::unicode:
        config += "folding unicode\n";
        break;
    }
    // The shell protocol gets a line only when it is switched off.
    if (!m_shellProtocol)
        config += "noshellprotocol\n";
    if (m_interruption) {
        config += "interruption " + QByteArray::number(m_interruption->afterBytes) + ' '
            + toolNumber(m_interruption->sleepSeconds) + ' ' + QByteArray::number(m_interruption->exitStatus)
            + '\n';
    }
    // Written aside and renamed into place, so that a run that starts meanwhile reads the old settings
    // or the new ones, never half of them.
    QSaveFile file(QFileInfo(adbPath()).path() + QStringLiteral("/fake-adb.conf"));
    // The file replaces the old one only if all of the config was written; otherwise QSaveFile
    // discards it and the previous settings stay.
    if (file.open(QIODevice::WriteOnly) && file.write(config) == config.size())
        file.commit();
}
