#pragma once

#include <optional>
#include <string>

// Keeps the host's private key as PEM text under a tag (an identifier, not secret material). A store
// never replaces a key it holds, so a key once handed to a device stays the one the device knows.
// Implementations never log or copy the PEM anywhere else.
class KeyStore {
public:
    virtual ~KeyStore() = default;

    // The PEM stored under tag, or nothing when there is none. Throws (a std::exception) when the store
    // holds something under tag that cannot be read.
    virtual std::optional<std::string> loadPrivateKeyPEM(const std::string& tag) = 0;
    // Stores the PEM under tag. Throws when something is stored under tag already or the store fails;
    // nothing is left half-written.
    virtual void storeNewPrivateKeyPEM(const std::string& tag, const std::string& pem) = 0;
};
