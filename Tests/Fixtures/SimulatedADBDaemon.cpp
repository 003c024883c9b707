/*
 * Stands in for the device side of an ADB transport within one process. sendMessage checks each
 * host message and queues the daemon's replies, and receiveMessage hands them back one at a time
 * in order. After a CNXN handshake it serves only the sync service: it answers LIST with the
 * folders given to setFolder and answers QUIT by closing the stream. Each listing goes out in WRTE
 * chunks no larger than the maximum payload, with one unacknowledged chunk at a time. Received
 * messages, checksum drops and violations are recorded for the test, and open and close reset the
 * connection.
 */
#include "SimulatedADBDaemon.h"

#include <OstraADB/ADBError.h>
#include <OstraADB/ADBSyncCommand.h>
#include <algorithm>

namespace {

constexpr uint32_t folderMode = 0x41ED;

// Writes the value low byte first; 0x01020304 becomes the bytes 04 03 02 01.
void appendUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Reads what appendUInt32 writes; the caller must ensure offset + 4 bytes exist.
uint32_t readUInt32(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(bytes[offset + std::size_t(i)]) << (8 * i);
    return value;
}

// A dent record is the tag, then mode, size, mtime and name length as little-endian 32-bit words,
// then the name's bytes with no terminator.
void appendDent(std::vector<uint8_t>& out, const ADBDentEntry& entry)
{
    appendUInt32(out, rawValue(ADBSyncCommand::dent));
    appendUInt32(out, entry.mode);
    appendUInt32(out, entry.size);
    appendUInt32(out, entry.mtime);
    appendUInt32(out, uint32_t(entry.name.size()));
    out.insert(out.end(), entry.name.begin(), entry.name.end());
}

bool is(const ADBMessage& message, ADBCommand command)
{
    return message.command == rawValue(command);
}

} // namespace

SimulatedADBDaemon::SimulatedADBDaemon(uint32_t version, uint32_t maxPayload, std::string banner)
    : m_version(version)
    , m_maxPayload(maxPayload)
    , m_banner(std::move(banner))
{
}

void SimulatedADBDaemon::setFolder(const std::string& path, std::vector<ADBDentEntry> entries)
{
    std::lock_guard lock(m_mutex);
    m_folders[path] = std::move(entries);
}

void SimulatedADBDaemon::open()
{
    std::lock_guard lock(m_mutex);
    // A new connection starts from nothing, as adbd does after the host reconnects.
    m_isOpen = true;
    m_isConnected = false;
    m_streams.clear();
    m_answers.clear();
}

void SimulatedADBDaemon::close() noexcept
{
    std::lock_guard lock(m_mutex);
    m_isOpen = false;
    m_isConnected = false;
    m_streams.clear();
    m_answers.clear();
}

// Takes no lock of its own: it is reached only from sendMessage's handlers, which already hold
// m_mutex.
void SimulatedADBDaemon::answer(
    ADBCommand command, uint32_t arg0, uint32_t arg1, std::vector<uint8_t> payload)
{
    // The daemon's own messages carry their checksum, as every adbd writes it.
    m_answers.emplace_back(command, arg0, arg1, std::move(payload), false);
}

// Every message is recorded before it is checked, so received() includes messages that were
// dropped or refused. Below versionV2, a bad checksum drops the message silently and only the
// counter grows. An oversized payload, or any message before CNXN, is noted as a violation and
// gets no answer.
void SimulatedADBDaemon::sendMessage(const ADBMessage& message)
{
    std::lock_guard lock(m_mutex);
    if (!m_isOpen)
        throw ADBError::notConnected();
    m_received.push_back(message);
    if (m_version < ADBConstants::versionV2 && message.dataCheck != ADBMessage::checksum(message.payload)) {
        ++m_droppedForChecksum;
        return;
    }
    if (message.payload.size() > m_maxPayload) {
        m_violations.push_back("a payload of " + std::to_string(message.payload.size())
            + " bytes exceeds the maximum of " + std::to_string(m_maxPayload));
        return;
    }
    if (is(message, ADBCommand::cnxn)) {
        m_isConnected = true;
        // A new CNXN drops any streams from an earlier connection.
        m_streams.clear();
        // Version and maximum payload are each negotiated down to the smaller side. A host
        // offering 1048576 bytes to a daemon with 4096 gets 4096.
        answer(ADBCommand::cnxn, std::min(message.arg0, m_version), std::min(message.arg1, m_maxPayload),
            { m_banner.begin(), m_banner.end() });
        return;
    }
    if (!m_isConnected) {
        m_violations.push_back("a message before the connection was made");
        return;
    }
    // After the connection, commands other than these four are ignored without a violation.
    if (is(message, ADBCommand::open))
        handleOpen(message);
    else if (is(message, ADBCommand::wrte))
        handleWrite(message);
    else if (is(message, ADBCommand::okay))
        handleOkay(message);
    else if (is(message, ADBCommand::clse))
        m_streams.erase(message.arg1); // the host closed its side; adbd does not answer that
}

void SimulatedADBDaemon::handleOpen(const ADBMessage& message)
{
    const std::string service(message.payload.begin(), message.payload.end());
    // The name must be "sync:" with its terminating NUL, 6 bytes in all. Anything else, including
    // the name without the NUL, is refused with a CLSE addressed to the host's id.
    if (service != std::string("sync:", 6)) {
        answer(ADBCommand::clse, 0, message.arg0);
        return;
    }
    // Local ids keep counting up across closed streams and reconnects, so an id is not handed out
    // twice.
    const uint32_t localID = m_nextLocalID++;
    m_streams[localID] = Stream { message.arg0, {}, {}, false };
    answer(ADBCommand::okay, localID, message.arg0);
}

void SimulatedADBDaemon::handleWrite(const ADBMessage& message)
{
    const auto found = m_streams.find(message.arg1);
    // A WRTE carries the host's id in arg0 and the daemon's id in arg1. A write to an unknown
    // stream, or with the wrong host id, is ignored without an OKAY.
    if (found == m_streams.end() || found->second.hostID != message.arg0)
        return;
    Stream& stream = found->second;
    // The OKAY is queued before any serving, so it comes ahead of any listing this write produces.
    answer(ADBCommand::okay, found->first, stream.hostID);
    // A request may span several WRTE payloads; the bytes gather here until a whole request is
    // present.
    stream.requests.insert(stream.requests.end(), message.payload.begin(), message.payload.end());
    serveRequests(found->first, stream);
}

void SimulatedADBDaemon::serveRequests(uint32_t localID, Stream& stream)
{
    // Each request is an 8-byte header (id, then length) followed by length bytes of path. An
    // incomplete request stays buffered for the next WRTE.
    while (stream.requests.size() >= 8) {
        const uint32_t id = readUInt32(stream.requests, 0);
        const uint32_t length = readUInt32(stream.requests, 4);
        // QUIT is honoured from its header alone, and any bytes after it are discarded with the
        // stream.
        if (id == rawValue(ADBSyncCommand::quit)) {
            // The sync service ends, and with it the stream.
            answer(ADBCommand::clse, localID, stream.hostID);
            m_streams.erase(localID);
            return;
        }
        // A LIST header with length 12 and only 5 path bytes so far waits here. The subtraction
        // cannot wrap, since at least 8 bytes are present.
        if (stream.requests.size() - 8 < length)
            return;
        const std::string path(stream.requests.begin() + 8, stream.requests.begin() + 8 + length);
        stream.requests.erase(stream.requests.begin(), stream.requests.begin() + 8 + length);
        // An unsupported request is consumed and recorded, and the loop goes on to the next one.
        if (id != rawValue(ADBSyncCommand::list)) {
            m_violations.push_back("a sync request other than LIST or QUIT");
            continue;
        }
        std::vector<uint8_t> listing;
        // Every listing starts with "." and "..". A path with no folder set lists only those two.
        appendDent(listing, { folderMode, 4096, 0, "." });
        appendDent(listing, { folderMode, 4096, 0, ".." });
        const auto folder = m_folders.find(path);
        if (folder != m_folders.end())
            for (const ADBDentEntry& entry : folder->second)
                appendDent(listing, entry);
        // DONE and four zero words form a final 20-byte record, the same size as a dent header.
        appendUInt32(listing, rawValue(ADBSyncCommand::done));
        for (int field = 0; field < 4; ++field)
            appendUInt32(listing, 0);
        stream.pending.insert(stream.pending.end(), listing.begin(), listing.end());
        // While a chunk awaits the host's OKAY, the new listing waits in pending behind it.
        if (!stream.awaitingOkay)
            sendNextWrite(localID, stream);
    }
}

void SimulatedADBDaemon::sendNextWrite(uint32_t localID, Stream& stream)
{
    if (stream.pending.empty())
        return;
    // A 10000-byte listing with a maximum of 4096 goes out as 4096, 4096 and 1808 bytes, each
    // after the previous chunk's OKAY.
    const std::size_t count = std::min<std::size_t>(stream.pending.size(), m_maxPayload);
    std::vector<uint8_t> payload(stream.pending.begin(), stream.pending.begin() + std::ptrdiff_t(count));
    stream.pending.erase(stream.pending.begin(), stream.pending.begin() + std::ptrdiff_t(count));
    stream.awaitingOkay = true;
    answer(ADBCommand::wrte, localID, stream.hostID, std::move(payload));
}

void SimulatedADBDaemon::handleOkay(const ADBMessage& message)
{
    const auto found = m_streams.find(message.arg1);
    if (found == m_streams.end() || found->second.hostID != message.arg0)
        return;
    found->second.awaitingOkay = false;
    // The host's OKAY releases the next chunk, if any is pending.
    sendNextWrite(found->first, found->second);
}

ADBMessage SimulatedADBDaemon::receiveMessage()
{
    std::lock_guard lock(m_mutex);
    if (!m_isOpen)
        throw ADBError::notConnected();
    // Answers exist only as replies to messages already sent, so an empty queue reports a timeout
    // instead of blocking.
    if (m_answers.empty())
        throw ADBError::timeout();
    ADBMessage message = std::move(m_answers.front());
    m_answers.pop_front();
    return message;
}

std::vector<ADBMessage> SimulatedADBDaemon::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

int SimulatedADBDaemon::droppedForChecksum() const
{
    std::lock_guard lock(m_mutex);
    return m_droppedForChecksum;
}

int SimulatedADBDaemon::openStreamCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_streams.size());
}

std::vector<std::string> SimulatedADBDaemon::violations() const
{
    std::lock_guard lock(m_mutex);
    return m_violations;
}
