#include "ADBClient.h"

#include "ADBConstants.h"
#include "ADBError.h"
#include "ADBSyncCodec.h"
#include "ByteOrder.h"
#include "UTF8.h"

#include <algorithm>

using OstraADBInternal::readUInt32LE;

namespace {

constexpr std::size_t dentFixedSize = 20;
// adbd ends a listing with "DONE" and four 32-bit fields, the shape of a DENT without a name.
constexpr std::size_t listingDoneSize = 20;

std::vector<uint8_t> bytesOf(std::string_view text)
{
    return { text.begin(), text.end() };
}

bool is(const ADBMessage& message, ADBCommand command)
{
    return message.command == rawValue(command);
}

// Takes the complete DENT records at the front of what is not yet consumed, leaving a record that is not
// DENT or not yet whole. Gives the name length of a record that can never be whole.
std::optional<uint32_t> takeDentRecords(
    const std::vector<uint8_t>& buffer, std::size_t& consumed, std::vector<ADBDentEntry>& entries)
{
    while (buffer.size() - consumed >= dentFixedSize) {
        const std::span<const uint8_t> rest = std::span<const uint8_t>(buffer).subspan(consumed);
        if (readUInt32LE(rest, 0) != rawValue(ADBSyncCommand::dent))
            break;
        const uint32_t nameLength = readUInt32LE(rest, 16);
        // A file name can never be longer than a whole message; waiting for one would only buffer
        // whatever the device keeps sending.
        if (nameLength > ADBConstants::maxPayloadV2)
            return nameLength;
        if (rest.size() - dentFixedSize < nameLength)
            break;
        std::string name = OstraADBInternal::decodeUTF8(rest.subspan(dentFixedSize, nameLength)).value_or("");
        if (name != "." && name != "..")
            entries.push_back(
                { readUInt32LE(rest, 4), readUInt32LE(rest, 8), readUInt32LE(rest, 12), std::move(name) });
        consumed += dentFixedSize + nameLength;
    }
    return std::nullopt;
}

} // namespace

ADBClient::ADBClient(
    std::shared_ptr<ADBTransportProtocol> transport, std::shared_ptr<ADBAuthManager> authManager)
    : m_transport(std::move(transport))
    , m_authManager(std::move(authManager))
{
}

ADBMessage ADBClient::makeMessage(
    ADBCommand command, uint32_t arg0, uint32_t arg1, std::vector<uint8_t> payload) const
{
    // Newer peers ignore the checksum, but adbd of version 0x01000000 drops a message whose sum is wrong,
    // and the CNXN goes out before the peer's version is known.
    return ADBMessage(command, arg0, arg1, std::move(payload), false);
}

bool ADBClient::takeConnection(const ADBMessage& answer)
{
    if (!is(answer, ADBCommand::cnxn))
        return false;
    parseFeatures(answer.payload);
    m_peerVersion = answer.arg0;
    // A peer announcing no maximum is taken at version 1's; ours is the ceiling in any case.
    m_peerMaxPayload
        = answer.arg1 == 0 ? ADBConstants::maxPayloadV1 : std::min(answer.arg1, ADBConstants::maxPayloadV2);
    m_isConnected = true;
    return true;
}

void ADBClient::connect()
{
    std::lock_guard lock(m_mutex);
    m_transport->open();
    m_transport->sendMessage(makeMessage(ADBCommand::cnxn, ADBConstants::versionV2,
        ADBConstants::maxPayloadV2, bytesOf(ADBConstants::defaultHostFeatures)));
    const ADBMessage answer = m_transport->receiveMessage();
    if (takeConnection(answer))
        return;
    if (!is(answer, ADBCommand::auth) || answer.arg0 != ADBConstants::authTypeToken)
        return;

    if (authenticateWithSignature(answer))
        return;

    // The device does not know the key yet: offer it, and the user accepts it on the device.
    m_transport->sendMessage(makeMessage(
        ADBCommand::auth, ADBConstants::authTypeRSAPublicKey, 0, m_authManager->getPublicKeyPayload()));
    if (takeConnection(m_transport->receiveMessage()))
        return;
    throw ADBError::authFailed("Device rejected connection or authorization timed out.");
}

bool ADBClient::authenticateWithSignature(const ADBMessage& tokenMessage)
{
    // Any failure here only means the device must be offered the public key instead.
    try {
        std::vector<uint8_t> signature = m_authManager->sign(tokenMessage.payload);
        m_transport->sendMessage(
            makeMessage(ADBCommand::auth, ADBConstants::authTypeSignature, 0, std::move(signature)));
        return takeConnection(m_transport->receiveMessage());
    } catch (const std::exception&) {
        return false;
    }
}

void ADBClient::disconnect() noexcept
{
    std::lock_guard lock(m_mutex);
    m_transport->close();
    m_isConnected = false;
}

void ADBClient::parseFeatures(const std::vector<uint8_t>& banner)
{
    const std::optional<std::string> text = OstraADBInternal::decodeUTF8(banner);
    if (!text)
        return;
    // The banner is "<kind>:<serial>:<properties>"; the properties are the second "::"-separated part.
    const std::size_t first = text->find("::");
    if (first == std::string::npos)
        return;
    const std::size_t partStart = first + 2;
    const std::size_t partEnd = std::min(text->find("::", partStart), text->size());
    const std::string_view part = std::string_view(*text).substr(partStart, partEnd - partStart);
    const std::size_t marker = part.find("features=");
    if (marker == std::string_view::npos)
        return;
    std::string_view list = part.substr(marker + 9);

    std::vector<std::string> features;
    while (true) {
        const std::size_t comma = list.find(',');
        features.emplace_back(list.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    m_deviceFeatures = std::move(features);
}

void ADBClient::writeToStream(uint32_t localID, uint32_t remoteID, const std::vector<uint8_t>& bytes)
{
    std::size_t offset = 0;
    do {
        const std::size_t piece = std::min<std::size_t>(bytes.size() - offset, m_peerMaxPayload);
        m_transport->sendMessage(makeMessage(ADBCommand::wrte, localID, remoteID,
            { bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                bytes.begin() + static_cast<std::ptrdiff_t>(offset + piece) }));
        offset += piece;
        if (offset == bytes.size())
            return;
        // The device takes one WRTE at a time: the next goes once it has acknowledged this one.
        while (true) {
            const ADBMessage answer = receiveForStream(localID, remoteID);
            if (is(answer, ADBCommand::okay))
                break;
            if (is(answer, ADBCommand::clse))
                throw ADBError::protocolViolation("The device closed the sync stream during a request");
        }
    } while (true);
}

ADBMessage ADBClient::receiveForStream(uint32_t localID, uint32_t remoteID)
{
    while (true) {
        ADBMessage message = m_transport->receiveMessage();
        // The device addresses a stream by its own id first and ours second.
        if (message.arg0 == remoteID && message.arg1 == localID)
            return message;
    }
}

uint32_t ADBClient::openSyncStream(uint32_t localID)
{
    std::vector<uint8_t> service = bytesOf("sync:");
    service.push_back(0);
    m_transport->sendMessage(makeMessage(ADBCommand::open, localID, 0, std::move(service)));
    while (true) {
        const ADBMessage answer = m_transport->receiveMessage();
        // A late OKAY or CLSE of an earlier stream is no answer to this OPEN.
        if (answer.arg1 != localID)
            continue;
        if (!is(answer, ADBCommand::okay))
            throw ADBError::protocolViolation("Expected OKAY after OPEN sync:");
        return answer.arg0;
    }
}

void ADBClient::endListing(uint32_t localID, uint32_t remoteID) noexcept
{
    try {
        m_transport->sendMessage(makeMessage(
            ADBCommand::wrte, localID, remoteID, ADBSyncCodec::buildSyncCommand(ADBSyncCommand::quit, "")));
    } catch (...) {
    }
    try {
        m_transport->sendMessage(makeMessage(ADBCommand::clse, localID, remoteID));
    } catch (...) {
    }
}

void ADBClient::awaitPeerClose(uint32_t localID, uint32_t remoteID) noexcept
{
    try {
        for (int i = 0; i < closeWaitMessageLimit; ++i) {
            const ADBMessage message = m_transport->receiveMessage();
            if (message.arg0 == remoteID && message.arg1 == localID && is(message, ADBCommand::clse))
                return;
        }
    } catch (...) {
        // The listing is complete; a device that never closes its side only costs the wait.
    }
}

std::vector<ADBDentEntry> ADBClient::listDirectory(std::string_view path)
{
    std::lock_guard lock(m_mutex);
    if (!m_isConnected)
        throw ADBError::notConnected();
    const uint32_t localID = m_localChannelCounter++;
    const uint32_t remoteID = openSyncStream(localID);
    writeToStream(localID, remoteID, ADBSyncCodec::buildSyncCommand(ADBSyncCommand::list, path));

    std::vector<uint8_t> buffer;
    std::size_t consumed = 0;
    std::vector<ADBDentEntry> entries;
    while (true) {
        ADBMessage message = receiveForStream(localID, remoteID);
        if (is(message, ADBCommand::clse)) {
            // The device ends a listing with a DONE record and keeps the stream open; a close before it
            // means the listing was cut short, and a partial list must not pass for the whole folder.
            endListing(localID, remoteID);
            throw ADBError::protocolViolation("Sync listing ended without its DONE record");
        }
        if (!is(message, ADBCommand::wrte))
            continue;

        buffer.insert(buffer.end(), message.payload.begin(), message.payload.end());
        m_transport->sendMessage(makeMessage(ADBCommand::okay, localID, remoteID));

        if (const std::optional<uint32_t> badLength = takeDentRecords(buffer, consumed, entries)) {
            endListing(localID, remoteID);
            throw ADBError::protocolViolation("Sync DENT record with a name of " + std::to_string(*badLength)
                + " bytes exceeds the maximum payload");
        }
        const std::span<const uint8_t> rest = std::span<const uint8_t>(buffer).subspan(consumed);
        if (rest.size() >= 4) {
            const uint32_t id = readUInt32LE(rest, 0);
            if (id != rawValue(ADBSyncCommand::dent) && id != rawValue(ADBSyncCommand::done)) {
                endListing(localID, remoteID);
                throw ADBError::protocolViolation(
                    "Sync listing sent an unexpected record instead of DENT or DONE");
            }
            if (id == rawValue(ADBSyncCommand::done) && rest.size() >= listingDoneSize) {
                endListing(localID, remoteID);
                awaitPeerClose(localID, remoteID);
                return entries;
            }
        }
        // Drop parsed records now and then so a long listing does not keep them all.
        if (consumed > 0 && consumed >= buffer.size() / 2) {
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(consumed));
            consumed = 0;
        }
    }
}

bool ADBClient::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_isConnected;
}

std::vector<std::string> ADBClient::deviceFeatures() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceFeatures;
}

uint32_t ADBClient::peerVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_peerVersion;
}

uint32_t ADBClient::peerMaxPayload() const
{
    std::lock_guard lock(m_mutex);
    return m_peerMaxPayload;
}
