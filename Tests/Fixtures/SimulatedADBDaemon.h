#pragma once

#include <OstraADB/ADBConstants.h>
#include <OstraADB/ADBDentEntry.h>
#include <OstraADB/ADBTransportProtocol.h>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// An adbd as a host meets it, standing in for the transport: what the host sends is handled at once and
// the daemon's answers wait to be received. It answers CNXN with its own version and maximum payload,
// serves the "sync:" service's LIST like a real one (DENT records for ".", ".." and the folder's
// entries, then a 20-byte DONE, in WRTEs of at most its maximum payload, each sent only once the host
// acknowledged the one before) and keeps the stream open after DONE until the host sends QUIT; it then
// acknowledges and closes the stream with its own CLSE. A receive with nothing to answer fails with the
// transport's time-out.
//
// Like adbd of version 0x01000000, a daemon of that version drops every message whose payload checksum
// is wrong (a CNXN with checksum 0 included); newer ones ignore the checksum. Messages for streams it does
// not know are dropped. What a real peer would refuse is noted as a violation. Thread-safe.
class SimulatedADBDaemon : public ADBTransportProtocol {
public:
    explicit SimulatedADBDaemon(uint32_t version = ADBConstants::versionV2,
        uint32_t maxPayload = ADBConstants::maxPayloadV2,
        std::string banner = "device::ro.product.name=sim;features=shell_v2,cmd");

    // The entries of a folder as the daemon lists them, without "." and ".."; an unknown folder lists
    // as empty, as adbd answers a folder it cannot open.
    void setFolder(const std::string& path, std::vector<ADBDentEntry> entries);

    void open() override;
    void close() noexcept override;
    void sendMessage(const ADBMessage& message) override;
    ADBMessage receiveMessage() override;

    // Every message the host sent, dropped ones included, oldest first.
    std::vector<ADBMessage> received() const;
    // Messages the daemon dropped for a wrong checksum.
    int droppedForChecksum() const;
    // Streams opened and not yet closed by either side.
    int openStreamCount() const;
    std::vector<std::string> violations() const;

private:
    struct Stream {
        uint32_t hostID;
        std::vector<uint8_t> requests;
        // Bytes still to be sent, and whether a WRTE waits for the host's OKAY.
        std::deque<uint8_t> pending;
        bool awaitingOkay = false;
    };

    void handleOpen(const ADBMessage& message);
    void handleWrite(const ADBMessage& message);
    void handleOkay(const ADBMessage& message);
    void serveRequests(uint32_t localID, Stream& stream);
    void sendNextWrite(uint32_t localID, Stream& stream);
    void answer(ADBCommand command, uint32_t arg0, uint32_t arg1, std::vector<uint8_t> payload = {});

    mutable std::mutex m_mutex;
    const uint32_t m_version;
    const uint32_t m_maxPayload;
    const std::string m_banner;
    bool m_isOpen = false;
    bool m_isConnected = false;
    uint32_t m_nextLocalID = 0x2A;
    std::map<std::string, std::vector<ADBDentEntry>> m_folders;
    std::map<uint32_t, Stream> m_streams;
    std::deque<ADBMessage> m_answers;
    std::vector<ADBMessage> m_received;
    int m_droppedForChecksum = 0;
    std::vector<std::string> m_violations;
};
