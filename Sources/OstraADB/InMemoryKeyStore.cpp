/*
 * Keeps PEM keys in a mutex-guarded map, refuses a second key under the same tag and wipes the
 * stored key text with OPENSSL_cleanse on destruction.
 */
#include "InMemoryKeyStore.h"

#include <openssl/crypto.h>
#include <stdexcept>

InMemoryKeyStore::~InMemoryKeyStore()
{
    for (auto& [tag, pem] : m_keys)
        OPENSSL_cleanse(pem.data(), pem.size());
}

std::optional<std::string> InMemoryKeyStore::loadPrivateKeyPEM(const std::string& tag)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_keys.find(tag);
    if (found == m_keys.end())
        return std::nullopt;
    // Returns a copy, which the destructor's cleanse does not reach.
    return found->second;
}

void InMemoryKeyStore::storeNewPrivateKeyPEM(const std::string& tag, const std::string& pem)
{
    std::lock_guard lock(m_mutex);
    if (!m_keys.try_emplace(tag, pem).second)
        throw std::runtime_error("A key is already stored under " + tag);
}

std::size_t InMemoryKeyStore::keyCount() const
{
    std::lock_guard lock(m_mutex);
    return m_keys.size();
}
