/*
 * Reads a phone folder's entries over MTP by asking for its handles and describing, with
 * GetObjectInfo, only those the shared MTPFolderReadings does not already hold, then checks a
 * chosen entry against the phone's own description before anything acts on it. look() is the core
 * loop: unknownAmong() hands it a ticket, it describes the unknown handles, and update() either
 * keeps the result and calls the answer under the readings' lock or refuses it, in which case the
 * look is taken again. contents() and entryNamed() do their work inside that answer.
 * m_lastDescribed and m_lastUndescribed carry the last pass's descriptions and its first failure,
 * for confirmed() and contents(). Every rename, move and deletion forgets the handle, so later
 * looks describe it anew.
 */
#include "MTPFolderReader.h"

#include "Bridge/VelmoraError.h"
#include "Services/Android/MTPHandleCache.h"
#include "Services/Android/PhoneFolderNames.h"

#include <OstraMTP/MTPClient.h>
#include <OstraMTP/MTPResponseCode.h>
#include <OstraMTP/MTPTransportError.h>

#include <algorithm>
#include <iterator>

namespace {

// A look whose reading changed under it (a rename of ours on the same phone) is taken again; the last
// try describes every handle itself.
constexpr int lookAttempts = 3;
// Each look after an entry the phone described otherwise holds that entry as described: a name is looked
// for again only while the phone changes its objects between the looks.
constexpr int confirmAttempts = 8;

// A confirmation that never succeeds: the phone changes the folder faster than it can be looked at.
VelmoraError changedOnEveryLook()
{
    return VelmoraError::fileIOError(QStringLiteral("The phone changed the folder's objects on every look"));
}

} // namespace

std::uint32_t MTPFolderReader::folderOf(const MTPObjectInfo& info)
{
    // Turning 0 into the root handle lets confirmed() compare the result directly with the folder
    // handle a caller looked at.
    return info.parentObject == 0 ? MTPHandleCache::rootHandle : info.parentObject;
}

bool MTPFolderReader::goneAnswer(const std::exception& error)
{
    // Only a transport error that carries a response code can be a gone answer; any other
    // exception, or a transport error with no code, gives false.
    const auto* refusal = dynamic_cast<const MTPTransportError*>(&error);
    const std::optional<std::uint16_t> code = refusal ? refusal->responseCode() : std::nullopt;
    return code
        && (*code == rawValue(MTPResponseCode::invalidObjectHandle)
            || *code == rawValue(MTPResponseCode::invalidParentObject));
}

MTPFolderReader::MTPFolderReader(MTPClient& client, MTPFolderReadings& readings, QString deviceID)
    : m_client(client)
    , m_readings(readings)
    , m_deviceID(std::move(deviceID))
    , m_attachment(QString::fromStdString(client.transport()->attachment()))
{
}

MTPFolderReadings::Entry MTPFolderReader::readingEntry(const MTPObjectInfo& info)
{
    return { QString::fromStdString(info.filename), info.isDirectory(), {} };
}

void MTPFolderReader::look(std::uint32_t storageID, std::uint32_t folder, const Answer& answer)
{
    // Passes 0 to 2 rely on the kept reading. From pass 3 every handle is described under a
    // default Ticket, whose kept is false, so update() always succeeds then: the loop makes at
    // most four passes.
    for (int attempt = 0;; ++attempt) {
        // The handles are asked for again on each pass, so a retry sees objects added or removed
        // in the meantime.
        const std::vector<std::uint32_t> handles = m_client.getObjectHandles(storageID, folder);
        MTPFolderReadings::Ticket ticket;
        std::vector<std::uint32_t> unknown;
        if (attempt < lookAttempts)
            unknown = m_readings.unknownAmong(m_deviceID, m_attachment, storageID, folder, handles, ticket);
        else
            unknown = handles; // a ticket that keeps nothing
        // These are reset on each pass, so after look() returns they hold only the pass that
        // update() accepted.
        m_lastDescribed.clear();
        m_lastUndescribed = nullptr;
        std::vector<std::pair<std::uint32_t, MTPFolderReadings::Entry>> described;
        described.reserve(unknown.size());
        for (const std::uint32_t handle : unknown) {
            try {
                MTPObjectInfo info = m_client.getObjectInfo(handle);
                described.emplace_back(handle, readingEntry(info));
                m_lastDescribed.emplace(handle, std::move(info));
            } catch (const std::exception& error) {
                // An error for which MTPTransportError::leftUnanswered() holds ends the whole look
                // instead of skipping one handle.
                if (MTPTransportError::leftUnanswered(error))
                    throw;
                if (goneAnswer(error))
                    continue; // removed since the phone gave its handle: not in the folder any more
                // The handle is left out of described, so the reading never holds it and the next
                // look asks for it again; only the first such failure is kept.
                if (!m_lastUndescribed)
                    m_lastUndescribed = std::current_exception();
            }
        }
        // update() returns false when the generation moved since the ticket, for example after a
        // forget() or an eviction; the loop then looks again.
        if (m_readings.update(m_deviceID, m_attachment, storageID, folder, ticket, handles,
                std::move(described), false,
                [&](const MTPFolderReadings::Reading& reading) { answer(reading, handles); }))
            return;
    }
}

MTPFolderReader::Contents MTPFolderReader::contents(std::uint32_t storageID, std::uint32_t folder)
{
    Contents contents;
    look(storageID, folder,
        [&](const MTPFolderReadings::Reading& reading, const std::vector<std::uint32_t>& handles) {
            // Handles walked in the phone's order; those that no entry describes (gone, or failed
            // to describe) are left out, so entries may be fewer than handles.
            contents.entries.reserve(handles.size());
            for (const std::uint32_t handle : handles) {
                if (const MTPFolderReadings::Entry* entry = reading.entry(handle))
                    contents.entries.push_back({ handle, entry->name, entry->isDirectory });
            }
        });
    // Only the first failure of the accepted pass is reported; the others are dropped.
    contents.undescribed = m_lastUndescribed;
    return contents;
}

std::uint32_t MTPFolderReader::chosenHolder(const MTPFolderReadings::Reading& reading,
    std::vector<std::uint32_t> holders, const QString& name, const std::vector<std::uint32_t>& order)
{
    // holders come from the reading's holdersOf(), so each has an entry and the dereference finds
    // one.
    const auto sameSpelling = [&](std::uint32_t handle) { return reading.entry(handle)->name == name; };
    // When some holder has the exact spelling, only those stay. For example, holders "DCIM" and
    // "dcim" asked as "DCIM" keep only "DCIM"; asked as "Dcim", both stay.
    if (std::any_of(holders.begin(), holders.end(), sameSpelling))
        std::erase_if(holders, [&](std::uint32_t handle) { return !sameSpelling(handle); });
    // Of several remaining holders, the earliest in the phone's handle order wins; if none appears
    // in order, the first holder is taken.
    if (holders.size() > 1) {
        const auto first = std::find_if(order.begin(), order.end(), [&](std::uint32_t handle) {
            return std::find(holders.begin(), holders.end(), handle) != holders.end();
        });
        if (first != order.end())
            return *first;
    }
    // holders is never empty here: entryNamed() returns early when there are none and otherwise
    // passes a non-empty list.
    return holders.front();
}

std::optional<MTPFolderReader::Entry> MTPFolderReader::entryNamed(
    std::uint32_t storageID, std::uint32_t folder, const QString& name)
{
    std::optional<Entry> found;
    look(storageID, folder,
        [&](const MTPFolderReadings::Reading& reading, const std::vector<std::uint32_t>& handles) {
            const std::vector<std::uint32_t> holders = reading.holdersOf(name);
            if (holders.empty())
                return;
            // Names of one key may be one name or two (PhoneFolderNames): one that holds it on every
            // storage comes before one that only some storages take for it.
            std::vector<std::uint32_t> certainHolders;
            // isSameName() separates holders that surely hold the name from those only some
            // storages take for it; when none are sure, all holders compete and the result is
            // marked not certain.
            std::copy_if(holders.begin(), holders.end(), std::back_inserter(certainHolders),
                [&](std::uint32_t handle) {
                    return PhoneFolderNames::isSameName(reading.entry(handle)->name, name);
                });
            const bool certain = !certainHolders.empty();
            const std::uint32_t chosen
                = chosenHolder(reading, certain ? certainHolders : holders, name, handles);
            const MTPFolderReadings::Entry* entry = reading.entry(chosen);
            found = Entry { chosen, entry->name, entry->isDirectory, certain };
        });
    // Stays empty when no entry of the reading holds the name.
    return found;
}

std::optional<MTPObjectInfo> MTPFolderReader::describedByLastLook(std::uint32_t handle) const
{
    const auto found = m_lastDescribed.find(handle);
    return found == m_lastDescribed.end() ? std::nullopt : std::optional(found->second);
}

std::optional<MTPObjectInfo> MTPFolderReader::confirmed(
    std::uint32_t storageID, std::uint32_t folder, const Entry& entry, Description description)
{
    std::optional<MTPObjectInfo> info;
    // With ofLastLook, the cached description is used only when the last look described this
    // handle itself; otherwise the phone is asked.
    if (description == Description::ofLastLook)
        info = describedByLastLook(entry.handle);
    if (!info) {
        try {
            info = m_client.getObjectInfo(entry.handle);
        } catch (const std::exception& error) {
            // Any error other than the phone saying the handle is gone propagates; a gone handle
            // is forgotten from every reading, and none is returned.
            if (!goneAnswer(error))
                throw;
            forget(entry.handle);
            return std::nullopt;
        }
    }
    // Storage, folder, exact name and kind must all match. If, say, the phone's own app renamed
    // "a.jpg" to "b.jpg" under the same handle, the filename differs, so correct() files it as
    // "b.jpg" and none is returned.
    if (info->storageID == storageID && folderOf(*info) == folder
        && QString::fromStdString(info->filename) == entry.name && info->isDirectory() == entry.isDirectory)
        return info;
    correct(entry.handle, *info);
    return std::nullopt;
}

std::optional<MTPFolderReader::Confirmed> MTPFolderReader::confirmedEntryNamed(std::uint32_t storageID,
    std::uint32_t folder, const QString& name, std::optional<Entry> found, Description description)
{
    // The first pass confirms the caller's `found` as its `description` says. Each later pass, or
    // a first pass without `found`, looks again and uses that look's own description. Eight failed
    // confirmations throw.
    for (int attempt = 0; attempt < confirmAttempts; ++attempt) {
        if (attempt > 0 || !found) {
            found = entryNamed(storageID, folder, name);
            description = Description::ofLastLook;
        }
        // No entry holds the name: none, rather than an error.
        if (!found)
            return std::nullopt;
        if (std::optional<MTPObjectInfo> info = confirmed(storageID, folder, *found, description))
            return Confirmed { *found, std::move(*info) };
    }
    throw changedOnEveryLook();
}

std::optional<MTPFolderReader::Entry> MTPFolderReader::confirmedChoice(
    std::uint32_t storageID, std::uint32_t folder, const Choice& choose, std::optional<Contents>& contents)
{
    for (int attempt = 0; attempt < confirmAttempts; ++attempt) {
        // `contents` is written through the reference, so the caller ends with the folder as the
        // last pass saw it.
        if (attempt > 0 || !contents)
            contents = this->contents(storageID, folder);
        const std::optional<Entry> chosen = choose(*contents);
        // A choice of none is returned at once, without asking the phone.
        if (!chosen || confirmed(storageID, folder, *chosen))
            return chosen;
    }
    throw changedOnEveryLook();
}

void MTPFolderReader::correct(std::uint32_t handle, const MTPObjectInfo& info)
{
    // Also dropped from m_lastDescribed, so a later confirmed() with ofLastLook asks the phone
    // instead of reusing the stale description.
    m_readings.correct(m_deviceID, m_attachment, handle, info.storageID, folderOf(info), readingEntry(info));
    m_lastDescribed.erase(handle);
}

void MTPFolderReader::forget(std::uint32_t handle)
{
    // MTPFolderReadings::forget() bumps the phone's generation, so every look already past its
    // ticket fails update() and looks again.
    m_readings.forget(m_deviceID, handle);
    m_lastDescribed.erase(handle);
}

void MTPFolderReader::change(std::uint32_t handle, const std::function<void()>& command)
{
    // Before, so that looks begun earlier keep nothing of it; after (also on a failure), so that looks
    // begun meanwhile keep nothing either.
    forget(handle);
    try {
        command();
    } catch (...) {
        forget(handle);
        throw;
    }
    forget(handle);
}

void MTPFolderReader::rename(std::uint32_t handle, const std::string& newName)
{
    change(handle, [&] { m_client.renameObject(handle, newName); });
}

void MTPFolderReader::move(std::uint32_t handle, std::uint32_t storageID, std::uint32_t folder)
{
    change(handle, [&] { m_client.moveObject(handle, storageID, folder); });
}

void MTPFolderReader::remove(std::uint32_t handle)
{
    // Forgotten before the delete, so a look begun earlier does not keep the handle.
    forget(handle);
    m_client.deleteObject(handle);
}

MTPFolderReadings::Ticket MTPFolderReader::beginWholeReading() const
{
    // Taken before the listing asks for handles, so a forget() or eviction between then and
    // keepWholeReading() makes update() keep nothing.
    return m_readings.ticketFor(m_deviceID, m_attachment);
}

void MTPFolderReader::keepWholeReading(const MTPFolderReadings::Ticket& ticket, std::uint32_t storageID,
    std::uint32_t folder, const std::vector<std::uint32_t>& handles,
    std::vector<std::pair<std::uint32_t, MTPFolderReadings::Entry>> entries)
{
    // Without kept readings there is nothing to store, so update() is not called.
    if (!ticket.kept)
        return;
    // With `whole`, the folder's reading is replaced by `entries`. A false return, when the
    // generation moved, is ignored: the listing's result is simply not kept.
    m_readings.update(m_deviceID, m_attachment, storageID, folder, ticket, handles, std::move(entries), true,
        [](const MTPFolderReadings::Reading&) {});
}
