/*
 * Speaks MTP to a phone over an MTPTransportProtocol. Each public operation takes m_mutex, sends a
 * command with a fresh transaction ID, and reads containers until it finds that ID: usually a data
 * phase, then a response. receiveFor skips containers of other transactions, up to
 * maxStaleContainers in a row, and streams payload bytes to a sink; receivePacketFor gathers them
 * into an MTPPacket. Uploads send an ObjectInfo dataset, then stream the object through
 * sendStream. Downloads and uploads cancel the phone's transaction when they are stopped or the
 * local side fails, and uploads also delete the object they created. openSession opens the
 * transport and closeSession closes it.
 */
#include "MTPClient.h"

#include "MTPLocalFileReader.h"
#include "MTPObjectProperty.h"
#include "MTPOperationCancelled.h"
#include "MTPPartialFile.h"
#include "MTPResponseCode.h"
#include "MTPTransportError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

constexpr std::uint16_t okCode = rawValue(MTPResponseCode::ok);
constexpr std::uint16_t sessionAlreadyOpenCode = rawValue(MTPResponseCode::sessionAlreadyOpen);
// A 0 in the format parameter of GetObjectHandles or DeleteObject applies the request to objects
// of every format.
constexpr std::uint32_t anyFormat = 0;

// Codes in texts are lower-case hexadecimal without leading zeros, after "0x" written by the caller.
std::string hex(std::uint32_t code)
{
    // Sixteen characters hold the at most eight hex digits of a 32-bit code plus the terminator;
    // for example, 255 becomes "ff".
    char text[16];
    std::snprintf(text, sizeof text, "%x", code);
    return text;
}

[[noreturn]] void fail(std::string text)
{
    throw MTPTransportError::underlying(std::move(text));
}

// The phone answered a request for objects or their descriptions with another code than OK: the code
// goes with the error, so that a caller can tell an object or folder that is gone (Invalid Object
// Handle, Invalid Parent Object) from other refusals.
[[noreturn]] void refuseLook(const std::string& operationName, std::uint16_t code)
{
    throw MTPTransportError::refused(operationName + " failed: 0x" + hex(code), code);
}

// The new object's handle is the third response parameter of SendObjectInfo; phones that leave it out get 0.
std::uint32_t newObjectHandle(const MTPPacket& response)
{
    // The response parameters are little-endian 32-bit words, so bytes 8 to 11 hold the third one.
    // For example, bytes 05 01 00 00 give handle 0x105.
    if (response.payload.size() < 12) return 0;
    std::uint32_t handle = 0;
    for (std::size_t i = 0; i < 4; ++i)
        handle |= std::uint32_t(response.payload[8 + i]) << (8 * i);
    return handle;
}

void throwIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested()) throw MTPOperationCancelled();
}

MTPObjectInfo newObjectRecord(const std::string& name, std::uint32_t parentHandle, std::uint32_t storageID)
{
    // Every field is zero or empty except storage, parent and name. The callers then change the
    // format for folders or the size for files.
    return MTPObjectInfo {
        .id = 0,
        .storageID = storageID,
        .objectFormat = MTPObjectFormat::undefined,
        .protectionStatus = 0,
        .compressedSize = 0,
        .true64BitSize = std::nullopt,
        .thumbFormat = 0,
        .thumbCompressedSize = 0,
        .thumbPixWidth = 0,
        .thumbPixHeight = 0,
        .imagePixWidth = 0,
        .imagePixHeight = 0,
        .imageBitDepth = 0,
        .parentObject = parentHandle,
        .associationType = 0,
        .associationDesc = 0,
        .sequenceNumber = 0,
        .filename = name,
        .dateCreated = std::nullopt,
        .dateModified = std::nullopt,
        .keywords = {},
    };
}

} // namespace

MTPClient::MTPClient(std::shared_ptr<MTPTransportProtocol> transport)
    : m_transport(std::move(transport))
{
}

std::uint32_t MTPClient::nextTransactionID()
{
    // Unsigned arithmetic wraps from 0xFFFFFFFF to 0, as the counter should.
    return m_transactionIDCounter.fetch_add(1);
}

void MTPClient::sendCommand(
    MTPOperationCode operation, std::uint32_t transactionID, std::initializer_list<std::uint32_t> parameters)
{
    m_transport->send(MTPPacketCodec::buildCommandPacket(operation, transactionID, parameters));
}

std::uint32_t MTPClient::sendCommand(
    MTPOperationCode operation, std::initializer_list<std::uint32_t> parameters)
{
    const std::uint32_t transactionID = nextTransactionID();
    sendCommand(operation, transactionID, parameters);
    return transactionID;
}

void MTPClient::sendData(
    MTPOperationCode operation, std::uint32_t transactionID, std::span<const std::uint8_t> payload)
{
    m_transport->send(MTPPacketCodec::buildDataPacket(operation, transactionID, payload));
}

std::pair<MTPContainerHeader, std::uint64_t> MTPClient::receiveFor(std::uint32_t transactionID,
    const MTPHeaderCheck& check, const MTPPayloadSink& sink, const std::stop_token& stop)
{
    // stale counts containers of other transactions read in a row. With a limit of N, the Nth
    // stale container fails, since stale + 1 then reaches N.
    for (int stale = 0;; ++stale) {
        bool isStale = false;
        auto received = m_transport->receiveContainer(
            [&](const MTPContainerHeader& header) {
                // The header decides whether this container is wanted. For a stale one the sink is
                // not called, so a late answer to an abandoned transaction never lands in this
                // transaction's data.
                isStale = header.transactionID != transactionID;
                // The check may throw, which ends the receive before any payload reaches the sink.
                if (!isStale && check)
                    check(header);
            },
            [&](std::span<const std::uint8_t> bytes) {
                if (!isStale && sink)
                    sink(bytes);
            },
            stop);
        if (!isStale)
            return received;
        if (stale + 1 >= maxStaleContainers) {
            fail("No answer to transaction " + std::to_string(transactionID) + " among "
                + std::to_string(maxStaleContainers) + " containers of other transactions");
        }
    }
}

MTPPacket MTPClient::receivePacketFor(std::uint32_t transactionID)
{
    MTPPacket packet;
    // No header check is passed: the caller inspects the type and code of whatever arrives.
    packet.header = receiveFor(transactionID, {}, [&packet](std::span<const std::uint8_t> bytes) {
        packet.payload.insert(packet.payload.end(), bytes.begin(), bytes.end());
    }).first;
    return packet;
}

void MTPClient::cancelOnPhone(std::uint32_t transactionID) noexcept
{
    // Only when the transport reports that it cancelled is a new session opened; otherwise nothing
    // more is sent.
    if (!m_transport->cancelTransaction(transactionID))
        return;
    // A reset ends the phone's session; the client's goes on in a new one of the same id.
    try {
        // Every error is swallowed, because the shown callers run this from a catch block and then
        // rethrow the error that brought them there.
        const std::uint32_t openID = sendCommand(MTPOperationCode::openSession, { m_sessionID.load() });
        receivePacketFor(openID);
    } catch (...) {
    }
}

void MTPClient::abandonUpload(std::uint32_t transactionID, std::uint32_t handle) noexcept
{
    // Without a cancel the phone would take the next command for the rest of the object; and the object
    // it made for the upload would stay behind, cut off, under the file's name.
    cancelOnPhone(transactionID);
    // A handle of 0 means SendObjectInfo returned none, so there is nothing to delete.
    if (handle == 0)
        return;
    try {
        const std::uint32_t deleteID = sendCommand(MTPOperationCode::deleteObject, { handle, anyFormat });
        receivePacketFor(deleteID);
    } catch (...) {
    }
}

MTPPacket MTPClient::receiveData(const char* operationName, std::uint32_t transactionID)
{
    MTPPacket packet = receivePacketFor(transactionID);
    const MTPContainerHeader& header = packet.header;
    // A data container is returned as it is; the caller reads and checks the response that
    // follows.
    if (header.type == MTPContainerType::data) return packet;
    // A phone that refuses the operation answers with the response alone; its code is the answer.
    if (header.type == MTPContainerType::response && header.code != okCode)
        refuseLook(operationName, header.code);
    // Any other container, even an OK response that has no data, is a protocol error here.
    fail(std::string("Expected data packet for ") + operationName + " (got type "
        + std::string(caseName(header.type)) + ", code 0x" + hex(header.code) + ")");
}

void MTPClient::openSession(std::uint32_t sessionID)
{
    std::lock_guard lock(m_mutex);
    m_transport->open();
    // Stored before the command is sent, so cancelOnPhone later reopens a session with this same
    // ID.
    m_sessionID = sessionID;
    const std::uint32_t openID = sendCommand(MTPOperationCode::openSession, { sessionID });
    const std::uint16_t code = receivePacketFor(openID).header.code;
    if (code == okCode) {
        m_isOpen = true;
        return;
    }
    if (code != sessionAlreadyOpenCode) fail("OpenSession failed with code 0x" + hex(code));
    // A session left open by an earlier user: close it and open ours.
    const std::uint32_t closeID = sendCommand(MTPOperationCode::closeSession, {});
    // The code in the close's answer is ignored; only the second open decides the outcome.
    receivePacketFor(closeID);
    const std::uint32_t retryID = sendCommand(MTPOperationCode::openSession, { sessionID });
    const std::uint16_t retryCode = receivePacketFor(retryID).header.code;
    // A second SessionAlreadyOpen answer is taken as success too.
    if (retryCode != okCode && retryCode != sessionAlreadyOpenCode)
        fail("OpenSession failed with code 0x" + hex(retryCode));
    m_isOpen = true;
}

void MTPClient::closeSession()
{
    std::lock_guard lock(m_mutex);
    // With no session open, nothing is sent and the transport is left as it is.
    if (!m_isOpen) return;
    const std::uint32_t closeID = sendCommand(MTPOperationCode::closeSession, {});
    try {
        // The phone's answer changes nothing: the session ends here either way.
        receivePacketFor(closeID);
    } catch (const MTPTransportError&) {
    }
    // Only an MTPTransportError from reading the answer is swallowed. An error while sending the
    // close propagates before this line, leaving the transport open and m_isOpen set.
    m_transport->close();
    m_isOpen = false;
}

std::vector<std::uint32_t> MTPClient::getStorageIDs()
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t transactionID = sendCommand(MTPOperationCode::getStorageIDs, {});
    const MTPPacket first = receivePacketFor(transactionID);
    const MTPContainerHeader& header = first.header;
    if (header.type == MTPContainerType::data) {
        // The response code is checked before the list is decoded, so a refusal is reported as a
        // refusal and not as a bad list.
        const std::uint16_t code = receivePacketFor(transactionID).header.code;
        if (code != okCode) fail("GetStorageIDs failed: 0x" + hex(code));
        // A cut list would read as "no storage" and hide the phone's data.
        if (!MTPPacketCodec::isCompleteUInt32List(first.payload))
            fail("Truncated storage list in GetStorageIDs (" + std::to_string(first.payload.size()) + " bytes)");
        return MTPPacketCodec::decodeStorageIDs(first.payload);
    }
    std::cout << "Received unexpected packet instead of DATA: length=" << header.length
              << ", type=" << caseName(header.type) << ", code=0x" << hex(header.code)
              << ", txID=" << header.transactionID << std::endl;
    // An OK response without data is decoded from its own payload, its response parameters,
    // instead of being rejected.
    if (header.code == okCode && header.type == MTPContainerType::response)
        return MTPPacketCodec::decodeStorageIDs(first.payload);
    fail("Expected data packet for GetStorageIDs (got type " + std::string(caseName(header.type))
        + ", code 0x" + hex(header.code) + ")");
}

MTPStorageInfo MTPClient::getStorageInfo(std::uint32_t storageID)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t transactionID = sendCommand(MTPOperationCode::getStorageInfo, { storageID });
    const MTPPacket data = receivePacketFor(transactionID);
    std::optional<MTPStorageInfo> info;
    if (data.header.type == MTPContainerType::data)
        info = MTPPacketCodec::decodeStorageInfo(data.payload, storageID);
    if (!info) fail("Failed to parse StorageInfo");
    const std::uint16_t code = receivePacketFor(transactionID).header.code;
    if (code != okCode) fail("GetStorageInfo response error: 0x" + hex(code));
    return *info;
}

std::optional<int> MTPClient::getBatteryLevel()
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t transactionID
        = sendCommand(MTPOperationCode::getDevicePropValue, { batteryLevelProperty });
    const MTPPacket data = receivePacketFor(transactionID);
    // The first payload byte is taken as the level. A response after the data that is not OK
    // yields nothing instead of an error.
    if (data.header.type == MTPContainerType::data && !data.payload.empty()) {
        if (receivePacketFor(transactionID).header.code != okCode)
            return std::nullopt;
        return int(data.payload.front());
    }
    try {
        receivePacketFor(transactionID);
    } catch (const MTPTransportError&) {
    }
    return std::nullopt;
}

std::vector<std::uint32_t> MTPClient::getObjectHandles(std::uint32_t storageID, std::uint32_t parentHandle)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t transactionID
        = sendCommand(MTPOperationCode::getObjectHandles, { storageID, anyFormat, parentHandle });
    // receiveData turns a response-only refusal into refuseLook carrying the phone's code.
    const MTPPacket data = receiveData("GetObjectHandles", transactionID);
    const std::uint16_t code = receivePacketFor(transactionID).header.code;
    if (code != okCode) refuseLook("GetObjectHandles", code);
    // A cut list would read as an empty folder.
    if (!MTPPacketCodec::isCompleteUInt32List(data.payload))
        fail("Truncated handle list in GetObjectHandles (" + std::to_string(data.payload.size()) + " bytes)");
    return MTPPacketCodec::decodeObjectHandles(data.payload);
}

MTPObjectInfo MTPClient::getObjectInfo(std::uint32_t handle)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t transactionID = sendCommand(MTPOperationCode::getObjectInfo, { handle });
    const MTPPacket data = receivePacketFor(transactionID);
    // A phone that refuses (an invalid handle: 0x2009) answers with the response alone; its code says why.
    if (data.header.type == MTPContainerType::response && data.header.code != okCode)
        refuseLook("GetObjectInfo", data.header.code);
    std::optional<MTPObjectInfo> info;
    if (data.header.type == MTPContainerType::data)
        info = MTPPacketCodec::decodeObjectInfo(data.payload, handle);
    if (!info) fail("Failed to parse ObjectInfo for handle " + std::to_string(handle));
    const std::uint16_t code = receivePacketFor(transactionID).header.code;
    if (code != okCode) refuseLook("GetObjectInfo", code);
    return *info;
}

std::uint64_t MTPClient::receiveObject(std::uint32_t handle, const MTPPayloadSink& sink,
    const MTPProgressHandler& progress, const std::stop_token& stop,
    std::optional<std::uint64_t> expectedSize)
{
    // Checked before the command goes out, so a stop requested earlier costs the phone nothing.
    throwIfStopped(stop);
    const std::uint32_t transactionID = sendCommand(MTPOperationCode::getObject, { handle });
    std::uint64_t total = 0;
    std::uint64_t received = 0;
    // Runs on the header of the matching container. It throws for anything but data, and otherwise
    // sets total to the container length minus MTPContainerHeader::size, or to expectedSize (0
    // when absent) when the length is unknown.
    const auto check = [&](const MTPContainerHeader& header) {
        if (header.type != MTPContainerType::data) {
            if (header.type == MTPContainerType::response && header.code != okCode)
                fail("GetObject failed: 0x" + hex(header.code));
            fail("Expected data packet for GetObject (got type " + std::string(caseName(header.type))
                + ", code 0x" + hex(header.code) + ")");
        }
        total = header.length == MTPContainerHeader::unknownLength ? expectedSize.value_or(0)
                                                                   : header.length - MTPContainerHeader::size;
    };
    const auto relay = [&](std::span<const std::uint8_t> bytes) {
        sink(bytes);
        received += bytes.size();
        // The total shown is never below the bytes received. With an unknown length and no
        // expected size, total is 0, so after 500 bytes the report reads 500 of 500.
        if (progress) progress(std::int64_t(received), std::int64_t(std::max(total, received)));
    };
    try {
        receiveFor(transactionID, check, relay, stop);
    } catch (const MTPTransportError&) {
        throw;
    } catch (...) {
        // Stopped here, or the sink failed: the phone is still sending, so the transaction is cancelled.
        cancelOnPhone(transactionID);
        throw;
    }
    // The response container comes after the data and carries the operation's result.
    const std::uint16_t code = receivePacketFor(transactionID).header.code;
    if (code != okCode) fail("GetObject failed: 0x" + hex(code));
    return received;
}

std::vector<std::uint8_t> MTPClient::getObject(std::uint32_t handle)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint8_t> object;
    // No progress handler and no stop token are given, so this download reports no progress and
    // cannot be stopped.
    receiveObject(
        handle,
        [&object](
            std::span<const std::uint8_t> bytes) { object.insert(object.end(), bytes.begin(), bytes.end()); },
        {}, {}, std::nullopt);
    return object;
}

std::uint64_t MTPClient::getObject(std::uint32_t handle, const MTPPayloadSink& sink,
    const MTPProgressHandler& progress, std::stop_token stop, std::optional<std::uint64_t> expectedSize)
{
    std::lock_guard lock(m_mutex);
    return receiveObject(handle, sink, progress, stop, expectedSize);
}

std::uint64_t MTPClient::getObject(std::uint32_t handle, const std::filesystem::path& destination,
    const MTPProgressHandler& progress, std::stop_token stop, std::optional<std::uint64_t> expectedSize)
{
    std::lock_guard lock(m_mutex);
    throwIfStopped(stop);
    // The bytes go to MTPPartialFile, and commit is reached only when receiveObject returns
    // without throwing.
    MTPPartialFile file(destination);
    const std::uint64_t size = receiveObject(
        handle, [&file](std::span<const std::uint8_t> bytes) { file.write(bytes); }, progress, stop,
        expectedSize);
    file.commit();
    return size;
}

std::uint32_t MTPClient::sendObjectInfo(const MTPObjectInfo& record, const char* failurePrefix)
{
    // Encoded first: a name MTP cannot carry is refused before the phone sees any part of the transaction.
    const std::vector<std::uint8_t> dataset = MTPPacketCodec::encodeObjectInfo(record);
    const std::uint32_t transactionID
        = sendCommand(MTPOperationCode::sendObjectInfo, { record.storageID, record.parentObject });
    sendData(MTPOperationCode::sendObjectInfo, transactionID, dataset);
    const MTPPacket response = receivePacketFor(transactionID);
    if (response.header.code != okCode)
        throw MTPTransportError::refused(
            std::string(failurePrefix) + " failed: 0x" + hex(response.header.code), response.header.code);
    // The handle is 0 when the phone leaves it out, and abandonUpload treats 0 as nothing to
    // delete.
    return newObjectHandle(response);
}

std::uint32_t MTPClient::sendObjectLocked(const ObjectSource& source, std::uint64_t size,
    const std::string& filename, std::uint32_t parentHandle, std::uint32_t storageID,
    const MTPProgressHandler& progress, const std::stop_token& stop)
{
    throwIfStopped(stop);

    // A large object is announced and framed without a size, as Android takes objects of 4 GiB and more:
    // the end of the transfer (a short or zero-length packet) ends the container.
    const bool large = size >= m_largeObjectThreshold || size > maxExactlyFramedObjectSize;
    MTPObjectInfo record = newObjectRecord(filename, parentHandle, storageID);
    // compressedSize is 32 bits wide. A large object, or one of 0xFFFFFFFF bytes or more, is
    // announced as 0xFFFFFFFF; for example, 1000 bytes are announced as 1000.
    record.compressedSize = large || size >= 0xFFFFFFFF ? 0xFFFFFFFF : std::uint32_t(size);
    const std::uint32_t handle = sendObjectInfo(record, "SendObjectInfo");

    const std::uint32_t transactionID = sendCommand(MTPOperationCode::sendObject, {});
    // The large header carries unknownLength; the other carries the exact container length for
    // size object bytes.
    const std::vector<std::uint8_t> header = large
        ? MTPPacketCodec::encodeHeader({ MTPContainerHeader::unknownLength, MTPContainerType::data,
            rawValue(MTPOperationCode::sendObject), transactionID })
        : MTPPacketCodec::buildDataHeader(MTPOperationCode::sendObject, transactionID, size);
    std::uint64_t headerSent = 0;
    std::uint64_t objectSent = 0;
    bool sourceFailed = false;
    // Fills each buffer the transport hands over: the rest of the header first, then object bytes
    // from source until the buffer is full. For example, with an h-byte header, a first buffer of
    // 512 bytes takes h header bytes and 512 − h object bytes.
    const MTPChunkSource chunks = [&](std::span<std::uint8_t> buffer) {
        const std::size_t headerPart
            = std::size_t(std::min<std::uint64_t>(header.size() - headerSent, buffer.size()));
        std::memcpy(buffer.data(), header.data() + headerSent, headerPart);
        headerSent += headerPart;
        buffer = buffer.subspan(headerPart);
        while (!buffer.empty()) {
            // A source that reports more bytes than the buffer holds is counted only up to the
            // buffer's size.
            const std::size_t placed = std::min(source(buffer), buffer.size());
            // A zero from the source means the data ended early. sourceFailed records that the
            // MTPTransportError thrown next comes from here and not from the transport.
            if (placed == 0) {
                sourceFailed = true;
                fail("The data for " + filename + " ended after " + std::to_string(objectSent) + " of "
                    + std::to_string(size) + " bytes");
            }
            objectSent += placed;
            buffer = buffer.subspan(placed);
        }
    };
    // The caller counts the object's bytes, not the container's: the header is left out of both figures.
    const MTPProgressHandler relay = [&](std::int64_t sent, std::int64_t) {
        if (!progress) return;
        const std::int64_t objectBytes
            = std::max<std::int64_t>(sent - std::int64_t(MTPContainerHeader::size), 0);
        // For example, with size 1000, any sent count up to the header size reports 0, and header
        // plus 1000 or more reports 1000.
        progress(std::min(objectBytes, std::int64_t(size)), std::int64_t(size));
    };
    try {
        // The transport is given the full container length, header plus object.
        m_transport->sendStream(MTPContainerHeader::size + size, chunks, relay, stop);
    } catch (const MTPTransportError&) {
        // A transport error of its own leaves the phone as it is. Data running out, a stop or an
        // exception from the source abandons the upload.
        if (!sourceFailed)
            throw;
        abandonUpload(transactionID, handle);
        throw;
    } catch (...) {
        abandonUpload(transactionID, handle);
        throw;
    }

    const std::uint16_t code = receivePacketFor(transactionID).header.code;
    if (code != okCode) fail("SendObject failed: 0x" + hex(code));
    return handle;
}

std::uint32_t MTPClient::sendObject(std::span<const std::uint8_t> data, const std::string& filename,
    std::uint32_t parentHandle, std::uint32_t storageID, const MTPProgressHandler& progress)
{
    std::lock_guard lock(m_mutex);
    std::size_t offset = 0;
    const ObjectSource source = [&](std::span<std::uint8_t> buffer) {
        // Once the span is used up this returns 0, which sendObjectLocked treats as data ending
        // early.
        const std::size_t count = std::min(buffer.size(), data.size() - offset);
        // copy_n, unlike memcpy, may be handed the null data() of an empty object.
        std::copy_n(data.data() + offset, count, buffer.data());
        offset += count;
        return count;
    };
    // An empty stop token is passed, so this overload cannot be stopped.
    return sendObjectLocked(source, data.size(), filename, parentHandle, storageID, progress, {});
}

std::uint32_t MTPClient::sendObject(const ObjectSource& source, std::uint64_t size,
    const std::string& filename, std::uint32_t parentHandle, std::uint32_t storageID,
    const MTPProgressHandler& progress, std::stop_token stop)
{
    std::lock_guard lock(m_mutex);
    return sendObjectLocked(source, size, filename, parentHandle, storageID, progress, stop);
}

std::uint32_t MTPClient::sendObject(const std::filesystem::path& file, const std::string& filename,
    std::uint32_t parentHandle, std::uint32_t storageID, const MTPProgressHandler& progress,
    std::stop_token stop)
{
    std::lock_guard lock(m_mutex);
    // Opened before anything is sent, so an unreadable file costs the phone nothing.
    MTPLocalFileReader reader(file);
    const std::uint64_t size = reader.size();
    const ObjectSource source = [&](std::span<std::uint8_t> buffer) {
        const std::size_t count = reader.read(buffer);
        // This throws a filesystem_error, not an MTPTransportError, so sendObjectLocked's
        // catch-all abandons the upload.
        if (count == 0) {
            throw std::filesystem::filesystem_error("The file to upload became shorter while it was sent",
                file, std::make_error_code(std::errc::io_error));
        }
        return count;
    };
    return sendObjectLocked(source, size, filename, parentHandle, storageID, progress, stop);
}

std::uint32_t MTPClient::createFolder(
    const std::string& name, std::uint32_t parentHandle, std::uint32_t storageID)
{
    std::lock_guard lock(m_mutex);
    MTPObjectInfo record = newObjectRecord(name, parentHandle, storageID);
    // A folder is an ObjectInfo in the association format with no object phase, and the handle
    // SendObjectInfo returns is the folder's.
    record.objectFormat = MTPObjectFormat::associationFolder;
    record.associationType = 1;
    return sendObjectInfo(record, "CreateFolder");
}

void MTPClient::renameObject(std::uint32_t handle, const std::string& newName)
{
    std::lock_guard lock(m_mutex);
    // The name is encoded before the command, so a name that cannot be encoded fails before any
    // transaction starts.
    const std::vector<std::uint8_t> name = MTPPacketCodec::encodeString(newName);
    const std::uint32_t transactionID = sendCommand(
        MTPOperationCode::setObjectPropValue, { handle, rawValue(MTPObjectProperty::objectFileName) });
    sendData(MTPOperationCode::setObjectPropValue, transactionID, name);
    const std::uint16_t code = receivePacketFor(transactionID).header.code;
    if (code != okCode) fail("RenameObject failed: 0x" + hex(code));
}

void MTPClient::deleteObject(std::uint32_t handle)
{
    std::lock_guard lock(m_mutex);
    // Only the response is read, since DeleteObject has no data phase.
    const std::uint32_t transactionID = sendCommand(MTPOperationCode::deleteObject, { handle, anyFormat });
    const std::uint16_t code = receivePacketFor(transactionID).header.code;
    if (code != okCode) fail("DeleteObject failed: 0x" + hex(code));
}

void MTPClient::moveObject(std::uint32_t handle, std::uint32_t storageID, std::uint32_t parentHandle)
{
    // MoveObject names the top level of a storage by 0, not by the 0xFFFFFFFF that lists it: a phone
    // looks the parent up as an object and finds none for 0xFFFFFFFF.
    const std::uint32_t parent = parentHandle == 0xFFFFFFFF ? 0 : parentHandle;
    std::lock_guard lock(m_mutex);
    const std::uint32_t transactionID
        = sendCommand(MTPOperationCode::moveObject, { handle, storageID, parent });
    const std::uint16_t code = receivePacketFor(transactionID).header.code;
    if (code != okCode)
        fail("MoveObject failed: 0x" + hex(code));
}
