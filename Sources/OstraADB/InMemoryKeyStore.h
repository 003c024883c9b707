#pragma once

#include "KeyStore.h"

#include <map>
#include <mutex>

// A key store that lives only as long as the object, for tests and for callers that keep the key
// themselves.
class InMemoryKeyStore : public KeyStore {
public:
    InMemoryKeyStore() = default;
    ~InMemoryKeyStore() override;

    std::optional<std::string> loadPrivateKeyPEM(const std::string& tag) override;
    void storeNewPrivateKeyPEM(const std::string& tag, const std::string& pem) override;

    std::size_t keyCount() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_keys;
};
