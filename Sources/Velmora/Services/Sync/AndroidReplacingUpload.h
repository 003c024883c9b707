#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Models/Files/FileItem.h"
#include "Services/Android/MTPWork.h"

#include <QString>
#include <functional>
#include <stop_token>

class DeviceFileService;
class SyncTemporaryRecord;
class SyncUploadSource;

// Puts a local file on an Android phone under a given name so that the name never holds a part of it:
// the file goes to the phone under a hidden temporary name (HiddenTemporaryName) in the target's folder, and
// only once it is there whole does it take the target's name. A file already at the target is first renamed
// aside under another hidden name and removed once the new one is in place (put back should the new one not
// take its name), since the file service renames only onto free names. A failed upload leaves at most
// a hidden file behind, which no sync scan takes for a file; it is removed when the phone lets it.
//
// A rename may be carried out by the phone while its answer is lost (a slow phone's time-out, a cable
// pulled): a failed step is judged by a listing of the folder, never taken for "nothing happened". The
// file aside is recorded with its name before it is moved, so that a run that could not look leaves the
// next run to give it its name back, or to delete it once the new one holds the name.
//
// The file service names an uploaded file after the local one, so the local file is given the
// temporary name first: as a hard link beside it (no copy), or, where the file system refuses that, as
// a copy in the private temporary folder (the record's, when given). Both are made from the open file, never
// from its name, so what goes is the file that was opened even when its name leads elsewhere meanwhile (the
// adb tool follows a link it is given).
class AndroidReplacingUpload {
public:
    // What the upload may do with a file that it finds under the target's name when it places the copy.
    enum class Target {
        // Move it aside and remove it once the copy holds the name.
        mayBeReplaced,
        // Nothing should be there: whatever is there was saved meanwhile by someone else and stays; the
        // copy's temporary file is removed and SyncDestinationChanged thrown.
        mustBeFree,
    };

    // privateRoot: the per-user private folder for copies; empty for the usual one. work: the work whose
    // calls on the phone the uploads are among (a sync run): its folders are confirmed once for all.
    AndroidReplacingUpload(
        DeviceFileService& service, DeviceInfo device, QString privateRoot, MTPWork work = {});

    // A request of stop ends a wait for the phone with OperationCancelled where nothing has been placed
    // yet: the copy's own upload, and the looks before the phone's file is moved aside. What moves the
    // phone's file and the copy into place, and what removes the copy again, is not stopped: it would
    // leave the user's file under a hidden name.
    void useStop(std::stop_token stop) { m_stop = std::move(stop); }

    // Sends source to the phone folder remoteFolder (which must exist; "/" stands for "/sdcard") under
    // remoteName. Throws the file service's errors, VelmoraError::fileIOError "Cannot replace the folder
    // <path> with a file" when a folder holds the name, and "Cannot prepare <path> for upload" when no
    // temporary name can be given to the local file. record, when given, notes each hidden file on the
    // phone before it is made and forgets it once it is gone (SyncTemporaryRecord); the local link or
    // copy bears the name it gave, so that the next run removes it should this one be killed.
    // beforeReplacing, when given, is called once the file is on the phone under its temporary name, just
    // before it takes remoteName; throwing keeps what has that name, and the temporary file is removed.
    // target: whether a file found under remoteName at that moment may be replaced.
    void run(const SyncUploadSource& source, const QString& remoteFolder, const QString& remoteName,
        SyncTemporaryRecord* record = nullptr, const std::function<void()>& beforeReplacing = {},
        Target target = Target::mayBeReplaced);

    // An item that the file service finds by its path alone.
    static FileItem itemAt(const QString& path, qint64 size = 0);

    // A file an earlier placing renamed aside from targetPath (in the same folder) and did not finish
    // with: deleted when a file holds that name, otherwise given the name back (true). Throws when it
    // can do neither (a folder holds the name, or the phone cannot be asked), so that it stays recorded.
    bool settleAside(const QString& asidePath, const QString& targetPath);

private:
    // How a placing stands after a step failed, as a listing of its folder shows it.
    enum class Placed { yes, no };
    // After a step of the placing failed, which may have been carried out all the same (its answer
    // lost): finishes the placing where the phone's file is aside and the copy whole under its temporary
    // name, and gives the file aside its name back where the copy could not take it. Throws when the
    // folder cannot be listed: the caller's failure then stands, and the record keeps what is aside.
    Placed settleAfterFailure(const QString& folder, const QString& remoteName, const QString& temporaryName,
        const QString& asideName, SyncTemporaryRecord* record);
    // Renames the uploaded temporary file to remoteName in folder, moving a file there aside first where
    // target lets it be replaced.
    void placeOver(const QString& temporaryPath, const QString& folder, const QString& remoteName,
        SyncTemporaryRecord* record, Target target);
    // True when the file is gone.
    bool removeQuietly(const QString& path);

    DeviceFileService& m_service;
    const DeviceInfo m_device;
    const QString m_privateRoot;
    const MTPWork m_work;
    std::stop_token m_stop;
};
