#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// What the folders of each phone held when they were last read over MTP: the name and kind of every
// object of a folder, by handle. Over MTP a folder's names come one object at a time (a GetObjectInfo
// each: 10,000 commands for a camera folder), while its handles come in one command. With a reading at
// hand, a look at a folder asks only for its handles and describes the handles it has not seen
// (MTPFolderReader): the objects the phone's own apps made since, which the phone gives new handles.
//
// A handle names one object only on the phone's attachment that gave it: a phone plugged in again
// hands out its handles afresh. Readings are kept per phone (its udid) for the attachment of its last
// session only (sessionOpened), and none at all while the attachment is unknown. The names of objects
// that the application itself renames keep their handle, so every rename (and deletion) of ours first
// forgets the handle (forget), and the next look describes it again. A handle that no longer comes with
// a folder's handles is gone from it.
//
// Readings are bounded in size; the least recently used ones go first. Every call takes the lock for
// that call only.
class MTPFolderReadings {
public:
    struct Entry {
        QString name;
        bool isDirectory = false;
        QString key; // PhoneFolderNames::key(name), once the reading is asked for a name
    };

    // One folder's reading, current for the handles a look was given.
    class Reading {
    public:
        const Entry* entry(std::uint32_t handle) const;
        // The described handles that hold name: of its very spelling, else of another letter case
        // (PhoneFolderNames), in no particular order.
        std::vector<std::uint32_t> holdersOf(const QString& name) const;
        std::size_t size() const { return m_entries.size(); }

    private:
        friend class MTPFolderReadings;
        void put(std::uint32_t handle, Entry entry);
        void erase(std::uint32_t handle);
        // The names' keys are made when a name is first asked for: a listing that is only shown costs
        // none.
        void index() const;

        mutable std::unordered_map<std::uint32_t, Entry> m_entries;
        mutable QMultiHash<QString, std::uint32_t> m_byKey;
        mutable bool m_indexed = false;
        std::uint64_t m_lastUse = 0;
    };

    // Where a look stands between asking for a folder's handles and describing the new ones.
    struct Ticket {
        std::uint64_t generation = 0;
        bool kept = false; // readings are kept for the session's attachment
    };

    // Entries of a reading kept at most, over all phones.
    static constexpr std::size_t entryBudget = 200000;

    // A session was opened on the phone over `attachment`: readings of another one are dropped, and none
    // are kept while it is empty (unknown).
    void sessionOpened(const QString& deviceID, const QString& attachment);
    // The phone has left the device list.
    void removeDevice(const QString& deviceID);
    // The object's name or place is changed by the application (renamed, moved, deleted): it goes from
    // every reading of the phone, and looks begun before do not keep what they read.
    void forget(const QString& deviceID, std::uint32_t handle);
    // The phone described the object otherwise than a reading held it: its own apps renamed or moved it
    // keeping its handle, or it gave a removed object's handle number to another one. The object goes
    // from every reading of the phone's attachment, and the reading of the folder that holds it now, if
    // there is one, holds it as the phone described it.
    void correct(const QString& deviceID, const QString& attachment, std::uint32_t handle,
        std::uint32_t storageID, std::uint32_t folder, Entry entry);

    // A ticket for a look that describes every handle of a folder itself (a listing).
    Ticket ticketFor(const QString& deviceID, const QString& attachment) const;
    // The handles among `handles` that the folder's reading does not describe (all of them when there is
    // no reading), and the ticket for update().
    std::vector<std::uint32_t> unknownAmong(const QString& deviceID, const QString& attachment,
        std::uint32_t storageID, std::uint32_t folder, const std::vector<std::uint32_t>& handles,
        Ticket& ticket) const;
    // Makes the folder's reading that of `handles`: those gone are dropped, `described` (the unknown
    // ones the phone described) added, and answer() called with it under the lock. With `whole`, the
    // reading is made of `described` alone (a listing that described every handle). Returns false, and
    // keeps nothing, when the phone's readings changed since the ticket (an object of ours renamed
    // meanwhile): the look is to be taken again. With a ticket of no kept readings, nothing is kept and
    // answer() is given a reading of `described` alone.
    bool update(const QString& deviceID, const QString& attachment, std::uint32_t storageID,
        std::uint32_t folder, const Ticket& ticket, const std::vector<std::uint32_t>& handles,
        std::vector<std::pair<std::uint32_t, Entry>> described, bool whole,
        const std::function<void(const Reading&)>& answer);

    // Entries kept, over all phones (for tests).
    std::size_t entryCount() const;

private:
    using FolderKey = std::pair<std::uint32_t, std::uint32_t>; // storage, folder
    struct Phone {
        QString attachment; // empty: readings are not kept
        std::uint64_t generation = 0;
        std::map<FolderKey, Reading> readings;
    };

    // Expects m_mutex held.
    const Phone* keptFor(const QString& deviceID, const QString& attachment) const;
    void evictBeyondBudget(const Reading* keep);

    mutable std::mutex m_mutex;
    std::map<QString, Phone> m_phones;
    std::size_t m_entries = 0;
    std::uint64_t m_uses = 0;
};
