#pragma once

#include "MTPObjectInfo.h"
#include "MTPOperationCode.h"
#include "MTPPacket.h"
#include "MTPPacketCodec.h"
#include "MTPStorageInfo.h"
#include "MTPTransportProtocol.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

// The initiator side of MTP: opens and closes the session, numbers the transactions, frames every
// container and checks the phone's responses. Each public operation holds the client for its whole run,
// so transactions never interleave on the pipes; progress handlers and sinks run inside the operation
// and must not call back into the client.
//
// Every container received is matched to the transaction in flight by its id: one of another transaction
// (the late answer of a transfer that was stopped) is read and dropped, never taken as this one's answer.
//
// Failures are the transport's MTPTransportError passed on unchanged, or MTPTransportError::underlying
// with the client's own text; local file failures are std::filesystem::filesystem_error; a stop request
// seen during a transfer is MTPOperationCancelled. A transfer stopped or failed on this side of the wire
// is cancelled on the phone (an upload's half-made object is deleted), so the session goes on; after a
// failure of the transport or of the phone's answers the session is out of step with the phone: give up
// the client and its transport.
class MTPClient {
public:
    // Fills the buffer with the next bytes of the object; returns how many it placed, 0 only at the end.
    using ObjectSource = std::function<std::size_t(std::span<std::uint8_t> buffer)>;

    // Largest object that one SendObject data container can carry with an exact length field; larger
    // ones go with the length 0xFFFFFFFF and the transfer's end marking the container's end.
    static constexpr std::uint64_t maxExactlyFramedObjectSize = MTPPacketCodec::maxFramedPayloadSize;
    // Containers of other transactions dropped while waiting for one answer before the wait fails.
    static constexpr int maxStaleContainers = 16;
    // Device property code of the battery level.
    static constexpr std::uint32_t batteryLevelProperty = 0x5001;

    explicit MTPClient(std::shared_ptr<MTPTransportProtocol> transport);

    const std::shared_ptr<MTPTransportProtocol>& transport() const { return m_transport; }
    // The id passed to the last openSession.
    std::uint32_t sessionID() const { return m_sessionID; }
    // The id the next command will carry; it wraps from 0xFFFFFFFF to 0.
    std::uint32_t transactionIDCounter() const { return m_transactionIDCounter; }
    void setTransactionIDCounter(std::uint32_t next) { m_transactionIDCounter = next; }
    // Objects of at least this size are sent as large ones: ObjectCompressedSize and the data container's
    // length 0xFFFFFFFF. Lowered only by tests, so that they need not move gigabytes.
    void setLargeObjectThreshold(std::uint64_t size) { m_largeObjectThreshold = size; }
    bool isOpen() const { return m_isOpen; }

    // Opens the transport and the session; a session the phone still has open is closed and opened anew.
    void openSession(std::uint32_t sessionID);
    // Ends the session and closes the transport; does nothing on a client that is not open.
    void closeSession();

    std::vector<std::uint32_t> getStorageIDs();
    MTPStorageInfo getStorageInfo(std::uint32_t storageID);
    // The battery level the phone reports (0 to 255), or nothing when it gives none.
    std::optional<int> getBatteryLevel();
    // Children of `parentHandle` (0xFFFFFFFF: the storage's top level), in the phone's order. The phone's
    // refusal of this and of getObjectInfo() carries its response code (MTPTransportError::refused).
    std::vector<std::uint32_t> getObjectHandles(std::uint32_t storageID, std::uint32_t parentHandle);
    MTPObjectInfo getObjectInfo(std::uint32_t handle);

    // The whole object in memory; for small objects only.
    std::vector<std::uint8_t> getObject(std::uint32_t handle);
    // Streams the object to `sink` chunk by chunk as it arrives and returns its size. Progress is (bytes
    // received, total): the total is the data container's size, or for an object of 4 GiB or more (whose
    // container has no exact length) `expectedSize`, never less than what has arrived.
    std::uint64_t getObject(std::uint32_t handle, const MTPPayloadSink& sink,
        const MTPProgressHandler& progress = {}, std::stop_token stop = {},
        std::optional<std::uint64_t> expectedSize = std::nullopt);
    // Streams the object into a local file, which appears (replacing any file there) only once the whole
    // object has arrived and the phone has confirmed it.
    std::uint64_t getObject(std::uint32_t handle, const std::filesystem::path& destination,
        const MTPProgressHandler& progress = {}, std::stop_token stop = {},
        std::optional<std::uint64_t> expectedSize = std::nullopt);

    // Each form sends SendObjectInfo, then SendObject with the bytes streamed chunk by chunk; progress is
    // (bytes of the object sent, object size). Returns the new object's handle, or 0 when the phone's
    // SendObjectInfo response does not name it. A name that MTP cannot carry (not UTF-8, or over
    // MTPPacketCodec::maxStringUnits UTF-16 units) is refused before anything is sent. An upload that is
    // stopped, or whose source fails, is cancelled and the object it made deleted. A phone that refuses
    // to make the object (its answer to SendObjectInfo is not OK, as an Android phone's is for a name the
    // folder holds already) fails it with MTPTransportError::refused and that answer: nothing was made.
    std::uint32_t sendObject(std::span<const std::uint8_t> data, const std::string& filename,
        std::uint32_t parentHandle, std::uint32_t storageID, const MTPProgressHandler& progress = {});
    std::uint32_t sendObject(const ObjectSource& source, std::uint64_t size, const std::string& filename,
        std::uint32_t parentHandle, std::uint32_t storageID, const MTPProgressHandler& progress = {},
        std::stop_token stop = {});
    std::uint32_t sendObject(const std::filesystem::path& file, const std::string& filename,
        std::uint32_t parentHandle, std::uint32_t storageID, const MTPProgressHandler& progress = {},
        std::stop_token stop = {});

    // Returns the new folder's handle, or 0 when the phone's response does not name it; a phone that
    // refuses to make it fails as sendObject does. Like sendObject, createFolder and renameObject refuse
    // a name MTP cannot carry before anything is sent.
    std::uint32_t createFolder(const std::string& name, std::uint32_t parentHandle, std::uint32_t storageID);
    void renameObject(std::uint32_t handle, const std::string& newName);
    // Whether a folder goes with its contents is the phone's decision.
    void deleteObject(std::uint32_t handle);
    // Puts the object, with its contents, into another folder of the storage (0xFFFFFFFF or 0 for the
    // storage's top level), keeping its name. What the phone does with a name the folder already holds
    // is its own decision: look first.
    void moveObject(std::uint32_t handle, std::uint32_t storageID, std::uint32_t parentHandle);

private:
    std::uint32_t nextTransactionID();
    void sendCommand(MTPOperationCode operation, std::uint32_t transactionID,
        std::initializer_list<std::uint32_t> parameters);
    std::uint32_t sendCommand(MTPOperationCode operation, std::initializer_list<std::uint32_t> parameters);
    void sendData(
        MTPOperationCode operation, std::uint32_t transactionID, std::span<const std::uint8_t> payload);
    // The next container of the transaction; those of other transactions are dropped.
    std::pair<MTPContainerHeader, std::uint64_t> receiveFor(std::uint32_t transactionID,
        const MTPHeaderCheck& check, const MTPPayloadSink& sink, const std::stop_token& stop = {});
    MTPPacket receivePacketFor(std::uint32_t transactionID);
    // The data phase of `operationName`; a response or any other container in its place fails (a
    // response that refuses the operation with its code).
    MTPPacket receiveData(const char* operationName, std::uint32_t transactionID);
    // Stops the transaction on the phone after its data phase broke off here; a phone that had to be reset
    // gets its session opened again.
    void cancelOnPhone(std::uint32_t transactionID) noexcept;
    // Cancels an upload broken off in its data phase and deletes the object SendObjectInfo made.
    void abandonUpload(std::uint32_t transactionID, std::uint32_t handle) noexcept;
    std::uint32_t sendObjectInfo(const MTPObjectInfo& record, const char* failurePrefix);
    std::uint64_t receiveObject(std::uint32_t handle, const MTPPayloadSink& sink,
        const MTPProgressHandler& progress, const std::stop_token& stop,
        std::optional<std::uint64_t> expectedSize);
    std::uint32_t sendObjectLocked(const ObjectSource& source, std::uint64_t size,
        const std::string& filename, std::uint32_t parentHandle, std::uint32_t storageID,
        const MTPProgressHandler& progress, const std::stop_token& stop);

    std::mutex m_mutex;
    const std::shared_ptr<MTPTransportProtocol> m_transport;
    std::atomic<std::uint32_t> m_sessionID = 0;
    std::atomic<std::uint32_t> m_transactionIDCounter = 1;
    std::atomic<bool> m_isOpen = false;
    std::atomic<std::uint64_t> m_largeObjectThreshold = maxExactlyFramedObjectSize + 1;
};
