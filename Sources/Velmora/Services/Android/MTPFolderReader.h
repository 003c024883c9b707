#pragma once

#include "Services/Android/MTPFolderReadings.h"

#include <OstraMTP/MTPObjectInfo.h>

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class MTPClient;

// What the phone's folders hold, read over one MTP session at a cost bounded by what changed: a look at
// a folder asks for its handles (one GetObjectHandles) and describes (GetObjectInfo) only the handles
// that the phone's reading kept from earlier looks and listings does not describe (MTPFolderReadings):
// a folder read once is never read whole again on the same attachment, while an object that the
// phone's own apps made since, which comes with a new handle, is always seen. Names are compared as the
// phone's storage compares them (PhoneFolderNames).
//
// Renames and deletions of the session's objects go through here, so that no reading keeps a name that
// the object no longer has. The phone's own apps change objects too, keeping their handles, so a reading
// only spares describing what did not change: whatever is done to an object a look gave (replaced,
// renamed, moved, deleted, or a name refused because of it) is first confirmed by the phone's own
// description of its handle (confirmed()).
class MTPFolderReader {
public:
    struct Entry {
        std::uint32_t handle = 0;
        QString name;
        bool isDirectory = false;
        // False: the entry only may hold the name asked for (PhoneFolderNames::Match::maybeSame).
        bool certain = true;
    };
    struct Contents {
        std::vector<Entry> entries; // in the phone's order, those the phone described
        std::exception_ptr undescribed; // why the first object that the phone did not describe was not
    };
    // An entry as a look gave it, and the phone's own description of its handle, which shows it so.
    struct Confirmed {
        Entry entry;
        MTPObjectInfo info;
    };
    // Where the description of an entry comes from: the look that gave the entry, when that look
    // described it itself, or the phone, asked anew (a look taken before a long step is no description
    // of the moment after it).
    enum class Description { ofLastLook, anew };

    MTPFolderReader(MTPClient& client, MTPFolderReadings& readings, QString deviceID);

    MTPClient& client() const { return m_client; }

    // The folder's entries as the phone holds them now. Throws the client's error when the folder's
    // handles cannot be read. An object that the phone says is not there when it is described (a camera's
    // pending file, gone between the folder's handles and its description) is gone from the folder, as in
    // a listing.
    Contents contents(std::uint32_t storageID, std::uint32_t folder);
    // The entry that holds `name` in the folder: of that very spelling, else one that differs from it in
    // the case of ASCII letters only; where none does, one that some storages take for it, marked not
    // certain; none when the phone describes no such entry (objects it cannot describe are passed over).
    // Throws the client's error when the folder's handles cannot be read.
    std::optional<Entry> entryNamed(std::uint32_t storageID, std::uint32_t folder, const QString& name);
    // The phone's own description of the handle of an entry that a look at the folder gave (one
    // GetObjectInfo, unless the last look described it itself), when it shows the entry as the look gave
    // it: its name and kind, in that folder of that storage. A reading is a picture of the past: the
    // phone's own apps may have renamed or moved the object since, keeping its handle (phones whose
    // handles come from their media database do), or the phone may have given a removed object's handle
    // number to a new one. Where the description shows anything else, the readings take it as the phone
    // gave it (correct()) and none is returned: the caller acts on nothing and looks again; so too where
    // the phone says that the handle is not there (goneAnswer()). Throws the client's other errors when
    // the phone does not describe the handle.
    std::optional<MTPObjectInfo> confirmed(std::uint32_t storageID, std::uint32_t folder, const Entry& entry,
        Description description = Description::ofLastLook);
    // The entry that holds `name` (entryNamed()), confirmed by the phone's own description (confirmed()):
    // where the phone describes it otherwise, the folder is looked at again. `found`: the entry an earlier
    // look gave, confirmed first (as `description` says), before any new look. Throws the client's errors,
    // and when the phone's objects of the name change on every look.
    std::optional<Confirmed> confirmedEntryNamed(std::uint32_t storageID, std::uint32_t folder,
        const QString& name, std::optional<Entry> found = std::nullopt,
        Description description = Description::ofLastLook);
    // The entry that choose() picks among the folder's entries, confirmed as confirmedEntryNamed()
    // confirms its entry: where the phone describes it otherwise, the folder is looked at again and
    // choose() asked again. `contents`: the folder's entries as the caller looked at them, if it did
    // (else the folder is looked at first); they are those of the last look on return. None when
    // choose() picks none.
    using Choice = std::function<std::optional<Entry>(const Contents&)>;
    std::optional<Entry> confirmedChoice(std::uint32_t storageID, std::uint32_t folder, const Choice& choose,
        std::optional<Contents>& contents);
    // The phone described the object otherwise than the readings hold it: they hold it as described.
    void correct(std::uint32_t handle, const MTPObjectInfo& info);
    // Renames, moves and deletes the object, which no reading then describes under its old name or in
    // its old folder (also when the command fails: its answer may have been lost after the phone acted).
    void rename(std::uint32_t handle, const std::string& newName);
    void move(std::uint32_t handle, std::uint32_t storageID, std::uint32_t folder);
    void remove(std::uint32_t handle);
    // The object is changed by other means: no reading describes it any more.
    void forget(std::uint32_t handle);

    // A listing that describes every handle of a folder itself keeps what it read as the folder's
    // reading: begun before it asks for the handles, kept once it has described them.
    MTPFolderReadings::Ticket beginWholeReading() const;
    void keepWholeReading(const MTPFolderReadings::Ticket& ticket, std::uint32_t storageID,
        std::uint32_t folder, const std::vector<std::uint32_t>& handles,
        std::vector<std::pair<std::uint32_t, MTPFolderReadings::Entry>> described);

    // What a reading keeps of an object the phone described.
    static MTPFolderReadings::Entry readingEntry(const MTPObjectInfo& info);
    // Whether the error is the phone's answer that the object asked about, or the folder whose objects
    // were asked for, is not there (Invalid Object Handle, Invalid Parent Object): removed since it was
    // seen, by the phone's own apps or its user.
    static bool goneAnswer(const std::exception& error);
    // The folder that holds an object as its description names it: objects at the top of a storage name
    // 0, the folder that the root handle stands for.
    static std::uint32_t folderOf(const MTPObjectInfo& info);

private:
    // The phone's description of an object that the last look described itself (new to the reading),
    // so that it need not be asked for again.
    std::optional<MTPObjectInfo> describedByLastLook(std::uint32_t handle) const;
    // Of the holders of `name` (MTPFolderReadings::Reading::holdersOf()), the one of its very spelling,
    // else the first in `order` (the phone's order of the folder's handles), else any.
    static std::uint32_t chosenHolder(const MTPFolderReadings::Reading& reading,
        std::vector<std::uint32_t> holders, const QString& name, const std::vector<std::uint32_t>& order);
    using Answer = std::function<void(const MTPFolderReadings::Reading&, const std::vector<std::uint32_t>&)>;
    // One look at the folder; answer() is given its reading and its handles in the phone's order.
    void look(std::uint32_t storageID, std::uint32_t folder, const Answer& answer);
    // Runs the command that renames or moves the object, which no reading then describes as it was.
    void change(std::uint32_t handle, const std::function<void()>& command);

    MTPClient& m_client;
    MTPFolderReadings& m_readings;
    const QString m_deviceID;
    const QString m_attachment;
    std::unordered_map<std::uint32_t, MTPObjectInfo> m_lastDescribed;
    std::exception_ptr m_lastUndescribed;
};
