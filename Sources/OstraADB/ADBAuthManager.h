#pragma once

#include "KeyStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Owns the host's ADB key: a 2048-bit RSA key pair kept in a KeyStore under a fixed tag, created on first
// use and looked up anew by every operation, so managers sharing a store share the key. Signs the
// device's AUTH tokens and produces the public-key payload that a device shows to its user. Holds no
// mutable state; any thread may call it. Every failure is ADBError::authFailed.
class ADBAuthManager {
public:
    // Who the key belongs to, as the device's authorisation prompt shows it ("user@host").
    struct HostIdentity {
        std::string userName;
        // The computer's name; nothing when the system gives none.
        std::optional<std::string> computerName;

        // The effective user's login name and the host name.
        static HostIdentity current();
    };

    using PrivateKey = std::shared_ptr<EVP_PKEY>;

    static constexpr const char* defaultKeyTag = "com.pellavine.adb.privatekey";
    // The host part used when the computer has no name.
    static constexpr const char* fallbackComputerName = "macOS";
    static constexpr int keySizeInBits = 2048;
    // Android's RSAPublicKey structure for a 2048-bit key: len, n0inv, n[64], rr[64], exponent.
    static constexpr std::size_t androidPublicKeySize = 524;

    // The key in the user's config folder (FileKeyStore) and the current user and host.
    ADBAuthManager();
    explicit ADBAuthManager(
        std::shared_ptr<KeyStore> keyStore, std::function<HostIdentity()> identity = &HostIdentity::current);

    const std::string& keyTag() const { return m_keyTag; }

    PrivateKey getOrCreatePrivateKey() const;
    // RSA PKCS#1 v1.5 over the token taken as an already computed SHA-1 digest (so it must be 20 bytes):
    // the DigestInfo names SHA-1 and holds the token. 256 bytes for this key size.
    std::vector<uint8_t> sign(std::span<const uint8_t> token) const;
    // Base64 of the Android public key structure, " ", user, "@", computer name, then one NUL byte.
    std::vector<uint8_t> getPublicKeyPayload() const;

    // The key's public half in the binary form Android's adbd reads (little-endian 32-bit words);
    // nothing for a key that is not 2048-bit RSA with a 32-bit exponent.
    static std::optional<std::vector<uint8_t>> androidPublicKey(const EVP_PKEY* key);

private:
    PrivateKey loadStoredKey() const;

    std::string m_keyTag;
    std::shared_ptr<KeyStore> m_keyStore;
    std::function<HostIdentity()> m_identity;
};
