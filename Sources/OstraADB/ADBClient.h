#pragma once

#include "ADBAuthManager.h"
#include "ADBDentEntry.h"
#include "ADBMessage.h"
#include "ADBTransportProtocol.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The host side of one ADB connection over a given transport: the CNXN handshake with RSA authentication
// when the device asks for it, the device's feature list, and folder listings through the "sync:" service.
// Each public operation holds the client's lock for its whole run, so operations never interleave.
// The client sets no time-outs; how long a receive may wait is the transport's affair.
//
// Every message sent carries its payload checksum (adbd of protocol version 0x01000000 drops one whose
// checksum does not match) and no payload larger than the device's maximum from its CNXN. Messages are
// matched to their stream by the local and remote ids; those of a stream that has ended are dropped.
class ADBClient {
public:
    ADBClient(std::shared_ptr<ADBTransportProtocol> transport, std::shared_ptr<ADBAuthManager> authManager);

    // Opens the transport and performs the handshake. A first answer that is neither CNXN nor an AUTH
    // token ends the call without an error and without connecting.
    void connect();
    // Closes the transport; the device features are kept.
    void disconnect() noexcept;
    // The entries of a device folder in the device's order, without "." and "..". The listing ends at
    // the device's DONE record; the stream is then ended with QUIT and CLSE.
    std::vector<ADBDentEntry> listDirectory(std::string_view path);

    bool isConnected() const;
    std::vector<std::string> deviceFeatures() const;
    // The protocol version and maximum payload from the device's CNXN; before one, version 1's values.
    uint32_t peerVersion() const;
    uint32_t peerMaxPayload() const;

    // Messages the device may still send for an ended stream before its own CLSE, when the client waits
    // for that CLSE; the wait ends earlier when the transport's receive fails (its time-out).
    static constexpr int closeWaitMessageLimit = 16;

private:
    ADBMessage makeMessage(
        ADBCommand command, uint32_t arg0, uint32_t arg1, std::vector<uint8_t> payload = {}) const;
    bool takeConnection(const ADBMessage& answer);
    bool authenticateWithSignature(const ADBMessage& tokenMessage);
    void parseFeatures(const std::vector<uint8_t>& banner);
    // Sends a WRTE for each piece of `bytes` that fits the device's maximum payload, waiting for the
    // device's OKAY between two pieces, as the stream's flow control asks.
    void writeToStream(uint32_t localID, uint32_t remoteID, const std::vector<uint8_t>& bytes);
    // The next message of the stream; messages of other streams are dropped.
    ADBMessage receiveForStream(uint32_t localID, uint32_t remoteID);
    uint32_t openSyncStream(uint32_t localID);
    void endListing(uint32_t localID, uint32_t remoteID) noexcept;
    // Waits, within closeWaitMessageLimit messages and the transport's time-out, for the device's CLSE.
    void awaitPeerClose(uint32_t localID, uint32_t remoteID) noexcept;

    mutable std::mutex m_mutex;
    const std::shared_ptr<ADBTransportProtocol> m_transport;
    const std::shared_ptr<ADBAuthManager> m_authManager;
    uint32_t m_localChannelCounter = 1;
    bool m_isConnected = false;
    std::vector<std::string> m_deviceFeatures;
    uint32_t m_peerVersion = 0x01000000;
    uint32_t m_peerMaxPayload = 4096;
};
