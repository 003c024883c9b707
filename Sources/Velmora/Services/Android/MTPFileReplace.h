#pragma once

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class MTPFolderReader;

// Replaces a file in one phone folder by a new one over MTP, in steps that each leave the phone's file
// under a name: the new file is sent under a hidden temporary name, the phone's file is renamed aside
// under another, the new one takes the name, the old one is deleted.
//
// A step may fail after the phone has carried it out (its answer lost to a slow phone's time-out, or a
// cable pulled): a failure is never taken for "nothing happened". The names the folder holds are looked
// at, and the replace finished or undone from what they show (settle()); a copy is deleted only while
// the name holds another one. When the phone cannot be asked, nothing more is done: the caller keeps its
// record of the replace, and settle() finishes it the next time the phone is seen. The folder is looked
// at, and every step taken, through the session's MTPFolderReader.
class MTPFileReplace {
public:
    struct Names {
        std::string name;
        std::string temporaryName;
        std::string asideName;
    };
    // Sends the new file as an object of the given name into the folder; gives its handle (0 when the
    // phone does not name it).
    using Send = std::function<std::uint32_t(const std::string& objectName)>;
    // The phone's file that the new one replaces, looked for once the new one is whole on the phone, right
    // before the old one goes aside: the handle of the file that holds the name as the phone describes it
    // then (the phone's own apps may have renamed the file looked at before, keeping its handle); none
    // when nothing holds it. Throws when what holds it is not to be replaced.
    using Replaced = std::function<std::optional<std::uint32_t>()>;

    // How a replace stands once the phone has been looked at.
    enum class Outcome {
        replaced, // the name holds the new file
        kept, // the name holds what it held before; nothing of the replace is left
        unsettled, // the phone could not be asked, or refused a step: hidden files may be left
    };

    MTPFileReplace(MTPFolderReader& reader, std::uint32_t storageID, std::uint32_t folder, Names names);

    // The folder that the names lead to from `top` (each the name of a folder in the one before, in any
    // letter case as the phone's storage finds names, the very spelling first); none when the phone
    // shows that one is missing. Throws when the phone cannot tell: an object it cannot describe may be
    // the one.
    static std::optional<std::uint32_t> folderAt(
        MTPFolderReader& reader, std::uint32_t storageID, std::uint32_t top, const QStringList& names);

    // Replaces the file that replaced() names in the folder by what send() sends; where it names none,
    // the new file takes the free name. Returns when the name holds the new file, also when a step's
    // answer was lost but the look shows the step done. Throws the step's failure otherwise, with the old
    // file under its name again wherever the phone could be asked; where replaced() fails, the new file
    // is deleted and its failure thrown. `settled` tells whether anything of the replace may be left for
    // a later settle().
    void run(const Replaced& replaced, const Send& send, bool& settled);

    // Finishes or undoes a replace from the names the folder holds: the old file aside and nothing under
    // the name, it gets its name back (or, when newFile is the whole new file's handle and mayFinish,
    // that one takes the name), and the hidden copies that are left go once the name holds a file.
    // Never throws.
    Outcome settle(std::optional<std::uint32_t> newFile, bool mayFinish = true);
    // Whether the last settle() left a hidden copy it could not delete or put in place, for a later one.
    bool leftCopies() const { return m_leftovers; }
    // Whether the last settle() found either hidden copy in the folder: a replace whose copies are not
    // there may be one of another folder or phone, and is not settled by it.
    bool foundCopies() const { return m_foundCopies; }

private:
    struct Found {
        std::optional<std::uint32_t> name;
        std::optional<std::uint32_t> temporary;
        std::optional<std::uint32_t> aside;
    };
    // The folder's objects of the three names; throws when the phone cannot tell.
    Found look();
    // Called while a step's failure is handled: settles the replace (settle()) as far as the phone can
    // be asked, and tells `settled` as run() does; true when the name holds the new file.
    bool settleBrokenOff(std::optional<std::uint32_t> uploaded, bool& settled);
    // One round of settle(): the steps the look calls for; throws when a step or the look fails.
    Outcome settleOnce(std::optional<std::uint32_t> newFile);
    // Deletes a hidden copy while the name holds a file; a failure leaves it for a later settle().
    void removeCopy(std::uint32_t handle, const std::string& name);

    MTPFolderReader& m_reader;
    const std::uint32_t m_storageID;
    const std::uint32_t m_folder;
    const Names m_names;
    bool m_leftovers = false;
    bool m_foundCopies = false;
    bool m_forwardFailed = false; // the new file's rename failed once: the old one gets its name back
};
