#pragma once

#include "OstraADB/ADBAuthManager.h"
#include "OstraADB/InMemoryKeyStore.h"
#include "TestKey.h"

#include <gtest/gtest.h>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <span>
#include <string>
#include <vector>

// Key helpers for the authentication and client tests: the fixed test key in a store, and signature
// checks made with OpenSSL directly rather than through the code under test.
namespace ADBKeyTestSupport {

inline ADBAuthManager::HostIdentity testIdentity()
{
    return { "tester", std::string("workbench") };
}

inline std::shared_ptr<InMemoryKeyStore> storeWithTestKey()
{
    auto store = std::make_shared<InMemoryKeyStore>();
    store->storeNewPrivateKeyPEM(ADBAuthManager::defaultKeyTag, testPrivateKeyPEM);
    return store;
}

inline std::shared_ptr<ADBAuthManager> managerWithTestKey()
{
    return std::make_shared<ADBAuthManager>(storeWithTestKey(), &testIdentity);
}

inline std::shared_ptr<EVP_PKEY> testKey()
{
    BIO* bio = BIO_new_mem_buf(testPrivateKeyPEM, -1);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return std::shared_ptr<EVP_PKEY>(key, &EVP_PKEY_free);
}

// What the device does with a signature: RSA PKCS#1 v1.5 verification of the token as a SHA-1 digest.
inline bool verifiesAsSHA1Digest(
    EVP_PKEY* key, std::span<const uint8_t> token, std::span<const uint8_t> signature)
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new(key, nullptr), &EVP_PKEY_CTX_free);
    return context && EVP_PKEY_verify_init(context.get()) == 1
        && EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1
        && EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha1()) == 1
        && EVP_PKEY_verify(context.get(), signature.data(), signature.size(), token.data(), token.size())
        == 1;
}

// The signed block with the padding taken off: the DigestInfo (algorithm and digest) that was signed.
inline std::vector<uint8_t> recoverSignedBlock(EVP_PKEY* key, std::span<const uint8_t> signature)
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new(key, nullptr), &EVP_PKEY_CTX_free);
    std::vector<uint8_t> out(512);
    std::size_t length = out.size();
    if (!context || EVP_PKEY_verify_recover_init(context.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_verify_recover(context.get(), out.data(), &length, signature.data(), signature.size())
            != 1)
        return {};
    out.resize(length);
    return out;
}

} // namespace ADBKeyTestSupport
