/*
 * Plays the phone's side of MTP for tests. Each attached MockMTPTransport hands every container
 * the client sends to containerSent, which may pause at an armed hold. receive then checks framing
 * under m_mutex and tracks the command and data phases. respond answers through handle, or through
 * an injected fault, by queuing containers back on the transport. Storages and an object table
 * keyed by handle model the device; test setters change them directly, and saveStorage and
 * loadStorage keep them on disk. unplug and plugInAgain cut transports off, and plugInAgain also
 * renumbers handles.
 */
#include "SimulatedMTPResponder.h"

#include "StorageNameFolding.h"

#include <OstraMTP/MTPPacketCodec.h>
#include <OstraMTP/MTPTransportError.h>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

constexpr std::uint16_t ok = rawValue(MTPResponseCode::ok);
// MTP's object-property response codes, outside the PTP range of the code table.
constexpr std::uint16_t invalidObjectPropValue = 0xA803;
constexpr std::uint16_t objectPropNotSupported = 0xA80A;
constexpr std::uint32_t batteryLevelProperty = 0x5001;

// Little-endian, least significant byte first: 0x1234 appends 0x34, then 0x12.
void appendUInt16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// Four bytes, from the lowest shift to the highest.
void appendUInt32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

// The low word comes first, then the high word, giving eight little-endian bytes.
void appendUInt64(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    appendUInt32(out, std::uint32_t(value));
    appendUInt32(out, std::uint32_t(value >> 32));
}

void appendBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// An MTP array is a 32-bit count followed by each element: {5, 7} becomes 02 00 00 00, 05 00 00
// 00, 07 00 00 00.
std::vector<std::uint8_t> uint32List(const std::vector<std::uint32_t>& values)
{
    std::vector<std::uint8_t> out;
    appendUInt32(out, std::uint32_t(values.size()));
    for (std::uint32_t value : values)
        appendUInt32(out, value);
    return out;
}

// Used only to build violation messages, for example 0x100c.
std::string hex(std::uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// The 32-bit parameters of a command container's payload.
std::vector<std::uint32_t> commandParameters(std::span<const std::uint8_t> payload)
{
    // Words are read little-endian at offsets 0, 4, 8 and so on. Trailing bytes short of a whole
    // word are dropped, so a 6-byte payload gives one parameter.
    std::vector<std::uint32_t> parameters;
    for (std::size_t offset = 0; offset + 4 <= payload.size(); offset += 4) {
        parameters.push_back(std::uint32_t(payload[offset]) | std::uint32_t(payload[offset + 1]) << 8
            | std::uint32_t(payload[offset + 2]) << 16 | std::uint32_t(payload[offset + 3]) << 24);
    }
    return parameters;
}

// These are the operations whose command is followed by a data container from the client; receive
// waits for that container before answering them.
bool hasDataOutPhase(std::uint16_t code)
{
    return code == rawValue(MTPOperationCode::sendObjectInfo)
        || code == rawValue(MTPOperationCode::sendObject)
        || code == rawValue(MTPOperationCode::setObjectPropValue)
        || code == rawValue(MTPOperationCode::setDevicePropValue);
}

} // namespace

// The observers capture this and would call into a destroyed responder, so they are cleared on
// every transport still alive; expired transports are skipped.
SimulatedMTPResponder::~SimulatedMTPResponder()
{
    for (const std::weak_ptr<MockMTPTransport>& weak : m_transports) {
        if (auto transport = weak.lock()) {
            transport->setSendObserver({});
            transport->setCancelObserver({});
        }
    }
}

// The observers capture a raw pointer to answer on and a weak pointer, which records the session
// holder without keeping the transport alive. The address is captured now; after plugInAgain
// raises m_address, this transport's containers are refused.
void SimulatedMTPResponder::attach(const std::shared_ptr<MockMTPTransport>& transport)
{
    MockMTPTransport* raw = transport.get();
    const std::weak_ptr<MockMTPTransport> weak = transport;
    const std::uint32_t address = m_address;
    transport->setAttachment(attachment());
    // The transport owns the observer, so it is alive whenever the observer runs.
    transport->setSendObserver([this, raw, weak, address](std::span<const std::uint8_t> container) {
        containerSent(*raw, weak, address, container);
    });
    transport->setCancelObserver([this, raw](std::uint32_t transactionID) {
        transactionCancelled(*raw, transactionID);
        // The cancel is answered by the Transaction Cancelled response that transactionCancelled
        // queues.
        return false;
    });
    std::lock_guard lock(m_mutex);
    m_transports.push_back(transport);
}

std::shared_ptr<MockMTPTransport> SimulatedMTPResponder::makeTransport()
{
    auto transport = std::make_shared<MockMTPTransport>();
    attach(transport);
    return transport;
}

std::uint32_t SimulatedMTPResponder::addStorage(const std::string& description, std::uint64_t maxCapacity,
    std::uint64_t freeSpaceInBytes, std::uint16_t storageType, const std::string& volumeIdentifier)
{
    std::lock_guard lock(m_mutex);
    // The storage count goes into the upper 16 bits and 0x0001 into the lower ones: the first
    // storage is 0x00010001, the second 0x00020001.
    const std::uint32_t id = (std::uint32_t(m_storages.size() + 1) << 16) | 0x0001;
    m_storages.push_back({ id, storageType, maxCapacity, freeSpaceInBytes, description, volumeIdentifier });
    return id;
}

// The caller holds m_mutex. Any handle the object carries is replaced by m_nextHandle, which then
// goes up by one.
std::uint32_t SimulatedMTPResponder::insert(Object object)
{
    object.handle = m_nextHandle++;
    const std::uint32_t handle = object.handle;
    m_objects.emplace(handle, std::move(object));
    return handle;
}

// Makes the object a SendObject created, dated now. When the name is held in another letter case
// (pending.opens), the older object takes the new content too. The two are then linked through
// sameFileAs both ways and stand for one file under two spellings. The older object's link is set
// after insert, once the new handle is known; std::map keeps the opened iterator valid across the
// insert.
void SimulatedMTPResponder::placeSent(const PendingSendObject& pending, std::vector<std::uint8_t> content)
{
    const auto now = std::chrono::system_clock::now();
    Object sent { 0, pending.storageID, pending.parent, pending.name, pending.format, content, now, now };
    const auto opened = pending.opens ? m_objects.find(*pending.opens) : m_objects.end();
    if (opened != m_objects.end()) {
        opened->second.content = std::move(content);
        opened->second.dateModified = now;
        sent.sameFileAs = opened->first;
    }
    const std::uint32_t handle = insert(std::move(sent));
    if (opened != m_objects.end())
        opened->second.sameFileAs = handle;
}

// Finds another object in the same folder whose name differs byte for byte but counts as the same
// under the current folding, skipping except. It returns the lowest such handle; exact folding
// never finds one. The caller holds m_mutex.
std::optional<std::uint32_t> SimulatedMTPResponder::otherSpellingHolder(
    std::uint32_t storageID, std::uint32_t parent, const std::string& name, std::uint32_t except) const
{
    if (m_folding == NameFolding::exact)
        return std::nullopt;
    for (const auto& [handle, object] : m_objects) {
        if (handle != except && object.storageID == storageID && object.parent == parent
            && object.name != name && StorageNameFolding::isSameName(object.name, name, m_folding))
            return handle;
    }
    return std::nullopt;
}

void SimulatedMTPResponder::setIgnoresCase(bool ignores)
{
    setNameFolding(ignores ? NameFolding::unicode : NameFolding::exact);
}

void SimulatedMTPResponder::setNameFolding(NameFolding folding)
{
    std::lock_guard lock(m_mutex);
    m_folding = folding;
}

// Folders are made without dates.
std::uint32_t SimulatedMTPResponder::addFolder(
    std::uint32_t storageID, std::uint32_t parent, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    return insert(
        { 0, storageID, parent, name, MTPObjectFormat::associationFolder, {}, std::nullopt, std::nullopt });
}

// Both the creation and the modification date take dateModified.
std::uint32_t SimulatedMTPResponder::addFile(std::uint32_t storageID, std::uint32_t parent,
    const std::string& name, std::vector<std::uint8_t> content,
    std::optional<std::chrono::system_clock::time_point> dateModified, MTPObjectFormat format)
{
    std::lock_guard lock(m_mutex);
    return insert({ 0, storageID, parent, name, format, std::move(content), dateModified, dateModified });
}

// map::at throws std::out_of_range for an unknown handle; the same holds for renameObject.
void SimulatedMTPResponder::changeFile(std::uint32_t handle, std::vector<std::uint8_t> content,
    std::optional<std::chrono::system_clock::time_point> dateModified)
{
    std::lock_guard lock(m_mutex);
    Object& object = m_objects.at(handle);
    object.content = std::move(content);
    object.dateModified = dateModified;
}

void SimulatedMTPResponder::renameObject(std::uint32_t handle, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    m_objects.at(handle).name = name;
}

// An unknown handle is ignored. Otherwise the object goes, together with everything below it and
// any linked same-file object.
void SimulatedMTPResponder::removeObject(std::uint32_t handle)
{
    std::lock_guard lock(m_mutex);
    if (m_objects.count(handle))
        removeTree(handle);
}

// Whatever holds handle is removed with its tree, and a file of undefined format takes its place.
// m_nextHandle is left unchanged, so a handle that is already used can be given out again this
// way.
void SimulatedMTPResponder::giveHandleToNewFile(std::uint32_t handle, std::uint32_t storageID,
    std::uint32_t parent, const std::string& name, std::vector<std::uint8_t> content,
    std::optional<std::chrono::system_clock::time_point> dateModified)
{
    std::lock_guard lock(m_mutex);
    if (m_objects.count(handle))
        removeTree(handle);
    m_objects.emplace(handle,
        Object { handle, storageID, parent, name, MTPObjectFormat::undefined, std::move(content),
            dateModified, dateModified });
}

void SimulatedMTPResponder::setBatteryLevel(std::optional<std::uint8_t> level)
{
    std::lock_guard lock(m_mutex);
    m_batteryLevel = level;
}

std::optional<SimulatedMTPResponder::Object> SimulatedMTPResponder::object(std::uint32_t handle) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_objects.find(handle);
    if (found == m_objects.end())
        return std::nullopt;
    return found->second;
}

std::optional<SimulatedMTPResponder::Storage> SimulatedMTPResponder::storage(std::uint32_t storageID) const
{
    std::lock_guard lock(m_mutex);
    for (const Storage& storage : m_storages) {
        if (storage.id == storageID)
            return storage;
    }
    return std::nullopt;
}

std::vector<std::uint32_t> SimulatedMTPResponder::children(
    std::uint32_t storageID, std::uint32_t parent) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> handles;
    for (const auto& [handle, object] : m_objects) {
        if (object.storageID == storageID && object.parent == parent)
            handles.push_back(handle);
    }
    return handles;
}

// Walks the path one component at a time from the top level and takes the first child whose name
// matches exactly. Empty components are skipped, so "/DCIM//a/" equals "DCIM/a", and an empty path
// returns rootHandle. No lock is held across the walk: children and object each lock m_mutex per
// call.
std::optional<std::uint32_t> SimulatedMTPResponder::find(
    std::uint32_t storageID, const std::string& path) const
{
    std::uint32_t current = rootHandle;
    std::istringstream components(path);
    std::string component;
    while (std::getline(components, component, '/')) {
        if (component.empty())
            continue;
        std::optional<std::uint32_t> match;
        for (std::uint32_t child : children(storageID, current)) {
            if (object(child)->name == component) {
                match = child;
                break;
            }
        }
        if (!match)
            return std::nullopt;
        current = *match;
    }
    return current;
}

bool SimulatedMTPResponder::isSessionOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionOpen;
}

std::vector<SimulatedMTPResponder::Command> SimulatedMTPResponder::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

std::vector<SimulatedMTPResponder::Command> SimulatedMTPResponder::refusedCommands() const
{
    std::lock_guard lock(m_mutex);
    return m_refusedCommands;
}

std::vector<std::string> SimulatedMTPResponder::violations() const
{
    std::lock_guard lock(m_mutex);
    return m_violations;
}

void SimulatedMTPResponder::setSessionAlreadyOpen(bool open)
{
    std::lock_guard lock(m_mutex);
    m_sessionOpen = open;
    m_sessionHolder.reset(); // an earlier user's, gone
}

void SimulatedMTPResponder::setWrongTransactionIDs(bool wrong)
{
    std::lock_guard lock(m_mutex);
    m_wrongTransactionIDs = wrong;
}

void SimulatedMTPResponder::setUnknownObjectDataLength(bool unknown)
{
    std::lock_guard lock(m_mutex);
    m_unknownObjectDataLength = unknown;
}

void SimulatedMTPResponder::injectFault(MTPOperationCode operation, Fault fault, std::uint16_t responseCode)
{
    injectFaultAfter(operation, 0, fault, responseCode);
}

// Arms one fault that fires after passed commands of the operation have gone through. While a
// fault is armed for the operation, a later call for it does nothing, because map::emplace does
// not replace an existing entry.
void SimulatedMTPResponder::injectFaultAfter(
    MTPOperationCode operation, std::size_t passed, Fault fault, std::uint16_t responseCode)
{
    std::lock_guard lock(m_mutex);
    m_faults.emplace(rawValue(operation), InjectedFault { fault, responseCode, passed });
}

// The caller holds m_mutex. Each command of the operation counts passed down. With passed 2, the
// first two commands go through and the third takes the fault, which is then removed, so later
// commands go through again.
SimulatedMTPResponder::TakenFault SimulatedMTPResponder::takeFault(std::uint16_t operation)
{
    const auto found = m_faults.find(operation);
    if (found == m_faults.end())
        return {};
    if (found->second.passed > 0) {
        --found->second.passed;
        return {};
    }
    const InjectedFault taken = found->second;
    m_faults.erase(found);
    return { true, taken.fault, taken.responseCode };
}

// This only sets the flag. From then on, containerSent throws notConnected for every container
// until plugInAgain.
void SimulatedMTPResponder::unplug()
{
    m_unplugged = true;
}

// Acts as a reconnection. The session and half-done transfers end, the handles are renumbered, and
// the address goes up, so transports attached before are cut off. The new attachment string is
// returned.
std::string SimulatedMTPResponder::plugInAgain()
{
    {
        std::lock_guard lock(m_mutex);
        m_sessionOpen = false;
        m_sessionHolder.reset();
        m_pendingDataPhase.reset();
        m_pendingSendObject.reset();
        // Each folder's children, by their old handles, take the same handles in the reverse order.
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> siblings;
        // Objects are grouped by storage and parent, with handles in ascending order because
        // m_objects is a sorted map.
        for (const auto& [handle, object] : m_objects)
            siblings[{ object.storageID, object.parent }].push_back(handle);
        std::map<std::uint32_t, std::uint32_t> renumbered;
        for (const auto& [folder, handles] : siblings) {
            // Example: children 5, 8 and 9 of one folder become 9, 8 and 5, so 5 and 9 swap and 8
            // stays. The set of handles in use is unchanged, so m_nextHandle still lies past all
            // of them.
            for (std::size_t index = 0; index < handles.size(); ++index)
                renumbered[handles[index]] = handles[handles.size() - 1 - index];
        }
        std::map<std::uint32_t, Object> objects;
        for (auto& [handle, object] : m_objects) {
            object.handle = renumbered.at(handle);
            // The top level is not an object and keeps rootHandle; every other parent and
            // same-file link is itself an object and is renumbered the same way.
            if (object.parent != rootHandle)
                object.parent = renumbered.at(object.parent);
            if (object.sameFileAs)
                object.sameFileAs = renumbered.at(*object.sameFileAs);
            objects.emplace(object.handle, std::move(object));
        }
        m_objects = std::move(objects);
        // Every transport attached before captured the old address, so its containers now fail as
        // not connected.
        ++m_address;
    }
    m_unplugged = false;
    return attachment();
}

namespace {

// Fields as the machine holds them: the file is read back on this machine only.
class StorageWriter {
public:
    explicit StorageWriter(std::ofstream& out)
        : m_out(out)
    {
    }
    // Writes each number in this machine's byte order and size. Text and bytes are a 64-bit length
    // followed by the bytes. A date is a presence byte followed by nanoseconds since the epoch, 0
    // when absent, so every record has the same fields.
    template <typename T> void number(T value)
    {
        m_out.write(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void text(const std::string& value)
    {
        number<std::uint64_t>(value.size());
        m_out.write(value.data(), std::streamsize(value.size()));
    }
    void bytes(const std::vector<std::uint8_t>& value)
    {
        number<std::uint64_t>(value.size());
        m_out.write(reinterpret_cast<const char*>(value.data()), std::streamsize(value.size()));
    }
    void date(const std::optional<std::chrono::system_clock::time_point>& value)
    {
        number<std::uint8_t>(value ? 1 : 0);
        number<std::int64_t>(value
                ? std::chrono::duration_cast<std::chrono::nanoseconds>(value->time_since_epoch()).count()
                : 0);
    }

private:
    std::ofstream& m_out;
};

// Reads back what StorageWriter wrote, in the same order. A short read leaves the stream failed,
// which good() reports, and leaves the number zero-initialised.
class StorageReader {
public:
    explicit StorageReader(std::ifstream& in)
        : m_in(in)
    {
    }
    template <typename T> T number()
    {
        T value {};
        m_in.read(reinterpret_cast<char*>(&value), sizeof value);
        return value;
    }
    std::string text()
    {
        // The length is read first and sizes the string, so a failed length read gives an empty
        // string.
        std::string value(number<std::uint64_t>(), '\0');
        m_in.read(value.data(), std::streamsize(value.size()));
        return value;
    }
    std::vector<std::uint8_t> bytes()
    {
        std::vector<std::uint8_t> value(number<std::uint64_t>());
        m_in.read(reinterpret_cast<char*>(value.data()), std::streamsize(value.size()));
        return value;
    }
    std::optional<std::chrono::system_clock::time_point> date()
    {
        // Both fields are always read, so an absent date still uses up its placeholder and the
        // next field lines up.
        const bool present = number<std::uint8_t>() != 0;
        const auto nanoseconds = number<std::int64_t>();
        if (!present)
            return std::nullopt;
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::nanoseconds(nanoseconds)));
    }
    bool good() const { return bool(m_in); }

private:
    std::ifstream& m_in;
};

} // namespace

// The layout is the storage count and each storage's fields, then the object count and each
// object's fields, with sameFileAs as a flag plus a handle, then m_nextHandle. Sessions, faults,
// pending transfers and logs are not saved. It returns false when opening the file or any write
// fails.
bool SimulatedMTPResponder::saveStorage(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    StorageWriter writer(out);
    writer.number<std::uint64_t>(m_storages.size());
    for (const Storage& storage : m_storages) {
        writer.number(storage.id);
        writer.number(storage.storageType);
        writer.number(storage.maxCapacity);
        writer.number(storage.freeSpaceInBytes);
        writer.text(storage.description);
        writer.text(storage.volumeIdentifier);
    }
    writer.number<std::uint64_t>(m_objects.size());
    for (const auto& [handle, object] : m_objects) {
        writer.number(object.handle);
        writer.number(object.storageID);
        writer.number(object.parent);
        writer.text(object.name);
        writer.number(static_cast<std::uint16_t>(object.format));
        writer.bytes(object.content);
        writer.date(object.dateCreated);
        writer.date(object.dateModified);
        writer.number<std::uint8_t>(object.sameFileAs ? 1 : 0);
        writer.number<std::uint32_t>(object.sameFileAs.value_or(0));
    }
    writer.number(m_nextHandle);
    out.flush();
    return bool(out);
}

// Everything is read into locals first and put in place under the lock only if every read
// succeeded, so a short or missing file returns false and leaves the responder as it was. The
// session and logs are left untouched.
bool SimulatedMTPResponder::loadStorage(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    StorageReader reader(in);
    std::vector<Storage> storages(reader.number<std::uint64_t>());
    for (Storage& storage : storages) {
        storage.id = reader.number<std::uint32_t>();
        storage.storageType = reader.number<std::uint16_t>();
        storage.maxCapacity = reader.number<std::uint64_t>();
        storage.freeSpaceInBytes = reader.number<std::uint64_t>();
        storage.description = reader.text();
        storage.volumeIdentifier = reader.text();
    }
    std::map<std::uint32_t, Object> objects;
    const auto count = reader.number<std::uint64_t>();
    // The loop also stops at the first failed read; the good() check after m_nextHandle then turns
    // that into false.
    for (std::uint64_t index = 0; index < count && reader.good(); ++index) {
        Object object;
        object.handle = reader.number<std::uint32_t>();
        object.storageID = reader.number<std::uint32_t>();
        object.parent = reader.number<std::uint32_t>();
        object.name = reader.text();
        object.format = static_cast<MTPObjectFormat>(reader.number<std::uint16_t>());
        object.content = reader.bytes();
        object.dateCreated = reader.date();
        object.dateModified = reader.date();
        const bool sameFile = reader.number<std::uint8_t>() != 0;
        const auto other = reader.number<std::uint32_t>();
        if (sameFile)
            object.sameFileAs = other;
        objects.emplace(object.handle, std::move(object));
    }
    const auto nextHandle = reader.number<std::uint32_t>();
    if (!reader.good())
        return false;
    std::lock_guard lock(m_mutex);
    m_storages = std::move(storages);
    m_objects = std::move(objects);
    m_nextHandle = nextHandle;
    return true;
}

// The current address is part of the string, so the string changes with each plugInAgain.
std::string SimulatedMTPResponder::attachment() const
{
    return "1." + std::to_string(m_address);
}

// Runs on the client's sending thread. A matching held command waits before or after its answer,
// outside m_mutex, so the test can act while the client is blocked at that point.
void SimulatedMTPResponder::containerSent(MockMTPTransport& transport,
    const std::weak_ptr<MockMTPTransport>& sender, std::uint32_t attachment,
    std::span<const std::uint8_t> container)
{
    // The address captured at attach no longer matches after plugInAgain, and after unplug nothing
    // answers; the exception reaches the sender as a transport error.
    if (m_unplugged || attachment != m_address)
        throw MTPTransportError::notConnected();
    waitIfHeld(container, HoldPoint::beforeAnswer);
    receive(transport, sender, container);
    waitIfHeld(container, HoldPoint::afterAnswer);
}

// True when a session is open and held by a living transport other than this one. When the holder
// has expired, the session no longer blocks anyone.
bool SimulatedMTPResponder::isAnotherSessions(const MockMTPTransport& transport) const
{
    // The holder's own state is not asked for: its lock may be held by a thread that waits here.
    const std::shared_ptr<MockMTPTransport> holder = m_sessionHolder.lock();
    return m_sessionOpen && holder && holder.get() != &transport;
}

// Arms one hold: the next command that matches at this point is stopped. Each arming gets the next
// number in m_armedHold, which releaseHold and isHolding compare against.
void SimulatedMTPResponder::holdCommand(std::function<bool(const Command&)> matches, HoldPoint point)
{
    const std::lock_guard lock(m_holdMutex);
    m_holdMatches = std::make_shared<std::function<bool(const Command&)>>(std::move(matches));
    m_holdPoint = point;
    ++m_armedHold;
}

// True while the hold armed last has a command waiting on it.
bool SimulatedMTPResponder::isHolding() const
{
    const std::lock_guard lock(m_holdMutex);
    return std::find(m_heldHolds.begin(), m_heldHolds.end(), m_armedHold) != m_heldHolds.end();
}

// Releases every hold up to the highest one now waiting, or up to the one armed last when none is
// waiting. A hold released before its command arrives therefore lets the command pass at once.
// Waiters wake on the notify and recheck m_releasedHolds.
void SimulatedMTPResponder::releaseHold()
{
    {
        const std::lock_guard lock(m_holdMutex);
        m_releasedHolds = m_heldHolds.empty()
            ? m_armedHold
            : std::max(m_releasedHolds, *std::max_element(m_heldHolds.begin(), m_heldHolds.end()));
    }
    m_holdChanged.notify_all();
}

// Only command containers can be held. The matcher is copied under the lock and run without it, so
// a matcher may itself call isHolding without deadlocking.
void SimulatedMTPResponder::waitIfHeld(std::span<const std::uint8_t> container, HoldPoint point)
{
    const std::optional<MTPContainerHeader> header = MTPPacketCodec::decodeHeader(container);
    if (!header || header->type != MTPContainerType::command)
        return;
    const Command command { header->code, header->transactionID,
        commandParameters(container.subspan(MTPContainerHeader::size)) };
    std::shared_ptr<std::function<bool(const Command&)>> matches;
    {
        const std::lock_guard lock(m_holdMutex);
        if (!m_holdMatches || m_holdPoint != point)
            return;
        matches = m_holdMatches;
    }
    if (!(*matches)(command))
        return;
    std::unique_lock lock(m_holdMutex);
    // Only the first thread whose command matches takes the hold, and clearing m_holdMatches keeps
    // any other command from matching it.
    if (m_holdMatches != matches)
        return; // another thread took it meanwhile
    m_holdMatches = nullptr;
    const std::uint64_t hold = m_armedHold;
    m_heldHolds.push_back(hold);
    m_holdChanged.notify_all();
    // Other waiters are woken first. This thread then waits until releaseHold covers its hold
    // number, or five minutes at most, so an unreleased hold does not block the run forever.
    m_holdChanged.wait_for(lock, std::chrono::minutes(5), [this, hold] { return m_releasedHolds >= hold; });
    m_heldHolds.erase(std::find(m_heldHolds.begin(), m_heldHolds.end(), hold));
}

// Called from containerSent. Under m_mutex it checks framing, records every command and drives the
// two-phase exchange. A command with a data-out phase is parked in m_pendingDataPhase, and the
// next data container completes it. Problems in what the client sent go to m_violations while the
// exchange carries on.
void SimulatedMTPResponder::receive(MockMTPTransport& transport,
    const std::weak_ptr<MockMTPTransport>& sender, std::span<const std::uint8_t> container)
{
    std::lock_guard lock(m_mutex);
    const std::optional<MTPContainerHeader> header = MTPPacketCodec::decodeHeader(container);
    if (!header) {
        m_violations.push_back("container shorter than a header");
        return;
    }
    // A command that is refused this way is not added to m_commands, only to m_refusedCommands.
    if (isAnotherSessions(transport)) {
        // A second session reaches nothing: its command is answered Device Busy, its data dropped.
        if (header->type == MTPContainerType::command) {
            const Command command { header->code, header->transactionID,
                commandParameters(container.subspan(MTPContainerHeader::size)) };
            m_refusedCommands.push_back(command);
            reply(transport, command, Answer { std::nullopt, rawValue(MTPResponseCode::deviceBusy), {} }, {});
        }
        return;
    }
    // Remembered so that OpenSession can record which transport holds the session.
    m_sender = sender;
    // A data container of unknown length (an object of 4 GiB or more) ends with its transfer.
    const bool endsWithTransfer
        = header->type == MTPContainerType::data && header->length == MTPContainerHeader::unknownLength;
    // Example: a 16-byte container whose length field says 20 is logged as a violation but still
    // handled.
    if (header->length != container.size() && !endsWithTransfer)
        m_violations.push_back("container length field " + std::to_string(header->length) + " for "
            + std::to_string(container.size()) + " bytes");
    const std::span<const std::uint8_t> payload = container.subspan(MTPContainerHeader::size);

    if (header->type == MTPContainerType::command) {
        const Command command { header->code, header->transactionID, commandParameters(payload) };
        m_commands.push_back(command);
        // A new command abandons a data phase still owed. The violation is logged, and the earlier
        // command never gets an answer.
        if (m_pendingDataPhase) {
            m_violations.push_back("command " + hex(command.code) + " while the data phase of "
                + hex(m_pendingDataPhase->command.code) + " was due");
            m_pendingDataPhase.reset();
        }
        // This command is answered only when its data container arrives.
        if (hasDataOutPhase(command.code)) {
            m_pendingDataPhase = PendingDataPhase { command };
            return;
        }
        respond(transport, command, nullptr);
        return;
    }
    // The client sending a response or event container is a violation, and it is otherwise
    // ignored.
    if (header->type != MTPContainerType::data) {
        m_violations.push_back(
            "container of type " + std::to_string(rawValue(header->type)) + " sent to the phone");
        return;
    }
    if (!m_pendingDataPhase) {
        m_violations.push_back("data container " + hex(header->code) + " without its command");
        return;
    }
    const Command command = m_pendingDataPhase->command;
    m_pendingDataPhase.reset();
    // Mismatched ids and codes are logged, and the data is still applied to the parked command.
    if (header->transactionID != command.transactionID)
        m_violations.push_back("data container with transaction " + std::to_string(header->transactionID)
            + " for command " + std::to_string(command.transactionID));
    if (header->code != command.code)
        m_violations.push_back("data container " + hex(header->code) + " for command " + hex(command.code));
    const std::vector<std::uint8_t> data(payload.begin(), payload.end());
    respond(transport, command, &data);
}

// A cancel of the transaction whose data is awaited drops that phase. For SendObject, the object
// is first placed with no content. A Transaction Cancelled response carrying the cancelled id is
// queued in any case, even when no phase matched. A cancel from another session's transport is
// ignored entirely.
void SimulatedMTPResponder::transactionCancelled(MockMTPTransport& transport, std::uint32_t transactionID)
{
    std::lock_guard lock(m_mutex);
    if (isAnotherSessions(transport))
        return; // nothing of its transaction reached the phone
    m_cancelledTransactions.push_back(transactionID);
    if (m_pendingDataPhase && m_pendingDataPhase->command.transactionID == transactionID) {
        if (m_pendingDataPhase->command.code == rawValue(MTPOperationCode::sendObject)
            && m_pendingSendObject) {
            // The phone made the object when its data began to arrive, and a cancel does not take it back.
            placeSent(*m_pendingSendObject, {});
            m_pendingSendObject.reset();
        }
        m_pendingDataPhase.reset();
    }
    std::vector<std::uint8_t> late = MTPPacketCodec::encodeHeader({
        .length = MTPContainerHeader::size,
        .type = MTPContainerType::response,
        .code = rawValue(MTPResponseCode::transactionCancelled),
        .transactionID = transactionID,
    });
    transport.enqueueIncomingRaw(std::move(late));
}

// Ends the session and any half-done transfer, but keeps objects, logs, faults and the address.
void SimulatedMTPResponder::reset()
{
    std::lock_guard lock(m_mutex);
    m_sessionOpen = false;
    m_sessionHolder.reset();
    m_pendingDataPhase.reset();
    m_pendingSendObject.reset();
}

std::vector<std::uint32_t> SimulatedMTPResponder::cancelledTransactions() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelledTransactions;
}

// The caller holds m_mutex. An errorResponse fault answers with its code and skips handle; the
// other faults let handle act first. answerLost and unpluggedAfterActing then send nothing, and
// unpluggedAfterActing also makes every later container fail.
void SimulatedMTPResponder::respond(
    MockMTPTransport& transport, const Command& command, const std::vector<std::uint8_t>* data)
{
    const TakenFault fault = takeFault(command.code);
    // A refused operation changes nothing on the phone.
    const Answer answer = fault.is(Fault::errorResponse) ? Answer { std::nullopt, fault.responseCode, {} }
                                                         : handle(command, data);
    if (fault.is(Fault::unpluggedAfterActing))
        m_unplugged = true;
    if (fault.is(Fault::answerLost) || fault.is(Fault::unpluggedAfterActing))
        return;
    reply(transport, command, answer, fault);
}

void SimulatedMTPResponder::reply(
    MockMTPTransport& transport, const Command& command, const Answer& answer, const TakenFault& fault)
{
    // With wrong ids turned on, each container of the answer carries the id plus one, so 7 becomes
    // 8.
    const std::uint32_t transactionID = command.transactionID + (m_wrongTransactionIDs ? 1 : 0);

    std::vector<std::vector<std::uint8_t>> containers;
    if (answer.data) {
        // Only GetObject data is given the unknown-length marker; its real bytes still follow the
        // header.
        const bool unknownLength
            = m_unknownObjectDataLength && command.code == rawValue(MTPOperationCode::getObject);
        std::vector<std::uint8_t> data = MTPPacketCodec::encodeHeader({
            .length = unknownLength ? MTPContainerHeader::unknownLength
                                    : std::uint32_t(MTPContainerHeader::size + answer.data->size()),
            .type = fault.is(Fault::wrongContainerType) ? MTPContainerType::event : MTPContainerType::data,
            .code = command.code,
            .transactionID = transactionID,
        });
        appendBytes(data, *answer.data);
        containers.push_back(std::move(data));
    }
    // The response is the header size plus four bytes per parameter, and a missingResponse fault
    // leaves out only this container.
    if (!fault.is(Fault::missingResponse)) {
        std::vector<std::uint8_t> response = MTPPacketCodec::encodeHeader({
            .length = std::uint32_t(MTPContainerHeader::size + 4 * answer.responseParameters.size()),
            .type = MTPContainerType::response,
            .code = answer.responseCode,
            .transactionID = transactionID,
        });
        for (std::uint32_t parameter : answer.responseParameters)
            appendUInt32(response, parameter);
        containers.push_back(std::move(response));
    }
    // The framing faults damage only the first container: the data one when there is data,
    // otherwise the response.
    if (!containers.empty()) {
        std::vector<std::uint8_t>& first = containers.front();
        if (fault.is(Fault::shortContainer)) {
            // The container is cut to 6 bytes, shorter than a header.
            first.resize(6);
        } else if (fault.is(Fault::truncatedContainer)) {
            // The length field promises 8 bytes more than the container holds.
            if (first.size() == MTPContainerHeader::size)
                appendUInt32(first, 0);
            const std::uint32_t announced = std::uint32_t(first.size()) + 8;
            first[0] = std::uint8_t(announced), first[1] = std::uint8_t(announced >> 8);
            first[2] = std::uint8_t(announced >> 16), first[3] = std::uint8_t(announced >> 24);
        } else if (fault.is(Fault::lengthBelowHeader)) {
            // The length field is rewritten to 8 while the bytes stay the same.
            first[0] = 8, first[1] = first[2] = first[3] = 0;
        }
    }
    for (std::vector<std::uint8_t>& container : containers)
        transport.enqueueIncomingRaw(std::move(container));
}

bool SimulatedMTPResponder::storageExists(std::uint32_t storageID) const
{
    return std::any_of(m_storages.begin(), m_storages.end(),
        [&](const Storage& storage) { return storage.id == storageID; });
}

bool SimulatedMTPResponder::isFolderIn(std::uint32_t storageID, std::uint32_t handle) const
{
    const auto found = m_objects.find(handle);
    return found != m_objects.end() && found->second.storageID == storageID && found->second.isFolder();
}

// The caller holds m_mutex. Children are removed depth-first, then the object, then its linked
// same-file object with that object's tree. The other side's link is cleared before recursing, so
// the two calls do not chase each other, and a child already removed as a linked object is found
// missing and skipped. The return value counts the content of the object and its children.
std::uint64_t SimulatedMTPResponder::removeTree(std::uint32_t handle)
{
    std::uint64_t freed = 0;
    std::vector<std::uint32_t> children;
    for (const auto& [child, object] : m_objects) {
        if (object.parent == handle)
            children.push_back(child);
    }
    for (std::uint32_t child : children)
        freed += removeTree(child);
    const auto found = m_objects.find(handle);
    if (found == m_objects.end())
        return freed; // gone with the other object of its file
    freed += found->second.content.size();
    const std::optional<std::uint32_t> sameFile = found->second.sameFileAs;
    m_objects.erase(found);
    // The file is gone, and with it the other object that stood for it.
    if (sameFile && m_objects.count(*sameFile)) {
        m_objects.at(*sameFile).sameFileAs.reset();
        removeTree(*sameFile);
    }
    return freed;
}

// The caller holds m_mutex. OpenSession is handled before the session check, and every other
// operation needs an open session. Missing parameters read as 0, so an OpenSession without a
// session id is refused as an invalid parameter.
SimulatedMTPResponder::Answer SimulatedMTPResponder::handle(
    const Command& command, const std::vector<std::uint8_t>* data)
{
    const auto parameter = [&command](std::size_t index) {
        return index < command.parameters.size() ? command.parameters[index] : 0;
    };
    const auto refuse = [](MTPResponseCode code) { return Answer { std::nullopt, rawValue(code), {} }; };
    const auto dataAnswer = [](std::vector<std::uint8_t> bytes) {
        return Answer { std::move(bytes), ok, {} };
    };

    const std::optional<MTPOperationCode> operation = mtpOperationCodeFromRaw(command.code);
    if (operation == MTPOperationCode::openSession) {
        if (parameter(0) == 0)
            return refuse(MTPResponseCode::invalidParameter);
        if (m_sessionOpen)
            return refuse(MTPResponseCode::sessionAlreadyOpen);
        m_sessionOpen = true;
        m_sessionHolder = m_sender;
        return {};
    }
    if (!m_sessionOpen)
        return refuse(MTPResponseCode::sessionNotOpen);

    // An unknown code falls back to getDeviceInfo, which has no case here, so it ends in
    // OperationNotSupported.
    switch (operation.value_or(MTPOperationCode::getDeviceInfo)) {
    case MTPOperationCode::closeSession:
        m_sessionOpen = false;
        m_sessionHolder.reset();
        return {};
    case MTPOperationCode::getStorageIDs: {
        std::vector<std::uint32_t> ids;
        for (const Storage& storage : m_storages)
            ids.push_back(storage.id);
        return dataAnswer(uint32List(ids));
    }
    case MTPOperationCode::getStorageInfo: {
        for (const Storage& storage : m_storages) {
            if (storage.id != parameter(0))
                continue;
            std::vector<std::uint8_t> dataset;
            // StorageInfo fields in order: storage type, file-system type, access, capacity, free
            // space, free objects, then the description and volume identifier as MTP strings.
            appendUInt16(dataset, storage.storageType);
            appendUInt16(dataset, 0x0002); // generic hierarchical file system
            appendUInt16(dataset, 0x0000); // read-write
            appendUInt64(dataset, storage.maxCapacity);
            appendUInt64(dataset, storage.freeSpaceInBytes);
            appendUInt32(dataset, 0xFFFFFFFF); // free objects: not limited
            appendBytes(dataset, MTPPacketCodec::encodeString(storage.description));
            appendBytes(dataset, MTPPacketCodec::encodeString(storage.volumeIdentifier));
            return dataAnswer(std::move(dataset));
        }
        return refuse(MTPResponseCode::invalidStorageID);
    }
    case MTPOperationCode::getDevicePropValue:
        // Only the battery-level property is served, and only while a level is set.
        if (parameter(0) != batteryLevelProperty || !m_batteryLevel)
            return refuse(MTPResponseCode::devicePropNotSupported);
        return dataAnswer({ *m_batteryLevel });
    case MTPOperationCode::getObjectHandles:
        return handleGetObjectHandles(command);
    case MTPOperationCode::getObjectInfo: {
        const auto found = m_objects.find(parameter(0));
        if (found == m_objects.end())
            return refuse(MTPResponseCode::invalidObjectHandle);
        const Object& object = found->second;
        // A size of 0xFFFFFFFF bytes or more is reported as 0xFFFFFFFF, and the top level is
        // reported as parent 0.
        MTPObjectInfo info {
            .id = object.handle,
            .storageID = object.storageID,
            .objectFormat = object.format,
            .protectionStatus = 0,
            .compressedSize
            = object.content.size() >= 0xFFFFFFFF ? 0xFFFFFFFF : std::uint32_t(object.content.size()),
            .true64BitSize = std::nullopt,
            .thumbFormat = 0,
            .thumbCompressedSize = 0,
            .thumbPixWidth = 0,
            .thumbPixHeight = 0,
            .imagePixWidth = 0,
            .imagePixHeight = 0,
            .imageBitDepth = 0,
            .parentObject = object.parent == rootHandle ? 0 : object.parent,
            .associationType = std::uint16_t(object.isFolder() ? 1 : 0),
            .associationDesc = 0,
            .sequenceNumber = 0,
            .filename = {},
            .dateCreated = std::nullopt,
            .dateModified = std::nullopt,
            .keywords = {},
        };
        // The codec writes empty dates, as the client sends them; a phone fills them in.
        std::vector<std::uint8_t> dataset = MTPPacketCodec::encodeObjectInfo(info);
        // Only the fixed-size fields before the filename are kept. The name, both dates as MTP
        // date strings (empty when unset) and empty keywords are appended after them.
        dataset.resize(52);
        appendBytes(dataset, MTPPacketCodec::encodeString(object.name));
        const auto date
            = [](const auto& value) { return value ? MTPPacketCodec::formatMTPDate(*value) : std::string(); };
        appendBytes(dataset, MTPPacketCodec::encodeString(date(object.dateCreated)));
        appendBytes(dataset, MTPPacketCodec::encodeString(date(object.dateModified)));
        appendBytes(dataset, MTPPacketCodec::encodeString(""));
        return dataAnswer(std::move(dataset));
    }
    case MTPOperationCode::getObject: {
        const auto found = m_objects.find(parameter(0));
        if (found == m_objects.end())
            return refuse(MTPResponseCode::invalidObjectHandle);
        // GetObject on a folder is a general error, since a folder has no data.
        if (found->second.isFolder())
            return refuse(MTPResponseCode::generalError);
        return dataAnswer(found->second.content);
    }
    case MTPOperationCode::sendObjectInfo:
        // data is non-null here because these codes are answered only once their data container
        // has arrived.
        return handleSendObjectInfo(command, *data);
    case MTPOperationCode::sendObject:
        return handleSendObject(*data);
    case MTPOperationCode::setObjectPropValue:
        return handleRename(command, *data);
    case MTPOperationCode::deleteObject:
        return handleDelete(command);
    case MTPOperationCode::moveObject:
        return handleMove(command);
    default:
        return refuse(MTPResponseCode::operationNotSupported);
    }
}

// Parameter 0 is the storage, with 0xFFFFFFFF meaning all storages, and parameter 2 is the parent;
// parameter 1 is not read. A parent of rootHandle lists the top level.
SimulatedMTPResponder::Answer SimulatedMTPResponder::handleGetObjectHandles(const Command& command)
{
    const std::uint32_t storageID = command.parameters.size() > 0 ? command.parameters[0] : 0;
    const std::uint32_t parent = command.parameters.size() > 2 ? command.parameters[2] : 0;
    const bool allStorages = storageID == 0xFFFFFFFF;
    if (!allStorages && !storageExists(storageID))
        return { std::nullopt, rawValue(MTPResponseCode::invalidStorageID), {} };
    if (parent != 0 && parent != rootHandle && m_objects.find(parent) == m_objects.end())
        return { std::nullopt, rawValue(MTPResponseCode::invalidParentObject), {} };
    std::vector<std::uint32_t> handles;
    for (const auto& [handle, object] : m_objects) {
        // Parent 0 asks for every object of the storage, at any depth.
        if ((allStorages || object.storageID == storageID) && (parent == 0 || object.parent == parent))
            handles.push_back(handle);
    }
    return { uint32List(handles), ok, {} };
}

// Parent 0 means the top level. Any earlier pending send is dropped first. A folder is made at
// once. A file only reserves its place: m_pendingSendObject keeps its details, and the reply gives
// m_nextHandle, the handle insert will assign when its bytes arrive.
SimulatedMTPResponder::Answer SimulatedMTPResponder::handleSendObjectInfo(
    const Command& command, const std::vector<std::uint8_t>& data)
{
    const std::uint32_t storageID = command.parameters.size() > 0 ? command.parameters[0] : 0;
    std::uint32_t parent = command.parameters.size() > 1 ? command.parameters[1] : 0;
    const auto refuse = [](MTPResponseCode code) { return Answer { std::nullopt, rawValue(code), {} }; };
    m_pendingSendObject.reset();
    const auto storage = std::find_if(
        m_storages.begin(), m_storages.end(), [&](const Storage& s) { return s.id == storageID; });
    if (storage == m_storages.end())
        return refuse(MTPResponseCode::invalidStorageID);
    if (parent == 0)
        parent = rootHandle;
    if (parent != rootHandle && !isFolderIn(storageID, parent))
        return refuse(MTPResponseCode::invalidParentObject);
    const std::optional<MTPObjectInfo> info = MTPPacketCodec::decodeObjectInfo(data, 0);
    if (!info || info->filename.empty())
        return refuse(MTPResponseCode::invalidParameter);
    // The phone's file system holds one entry per name in a folder.
    for (const auto& [handle, object] : m_objects) {
        // An exact duplicate name in the folder is refused for files and folders alike.
        if (object.storageID == storageID && object.parent == parent && object.name == info->filename)
            return refuse(MTPResponseCode::generalError);
    }
    // The table takes a name held in another letter case; the storage does not make it anew.
    const std::optional<std::uint32_t> opens = otherSpellingHolder(storageID, parent, info->filename, 0);
    // A name held in another letter case is refused when either side is a folder. For two files,
    // the send later writes through to the existing object (see placeSent).
    if (opens && (info->isDirectory() || m_objects.at(*opens).isFolder()))
        return refuse(MTPResponseCode::generalError);
    if (info->isDirectory()) {
        const std::uint32_t handle
            = insert({ 0, storageID, parent, info->filename, MTPObjectFormat::associationFolder, {},
                std::chrono::system_clock::now(), std::chrono::system_clock::now() });
        return { std::nullopt, ok, { storageID, parent, handle } };
    }
    // An announced size of 0xFFFFFFFF means unknown and skips the check. Otherwise, for example,
    // 500 bytes announced with 400 free gives StoreFull.
    if (info->compressedSize != 0xFFFFFFFF && info->compressedSize > storage->freeSpaceInBytes)
        return refuse(MTPResponseCode::storeFull);
    m_pendingSendObject = PendingSendObject { storageID, parent, info->filename, info->objectFormat,
        info->compressedSize, opens };
    // A phone hands out the handle now; the object exists once its bytes have arrived.
    return { std::nullopt, ok, { storageID, parent, m_nextHandle } };
}

// Consumes the pending info, so a second SendObject without a new SendObjectInfo gets
// NoValidObjectInfo.
SimulatedMTPResponder::Answer SimulatedMTPResponder::handleSendObject(const std::vector<std::uint8_t>& data)
{
    if (!m_pendingSendObject)
        return { std::nullopt, rawValue(MTPResponseCode::noValidObjectInfo), {} };
    const PendingSendObject pending = *m_pendingSendObject;
    m_pendingSendObject.reset();
    // On a size mismatch the bytes are stored anyway, free space is left unchanged, and the answer
    // is IncompleteTransfer.
    if (pending.announcedSize != 0xFFFFFFFF && pending.announcedSize != data.size()) {
        m_violations.push_back("SendObject carried " + std::to_string(data.size())
            + " bytes after SendObjectInfo announced " + std::to_string(pending.announcedSize));
        // Like a phone, it keeps what arrived under the object's name.
        placeSent(pending, data);
        return { std::nullopt, rawValue(MTPResponseCode::incompleteTransfer), {} };
    }
    for (Storage& storage : m_storages) {
        if (storage.id == pending.storageID)
            storage.freeSpaceInBytes -= std::min<std::uint64_t>(storage.freeSpaceInBytes, data.size());
    }
    placeSent(pending, data);
    return {};
}

// Only the file-name property is supported. The new name is an MTP string that must be non-empty
// and contain no '/'.
SimulatedMTPResponder::Answer SimulatedMTPResponder::handleRename(
    const Command& command, const std::vector<std::uint8_t>& data)
{
    const std::uint32_t handle = command.parameters.size() > 0 ? command.parameters[0] : 0;
    const std::uint32_t property = command.parameters.size() > 1 ? command.parameters[1] : 0;
    const auto found = m_objects.find(handle);
    if (found == m_objects.end())
        return { std::nullopt, rawValue(MTPResponseCode::invalidObjectHandle), {} };
    if (property != rawValue(MTPObjectProperty::objectFileName))
        return { std::nullopt, objectPropNotSupported, {} };
    const auto name = MTPPacketCodec::decodeString(data, 0);
    if (!name || name->string.empty() || name->string.find('/') != std::string::npos)
        return { std::nullopt, invalidObjectPropValue, {} };
    // The storage's rename finds the name in any case: a file that holds it is replaced, a folder
    // refuses it.
    if (const std::optional<std::uint32_t> holder
        = otherSpellingHolder(found->second.storageID, found->second.parent, name->string, handle)) {
        if (m_objects.at(*holder).isFolder())
            return { std::nullopt, rawValue(MTPResponseCode::generalError), {} };
        // When the holder is the object's own same-file twin, it is kept, so renaming one of a
        // file's two names to the other's spelling does not delete the file.
        if (found->second.sameFileAs != holder)
            removeTree(*holder);
    }
    found->second.name = name->string;
    return {};
}

SimulatedMTPResponder::Answer SimulatedMTPResponder::handleMove(const Command& command)
{
    // Parameters are the object, the target storage and the target parent; missing ones read as 0.
    const std::uint32_t handle = command.parameters.size() > 0 ? command.parameters[0] : 0;
    const std::uint32_t storageID = command.parameters.size() > 1 ? command.parameters[1] : 0;
    std::uint32_t parent = command.parameters.size() > 2 ? command.parameters[2] : 0;
    const auto refuse = [](MTPResponseCode code) { return Answer { std::nullopt, rawValue(code), {} }; };
    const auto found = m_objects.find(handle);
    if (found == m_objects.end())
        return refuse(MTPResponseCode::invalidObjectHandle);
    if (!storageExists(storageID))
        return refuse(MTPResponseCode::invalidStorageID);
    // Like a phone, it takes 0 for the top level and has no object 0xFFFFFFFF.
    if (parent == rootHandle)
        return refuse(MTPResponseCode::invalidParentObject);
    if (parent == 0)
        parent = rootHandle;
    if (parent != rootHandle && !isFolderIn(storageID, parent))
        return refuse(MTPResponseCode::invalidParentObject);
    // A folder cannot go into itself or below itself.
    for (std::uint32_t above = parent; above != rootHandle;) {
        if (above == handle)
            return refuse(MTPResponseCode::invalidParentObject);
        above = m_objects.at(above).parent;
    }
    // A phone's file system refuses to put a second item of the name into the folder.
    for (const auto& [other, object] : m_objects) {
        if (other != handle && object.storageID == storageID && object.parent == parent
            && object.name == found->second.name)
            return refuse(MTPResponseCode::generalError);
    }
    if (otherSpellingHolder(storageID, parent, found->second.name, handle))
        return refuse(MTPResponseCode::generalError);
    found->second.parent = parent;
    // Into another storage, the whole tree goes along.
    std::vector<std::uint32_t> tree { handle };
    while (!tree.empty()) {
        const std::uint32_t moved = tree.back();
        tree.pop_back();
        m_objects.at(moved).storageID = storageID;
        for (const auto& [child, object] : m_objects) {
            if (object.parent == moved)
                tree.push_back(child);
        }
    }
    return {};
}

SimulatedMTPResponder::Answer SimulatedMTPResponder::handleDelete(const Command& command)
{
    const std::uint32_t handle = command.parameters.size() > 0 ? command.parameters[0] : 0;
    const auto found = m_objects.find(handle);
    if (found == m_objects.end())
        return { std::nullopt, rawValue(MTPResponseCode::invalidObjectHandle), {} };
    const std::uint32_t storageID = found->second.storageID;
    // Free space grows by the content bytes removeTree reports, capped at the storage's capacity.
    const std::uint64_t freed = removeTree(handle);
    for (Storage& storage : m_storages) {
        if (storage.id == storageID)
            storage.freeSpaceInBytes = std::min(storage.maxCapacity, storage.freeSpaceInBytes + freed);
    }
    return {};
}
