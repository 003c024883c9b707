#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// A replace of a phone file by an MTP upload that has begun and not ended, written to a small file of its
// own in a private folder before the phone is touched: the new file under a hidden temporary name, the
// phone's file renamed aside under another, the new one given the name, the old one deleted. When the
// phone goes midway (a cable pulled, the application ended) the file says, the next time that phone is
// seen, which hidden names to look for and what name they belong to, so that the replace is finished or
// undone and the phone's file is found under its own name again.
//
// The file is locked (flock) for as long as its replace runs, and only then: a file that is not locked
// belongs to a replace that did not end. A record whose hidden copies the phone of its identifier does not
// show (another phone that reports the same serial number, a folder renamed meanwhile) stays, and notes
// when they were first missed; it goes once they have been missed for `expiry`. Nothing is flushed to the
// disk: the file outlives the application being killed, and only a power cut may lose it (the hidden files
// are then the only cost).
class MTPReplaceRecord {
public:
    struct Replace {
        QString deviceID; // the phone's udid
        quint32 storageID = 0;
        QString folder; // the folder's path below the storage's top level ("/DCIM")
        QString name; // the name the new file takes
        QString temporaryName; // the new file's hidden name until then
        QString asideName; // the phone's file's hidden name until it is deleted
        std::optional<QDateTime> missedSince; // when a look first found neither hidden copy
    };

    static constexpr const char* suffix = ".replace";
    static constexpr std::chrono::hours expiry { 24 * 7 * 4 };

    // A new locked file for the replace in folder (made, private, when missing). Throws VelmoraError
    // naming the folder and why when it cannot be written.
    static std::unique_ptr<MTPReplaceRecord> create(const QString& folder, const Replace& replace);
    // The records of the device's replaces in folder that no running replace holds, each locked and read.
    // Files that cannot be read as a record are passed over.
    static std::vector<std::unique_ptr<MTPReplaceRecord>> takeIdle(
        const QString& folder, const QString& deviceID);

    ~MTPReplaceRecord(); // unlocks; the file stays unless remove() was called

    MTPReplaceRecord(const MTPReplaceRecord&) = delete;
    MTPReplaceRecord& operator=(const MTPReplaceRecord&) = delete;

    const Replace& replace() const { return m_replace; }
    // The replace has ended: nothing of it is left to look for.
    void remove();
    // A look found neither hidden copy: the first such look is noted in the file, and true once
    // `expiry` has passed since then (never at the first look).
    bool missedLongEnough(const QDateTime& now);

private:
    MTPReplaceRecord(int descriptor, QString path, Replace replace);
    // The start of the names of a device's record files.
    static QString stemOf(const QString& deviceID);

    const int m_descriptor;
    const QString m_path;
    Replace m_replace;
};
