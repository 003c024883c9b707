#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One sync run's list of hidden temporary names on disk: the device folder that the run copies into on the
// first line (as a JSON array of one string, so that any path fits on a line), then one name per line. A
// file renamed aside has a line of its own, a JSON array of its hidden name and the name it had.
// A name of the computer that a download reserved (Reservation) takes a line of its own, a JSON object;
// readers that know only names pass over it.
// The file is locked (flock) for as long as its run holds it open, and only then; a file that is not
// locked belongs to a run that has ended, or was killed.
//
// Nothing is flushed to the disk: a write reaches the system at once, so the list outlives the
// application being killed, and only a power cut may lose it.
class SyncTemporaryRecordFile {
public:
    // A name in a pair's folder on this computer that a download made, empty, to hold it until the whole
    // file takes its place: recorded before the empty file is made, and again with the file's device and
    // inode once it is there.
    struct Reservation {
        struct File {
            quint64 device = 0;
            quint64 inode = 0;
            bool operator==(const File&) const = default;
        };
        QString path;
        std::optional<File> file; // none when the run ended before it could tell
        bool operator==(const Reservation&) const = default;
    };

    // A new file named `<stem>-<random>.names` in folder (which must exist), locked, holding root and
    // names, made with one write. It takes its name only once it holds them, so that no other run ever
    // reads it half made. Nothing when it cannot be made.
    static std::unique_ptr<SyncTemporaryRecordFile> create(
        const QString& folder, const QString& stem, const QString& root, const QStringList& names);
    // The file at path, locked and read, unless a run holds it (or it cannot be read): nothing then.
    static std::unique_ptr<SyncTemporaryRecordFile> takeIdle(const QString& path);
    // The record files of runs whose names begin with stem in folder, whoever holds them.
    static QStringList filesIn(const QString& folder, const QString& stem);
    // Removes the files of runs killed before their first names were written, unless a run holds them.
    static void removeUnfinished(const QString& folder, const QString& stem);

    ~SyncTemporaryRecordFile(); // unlocks

    SyncTemporaryRecordFile(const SyncTemporaryRecordFile&) = delete;
    SyncTemporaryRecordFile& operator=(const SyncTemporaryRecordFile&) = delete;

    const QString& path() const { return m_path; }
    // As read by takeIdle(), or given to create(); an empty root stands for any folder.
    const QString& root() const { return m_root; }
    const QStringList& names() const { return m_names; }
    // The names among names() that are files renamed aside, each with the name it had in its folder.
    const QHash<QString, QString>& asides() const { return m_asides; }
    // The line that records a file renamed aside under `name` from `target` (its name in the same
    // folder), to be given to append() or rewrite() in place of a plain name.
    static QString asideEntry(const QString& name, const QString& target);
    // The last line of each reserved path.
    const QList<Reservation>& reservations() const { return m_reservations; }

    // Adds names at the end with one write; false when the write fails.
    bool append(const QStringList& names);
    // Adds the reservation at the end with one write; false when the write fails.
    bool append(const Reservation& reservation);
    // Replaces what the file holds with root, names and reservations, with one write; false when that
    // fails.
    bool rewrite(const QString& root, const QStringList& names, const QList<Reservation>& reservations = {});
    // Removes the file (still locked until this object goes).
    void remove();

    static constexpr const char* suffix = ".names";

private:
    SyncTemporaryRecordFile(int descriptor, QString path);
    bool read();
    void keep(const Reservation& reservation);
    static QByteArray contents(
        const QString& root, const QStringList& names, const QList<Reservation>& reservations);
    static QByteArray line(const Reservation& reservation);
    // Takes one line (a name, or an asideEntry()) into the names and asides; a line cut short by a power
    // cut is no name.
    void take(const QString& line);

    const int m_descriptor;
    QString m_path;
    QString m_root;
    QStringList m_names;
    QList<Reservation> m_reservations;
    QHash<QString, QString> m_asides;
};
