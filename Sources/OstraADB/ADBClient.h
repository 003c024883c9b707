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
class ADBClient {
public:
    ADBClient(std::shared_ptr<ADBTransportProtocol> transport, std::shared_ptr<ADBAuthManager> authManager);

    // Opens the transport and performs the handshake. A first answer that is neither CNXN nor an AUTH
    // token ends the call without an error and without connecting.
    void connect();
    // Closes the transport; the device features are kept.
    void disconnect() noexcept;
    // The entries of a device folder in the device's order, without "." and "..".
    std::vector<ADBDentEntry> listDirectory(std::string_view path);

    bool isConnected() const;
    std::vector<std::string> deviceFeatures() const;

private:
    ADBMessage makeMessage(
        ADBCommand command, uint32_t arg0, uint32_t arg1, std::vector<uint8_t> payload = {}) const;
    bool takeConnection(const ADBMessage& answer);
    bool authenticateWithSignature(const ADBMessage& tokenMessage);
    void parseFeatures(const std::vector<uint8_t>& banner);
    void endListing(uint32_t localID, uint32_t remoteID) noexcept;

    mutable std::mutex m_mutex;
    const std::shared_ptr<ADBTransportProtocol> m_transport;
    const std::shared_ptr<ADBAuthManager> m_authManager;
    uint32_t m_localChannelCounter = 1;
    bool m_isConnected = false;
    std::vector<std::string> m_deviceFeatures;
};
