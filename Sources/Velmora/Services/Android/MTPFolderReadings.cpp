/*
 * Keeps, per phone and per storage and folder, each handle's name and kind, with a name-key index
 * built only once a name is first looked up. Each Phone has a generation that grows when its
 * attachment changes, when a handle is forgotten or when one of its readings is evicted. A look's
 * Ticket records that generation, and update() keeps nothing once it has moved. m_entries counts
 * entries over all readings and every call that adds or drops entries adjusts it, so
 * evictBeyondBudget() can drop the least recently used readings until the count is within
 * entryBudget. Every public call takes m_mutex; keptFor() relies on the caller holding it.
 */
#include "MTPFolderReadings.h"

#include "Services/Android/PhoneFolderNames.h"

#include <algorithm>
#include <unordered_set>

const MTPFolderReadings::Entry* MTPFolderReadings::Reading::entry(std::uint32_t handle) const
{
    const auto found = m_entries.find(handle);
    return found == m_entries.end() ? nullptr : &found->second;
}

void MTPFolderReadings::Reading::index() const
{
    // Built once per reading. After this, put() and erase() keep m_byKey in step, and each entry
    // stores its key so erase() can remove exactly that pair.
    if (m_indexed)
        return;
    m_byKey.reserve(qsizetype(m_entries.size()));
    for (auto& [handle, entry] : m_entries) {
        entry.key = PhoneFolderNames::key(entry.name);
        m_byKey.insert(entry.key, handle);
    }
    m_indexed = true;
}

std::vector<std::uint32_t> MTPFolderReadings::Reading::holdersOf(const QString& name) const
{
    index();
    std::vector<std::uint32_t> holders;
    const QString key = PhoneFolderNames::key(name);
    // Walks only the handles filed under this key, stopping at the first item of another key.
    for (auto found = m_byKey.constFind(key); found != m_byKey.cend() && found.key() == key; ++found)
        holders.push_back(found.value());
    // A storage that tells case apart may hold two spellings of one key; the asked one comes first.
    std::stable_partition(holders.begin(), holders.end(),
        [&](std::uint32_t handle) { return m_entries.at(handle).name == name; });
    return holders;
}

void MTPFolderReadings::Reading::put(std::uint32_t handle, Entry entry)
{
    // Erasing first removes any earlier copy of the handle and its old key from m_byKey, so a
    // renamed entry is not found under its former name.
    erase(handle);
    // Before indexing, key stays empty; index() fills every key when a name is first asked for.
    if (m_indexed) {
        entry.key = PhoneFolderNames::key(entry.name);
        m_byKey.insert(entry.key, handle);
    }
    m_entries.emplace(handle, std::move(entry));
}

void MTPFolderReadings::Reading::erase(std::uint32_t handle)
{
    const auto found = m_entries.find(handle);
    if (found == m_entries.end())
        return;
    if (m_indexed)
        m_byKey.remove(found->second.key, handle);
    m_entries.erase(found);
}

void MTPFolderReadings::sessionOpened(const QString& deviceID, const QString& attachment)
{
    std::lock_guard lock(m_mutex);
    Phone& phone = m_phones[deviceID];
    // The same non-empty attachment keeps everything. An empty or different one drops every
    // reading and bumps the generation, so looks in flight over the old attachment keep nothing.
    if (phone.attachment == attachment && !attachment.isEmpty())
        return;
    // m_entries is reduced by each dropped reading's size to stay equal to the total kept.
    for (const auto& [key, reading] : phone.readings)
        m_entries -= reading.size();
    phone.readings.clear();
    phone.attachment = attachment;
    ++phone.generation;
}

void MTPFolderReadings::removeDevice(const QString& deviceID)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_phones.find(deviceID);
    if (found == m_phones.end())
        return;
    for (const auto& [key, reading] : found->second.readings)
        m_entries -= reading.size();
    m_phones.erase(found);
}

void MTPFolderReadings::forget(const QString& deviceID, std::uint32_t handle)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_phones.find(deviceID);
    if (found == m_phones.end())
        return;
    // Bumped even when no reading holds the handle, so every look begun before this call looks
    // again.
    ++found->second.generation;
    for (auto& [key, reading] : found->second.readings) {
        const std::size_t before = reading.size();
        reading.erase(handle);
        m_entries -= before - reading.size();
    }
}

void MTPFolderReadings::correct(const QString& deviceID, const QString& attachment, std::uint32_t handle,
    std::uint32_t storageID, std::uint32_t folder, Entry entry)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_phones.find(deviceID);
    // Only readings of the current, known attachment are corrected; on any other attachment the
    // call does nothing.
    if (found == m_phones.end() || attachment.isEmpty() || found->second.attachment != attachment)
        return;
    Phone& phone = found->second;
    for (auto& [key, reading] : phone.readings) {
        const std::size_t before = reading.size();
        reading.erase(handle);
        m_entries -= before - reading.size();
    }
    // The object lands only in the reading of the folder that now holds it, if that folder has
    // one; otherwise it is simply dropped from all readings.
    const auto holding = phone.readings.find({ storageID, folder });
    if (holding == phone.readings.end())
        return;
    holding->second.put(handle, std::move(entry));
    // The loop above removed the handle from every reading, so the put() adds exactly one entry.
    ++m_entries;
    // The reading just written is spared from eviction.
    evictBeyondBudget(&holding->second);
}

const MTPFolderReadings::Phone* MTPFolderReadings::keptFor(
    const QString& deviceID, const QString& attachment) const
{
    const auto found = m_phones.find(deviceID);
    if (found == m_phones.end() || attachment.isEmpty() || found->second.attachment != attachment)
        return nullptr;
    return &found->second;
}

MTPFolderReadings::Ticket MTPFolderReadings::ticketFor(
    const QString& deviceID, const QString& attachment) const
{
    std::lock_guard lock(m_mutex);
    const Phone* phone = keptFor(deviceID, attachment);
    // kept is false, and generation 0, when the phone is unknown or its attachment is empty or
    // different.
    return Ticket { phone ? phone->generation : 0, phone != nullptr };
}

std::vector<std::uint32_t> MTPFolderReadings::unknownAmong(const QString& deviceID, const QString& attachment,
    std::uint32_t storageID, std::uint32_t folder, const std::vector<std::uint32_t>& handles,
    Ticket& ticket) const
{
    std::lock_guard lock(m_mutex);
    const Phone* phone = keptFor(deviceID, attachment);
    ticket = Ticket { phone ? phone->generation : 0, phone != nullptr };
    const Reading* reading = nullptr;
    if (phone) {
        const auto found = phone->readings.find({ storageID, folder });
        reading = found == phone->readings.end() ? nullptr : &found->second;
    }
    // Without a reading of this folder, every handle is unknown and must be described.
    if (!reading)
        return handles;
    std::vector<std::uint32_t> unknown;
    for (const std::uint32_t handle : handles) {
        if (!reading->entry(handle))
            unknown.push_back(handle);
    }
    return unknown;
}

bool MTPFolderReadings::update(const QString& deviceID, const QString& attachment, std::uint32_t storageID,
    std::uint32_t folder, const Ticket& ticket, const std::vector<std::uint32_t>& handles,
    std::vector<std::pair<std::uint32_t, Entry>> described, bool whole,
    const std::function<void(const Reading&)>& answer)
{
    std::lock_guard lock(m_mutex);
    // Readings not kept: the look's descriptions go into a throwaway reading for the answer, and
    // nothing is stored.
    if (!ticket.kept) {
        Reading alone;
        for (auto& [handle, entry] : described)
            alone.put(handle, std::move(entry));
        answer(alone);
        return true;
    }
    const auto found = m_phones.find(deviceID);
    if (found == m_phones.end() || attachment.isEmpty() || found->second.attachment != attachment
        || found->second.generation != ticket.generation)
        return false; // a rename of ours, or another attachment, since the look began
    // The first look at a folder creates its empty reading here.
    Reading& reading = found->second.readings[{ storageID, folder }];
    const std::size_t before = reading.size();
    if (whole) {
        reading = Reading();
        reading.m_entries.reserve(described.size());
    } else {
        // A reading that holds more objects than it knows among the folder's handles holds some that are
        // gone. (The number of handles alone cannot tell: one may be gone beside a new object that the
        // phone did not describe.)
        const auto known = std::count_if(handles.begin(), handles.end(),
            [&](std::uint32_t handle) { return reading.m_entries.count(handle) != 0; });
        if (reading.size() != std::size_t(known)) {
            const std::unordered_set<std::uint32_t> present(handles.begin(), handles.end());
            std::vector<std::uint32_t> gone;
            for (const auto& [handle, entry] : reading.m_entries) {
                if (!present.count(handle))
                    gone.push_back(handle);
            }
            for (const std::uint32_t handle : gone)
                reading.erase(handle);
        }
    }
    for (auto& [handle, entry] : described)
        reading.put(handle, std::move(entry));
    // A fresh use stamp marks this reading as the most recently used for eviction.
    reading.m_lastUse = ++m_uses;
    // The total is adjusted by how much this reading grew or shrank, since the whole case and the
    // non-whole case both change its size.
    m_entries = m_entries - before + reading.size();
    // The answer runs before eviction, and this reading is passed as the one to spare, so it is
    // never evicted under the caller.
    answer(reading);
    evictBeyondBudget(&reading);
    return true;
}

void MTPFolderReadings::evictBeyondBudget(const Reading* keep)
{
    // Each pass scans every reading of every phone for the smallest use stamp, skipping `keep`,
    // and evicts it; ties go to the first one found.
    while (m_entries > entryBudget) {
        Phone* oldestPhone = nullptr;
        std::map<FolderKey, Reading>::iterator oldest;
        for (auto& [deviceID, phone] : m_phones) {
            for (auto reading = phone.readings.begin(); reading != phone.readings.end(); ++reading) {
                if (&reading->second == keep)
                    continue;
                if (!oldestPhone || reading->second.m_lastUse < oldest->second.m_lastUse) {
                    oldestPhone = &phone;
                    oldest = reading;
                }
            }
        }
        if (!oldestPhone)
            return; // the one kept is larger than the budget on its own
        m_entries -= oldest->second.size();
        oldestPhone->readings.erase(oldest);
        // A look begun before, which took the reading's entries as known, takes its look again.
        ++oldestPhone->generation;
    }
}

std::size_t MTPFolderReadings::entryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}
