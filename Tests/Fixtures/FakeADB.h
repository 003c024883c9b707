#pragma once

#include "NameFolding.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <optional>

// A fake adb tool for tests, installed where the application looks first: a temporary home folder is
// made the process's HOME for the fixture's life, and the tool (a small program built with the tests)
// sits at $HOME/Android/Sdk/platform-tools/adb. It plays one phone whose shared storage (/sdcard) is a
// temporary folder, answers "devices", "shell" commands (ls -la, ls -lad, mkdir, rm, rmdir, mv, dumpsys
// battery, df -k, stat -c, head -c, echo, and the test builtin and exit, joined by ";", "&&" and "||", each
// with variable assignments before it if need be and with "2>&1", and lines in parentheses run as
// subshells), "push" and "pull", and records every invocation's arguments. An answer set for
// "shell <line>" is given also where a longer line runs <line> as a subshell, as the application runs
// each command.
//
// Like a phone's shared storage, the played storage keeps the letter case of names but does not tell
// names apart by it (by Unicode case folding until told otherwise, see NameFolding): every command finds
// img_1.jpg under IMG_1.JPG, a push to IMG_1.JPG removes img_1.jpg before it writes (as adbd removes the
// file it finds at its target), and mv and push give an item the name as written. The local folder
// itself is case-sensitive: writeFile() and makeFolder() make exactly the names given.
//
// It plays a phone with adb's shell protocol unless told otherwise (setShellProtocol(false)).
class FakeADB {
public:
    using Device = QPair<QString, QString>; // serial, state

    // One phone "FAKE0001" in the state "device".
    FakeADB();
    ~FakeADB();
    FakeADB(const FakeADB&) = delete;
    FakeADB& operator=(const FakeADB&) = delete;

    bool isValid() const { return m_valid; }
    QString adbPath() const;
    QString homePath() const;
    // The local folder that stands for the phone's /sdcard.
    QString storagePath() const;
    // A local folder beside the storage for downloads and uploads.
    QString scratchPath() const;

    void setDevices(const QList<Device>& devices);
    // Answers exactly these arguments with this output and exit status, after sleeping that many
    // seconds; answers take precedence over the played phone.
    void setResponse(const QStringList& arguments, const QByteArray& standardOutput, int exitStatus = 0,
        double sleepSeconds = 0, const QByteArray& standardError = {});
    void setBatteryLevel(int level);
    // df -k figures in KiB.
    void setDiskFigures(qint64 totalKiB, qint64 usedKiB, qint64 availableKiB);
    // "push" and "pull" write afterBytes of file contents, then sleep, then exit with exitStatus; a pull
    // leaves what it wrote, a push's part is removed as adbd removes it; absent: they copy everything.
    void setTransferInterruption(
        std::optional<qint64> afterBytes, double sleepSeconds = 0, int exitStatus = 1);
    // The first run from now on whose arguments, joined by spaces, begin with prefix ("push",
    // "shell rmdir '/sdcard/A'") waits before it does anything, until release(); a held run goes on by
    // itself after five minutes, so a test that fails before releasing cannot hang. Given afterBytes, a
    // push or pull waits instead once it has written that many bytes of file contents (a file of fewer
    // bytes passes); what it reads of its source after the wait is read then.
    void holdNext(const QString& prefix, std::optional<qint64> afterBytes = std::nullopt);
    // The first run from now on whose arguments, joined by spaces, begin with prefix does its work on
    // the phone and then loses its answer, as a run whose connection to the phone breaks at that moment
    // (a USB time-out): its output is dropped and it fails ("adb: error: closed", 1). With unplugged,
    // the phone is gone from then on (the tool finds no device) until plugInAgain().
    void loseAnswerOfNext(const QString& prefix, bool unplugged = false);
    void plugInAgain();
    // The phone's own time zone as a TZ value ("Asia/Tokyo", "<+09>-9"), in which its ls prints local
    // times; until set, the phone keeps this computer's zone as the tool finds it in its environment.
    void setPhoneTimeZone(const QString& zone);
    // True once the held run waits (and until release()).
    bool isHolding() const;
    void release();
    // The phone's storage can no longer read the item (relativePath is below /sdcard), as with a damaged
    // entry: every look at it fails with an I/O error (stat, head, and ls, which lists the rest of its
    // folder and ends with 1), and the test builtin finds nothing there; a rename over it still works.
    void makeUnreadable(const QString& relativePath);
    // The storage tells names apart by letter case from now on (or again ignores it, folding as
    // Unicode does), for tests of exact names.
    void setTellsCaseApart(bool tellsApart);
    // How the storage compares names from now on.
    void setNameFolding(NameFolding folding);
    // Without the shell protocol (Android 6 and older), as from now: a shell command runs on the
    // phone's terminal, which writes its errors into its output and each LF as CR LF, and the tool ends
    // with 0 whatever the command's status. adb's own failures (no phone) still end it with 1.
    void setShellProtocol(bool carried);
    // The item (relativePath is below /sdcard) goes while ls lists its folder, as from now: the listing
    // names it missing ("ls: <path>: No such file or directory") and ends with 1. Other commands still
    // find it.
    void makeVanishing(const QString& relativePath);
    // True while a run held up by the transfer interruption is alive: from the moment it stops writing
    // until it exits or is killed (it holds a lock on a file beside the tool for that long).
    bool isHanging() const;
    // Waits until every push has ended on the phone's side too: a push that ended early has its part
    // removed by the time this returns true (false only when a push is still alive after a minute).
    bool waitUntilPushesEnd() const;

    // Creates a file (and its folders) under the storage; relativePath is below /sdcard.
    bool writeFile(const QString& relativePath, const QByteArray& content = {});
    bool makeFolder(const QString& relativePath);
    QString storageFilePath(const QString& relativePath) const;
    // Creates a file in the scratch folder; its path, or an empty string when it cannot be written.
    QString writeScratchFile(const QString& name, const QByteArray& content = {});

    // Argument lists of every run of the tool so far, oldest first. A shell line that the application's
    // runner made to print its command's status (ADBCommandRunner::statusReportingLine()) shows as the
    // command line it runs, which is what tests of the phone's commands look for; invocationsAsRun()
    // shows it as it went.
    QList<QStringList> invocations() const;
    QList<QStringList> invocationsAsRun() const;
    // Only the runs whose first argument is command ("push", "shell"...). Runs that start one after the
    // other may log in either order, so a test looks for a run among these rather than at a position.
    QList<QStringList> invocations(const QString& command) const;
    void clearInvocations();

private:
    void writeConfig() const;

    QTemporaryDir m_root;
    bool m_valid = false;
    std::optional<QByteArray> m_previousHome;
    QList<Device> m_devices;
    struct Response {
        QStringList arguments;
        QByteArray standardOutput;
        QByteArray standardError;
        int exitStatus = 0;
        double sleepSeconds = 0;
    };
    QList<Response> m_responses;
    std::optional<int> m_batteryLevel;
    std::optional<std::array<qint64, 3>> m_diskFigures;
    struct Interruption {
        qint64 afterBytes = 0;
        double sleepSeconds = 0;
        int exitStatus = 1;
    };
    std::optional<Interruption> m_interruption;
    std::optional<QString> m_gatePrefix;
    std::optional<qint64> m_gateAfterBytes;
    std::optional<QString> m_losePrefix;
    bool m_goneAfterLoss = false;
    std::optional<QString> m_phoneTimeZone;
    QStringList m_unreadable;
    QStringList m_vanishing;
    NameFolding m_folding = NameFolding::unicode;
    bool m_shellProtocol = true;
};
