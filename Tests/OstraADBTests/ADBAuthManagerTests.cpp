#include "ADBKeyTestSupport.h"
#include "ADBTestSupport.h"
#include "OstraADB/ADBAuthManager.h"
#include "OstraADB/ADBError.h"
#include "OstraADB/InMemoryKeyStore.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <stdexcept>

using namespace ADBTestSupport;
using namespace ADBKeyTestSupport;

namespace {

// Android's public-key form of the fixed test key, worked out independently of the code under test:
// len 64, n0inv, n and rr = 2^4096 mod n as little-endian words, exponent 65537; then Base64.
const std::string expectedTestKeyBase64
    = "QAAAAO2FInkbYE9f+gGcHLtJ/IdOwV5t1skbYHXlrg8k79qVTQuFRC5MYnIOCJrTRH99j3ItaHATWrtmZiQTiXMVqWskJB1oHINX"
      "/TQgDFNR9NVcYdczGB5XqlkxQ5g8Jq6l0w8EZKUm32SBkNTP8lermTlu4RDzwCddGPCSScOHUnEVj4hIYvVeSqo6uUjh2ctj26gW"
      "7AlJs8D60tuUHTuSElC82YCGQg6mZbHPRNRtDTbI4iZ9BoTwkehk5LzsysqLuCBN/0g/JOoP0F5HiSjT9sRhMUEndBgnCEjM9ewU"
      "nEO58xoIJ3p+GNm+tgsYWvbSjqg2HR56J11zaM6+R1zOk5NX4ASepB/wWNxSiNEYFkMfUWFBH7+jnSv9sDs61l3RpG/Me7gqrBe4"
      "heQ8FngxcW5OMrA9UuNVJjDRJxW7JL8MmXSfRq7DGgxrPEFmcdu4IyAB9o9k2mBt7RnGhrTkjN0NL3Gqv9et2K3Mpz9HCjX+4hkM"
      "dxYUxR8XMCs41zSSEswZl+qpqUCo7mlc3jAmDag9ISvZgHsVG4K043WeZOkyf0h9eQyTYfra1wT3J7URBzdWPKWvRrsFuvyHhM0d"
      "FDf2KKm0CGR95XJllaJ3TRTqhKpsf9xrC51dTEZCAqMMQX0EclXEgnpuiM/weblgwg5VbTzSaZFmhPCGSkQXm4DDVyxSWgEAAQA=";

std::vector<uint8_t> base64Decode(const std::string& text)
{
    std::vector<uint8_t> out(text.size());
    const int length = EVP_DecodeBlock(
        out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return {};
    // EVP_DecodeBlock counts the bytes that the closing "=" characters stand for.
    std::size_t padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it)
        ++padding;
    out.resize(static_cast<std::size_t>(length) - padding);
    return out;
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16)
        | (uint32_t(bytes[offset + 3]) << 24);
}

std::string payloadText(const std::vector<uint8_t>& payload)
{
    return std::string(payload.begin(), payload.end());
}

const std::vector<uint8_t> token = { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB,
    0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0x02, 0x03, 0x04 };

// A store whose saving fails, optionally after another party stored a key meanwhile.
class FailingKeyStore : public KeyStore {
public:
    explicit FailingKeyStore(bool keyAppearsMeanwhile)
        : m_keyAppearsMeanwhile(keyAppearsMeanwhile)
    {
    }
    std::optional<std::string> loadPrivateKeyPEM(const std::string&) override
    {
        if (m_saveAttempted && m_keyAppearsMeanwhile)
            return std::string(testPrivateKeyPEM);
        return std::nullopt;
    }
    void storeNewPrivateKeyPEM(const std::string&, const std::string&) override
    {
        m_saveAttempted = true;
        throw std::runtime_error("disk full");
    }

private:
    bool m_keyAppearsMeanwhile;
    bool m_saveAttempted = false;
};

} // namespace

TEST(ADBAuthManagerTest, KeyTagIsTheFixedApplicationTag)
{
    EXPECT_EQ(managerWithTestKey()->keyTag(), "com.pellavine.adb.privatekey");
}

TEST(ADBAuthManagerTest, SignsTheTokenAsASHA1DigestWithPKCS1Padding)
{
    const auto manager = managerWithTestKey();
    const std::vector<uint8_t> signature = manager->sign(token);
    ASSERT_EQ(signature.size(), 256u);
    EXPECT_TRUE(verifiesAsSHA1Digest(testKey().get(), token, signature));

    // The signed block is SHA-1's DigestInfo prefix followed by the token itself, not by a hash of it.
    const std::vector<uint8_t> digestInfoSHA1
        = { 0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E, 0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14 };
    EXPECT_EQ(recoverSignedBlock(testKey().get(), signature), concat({ digestInfoSHA1, token }));
}

TEST(ADBAuthManagerTest, SignaturesAreDeterministic)
{
    const auto manager = managerWithTestKey();
    EXPECT_EQ(manager->sign(token), manager->sign(token));
    std::vector<uint8_t> other = token;
    other[0] ^= 1;
    EXPECT_NE(manager->sign(token), manager->sign(other));
}

TEST(ADBAuthManagerTest, TokenThatIsNoSHA1DigestCannotBeSigned)
{
    const auto manager = managerWithTestKey();
    for (std::size_t size : { 0u, 19u, 21u, 32u }) {
        SCOPED_TRACE(size);
        try {
            manager->sign(std::vector<uint8_t>(size, 1));
            ADD_FAILURE() << "signed a token of " << size << " bytes";
        } catch (const ADBError& error) {
            EXPECT_EQ(error.kind(), ADBError::Kind::authFailed);
            EXPECT_TRUE(error.detail().starts_with("Failed to sign challenge token: ")) << error.detail();
        }
    }
}

TEST(ADBAuthManagerTest, PublicKeyPayloadIsAndroidsKeyFormatThenUserAtHost)
{
    const std::vector<uint8_t> payload = managerWithTestKey()->getPublicKeyPayload();
    ASSERT_FALSE(payload.empty());
    EXPECT_EQ(payload.back(), 0);
    EXPECT_EQ(payloadText(payload), expectedTestKeyBase64 + " tester@workbench" + std::string(1, '\0'));
}

TEST(ADBAuthManagerTest, AndroidKeyStructureHoldsTheModulusAndMontgomeryValues)
{
    const std::vector<uint8_t> payload = managerWithTestKey()->getPublicKeyPayload();
    const std::string text = payloadText(payload);
    const std::vector<uint8_t> key = base64Decode(text.substr(0, text.find(' ')));
    ASSERT_EQ(key.size(), 524u);
    EXPECT_EQ(wordAt(key, 0), 64u);
    const uint32_t n0inv = wordAt(key, 4);
    EXPECT_EQ(static_cast<uint32_t>(n0inv * wordAt(key, 8)), 0xFFFFFFFFu); // n0inv * n[0] = -1 mod 2^32
    EXPECT_EQ(wordAt(key, 520), 65537u);

    BIGNUM* n = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(testKey().get(), OSSL_PKEY_PARAM_RSA_N, &n), 1);
    std::vector<uint8_t> modulus(256);
    BN_bn2lebinpad(n, modulus.data(), 256);
    EXPECT_EQ(std::vector<uint8_t>(key.begin() + 8, key.begin() + 264), modulus);

    BIGNUM* rr = BN_lebin2bn(key.data() + 264, 256, nullptr);
    BIGNUM* expected = BN_new();
    BN_CTX* context = BN_CTX_new();
    BN_set_bit(expected, 4096);
    BN_mod(expected, expected, n, context);
    EXPECT_EQ(BN_cmp(rr, expected), 0);
    BN_CTX_free(context);
    BN_free(expected);
    BN_free(rr);
    BN_free(n);
}

TEST(ADBAuthManagerTest, PayloadIsStableAndHasOneSpaceAndOneAt)
{
    const auto manager = managerWithTestKey();
    const std::vector<uint8_t> first = manager->getPublicKeyPayload();
    EXPECT_EQ(manager->getPublicKeyPayload(), first);
    const std::string text = payloadText(first);
    const std::string tail = text.substr(text.find(' '));
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 1);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), '@'), 1);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\0'), 1);
}

TEST(ADBAuthManagerTest, ComputerWithoutANameUsesTheFallbackHostName)
{
    const ADBAuthManager manager(storeWithTestKey(), [] {
        return ADBAuthManager::HostIdentity { "tester", std::nullopt };
    });
    const std::string text = payloadText(manager.getPublicKeyPayload());
    EXPECT_TRUE(text.ends_with(" tester@macOS" + std::string(1, '\0'))) << text;
}

TEST(ADBAuthManagerTest, CurrentIdentityNamesTheUser)
{
    const ADBAuthManager::HostIdentity identity = ADBAuthManager::HostIdentity::current();
    EXPECT_FALSE(identity.userName.empty());
    if (identity.computerName) {
        EXPECT_FALSE(identity.computerName->empty());
    }
}

TEST(ADBAuthManagerTest, CreatesTheKeyOnceAndFindsItAfterwards)
{
    auto store = std::make_shared<InMemoryKeyStore>();
    const ADBAuthManager first(store, &testIdentity);
    const std::vector<uint8_t> payload = first.getPublicKeyPayload();
    EXPECT_EQ(store->keyCount(), 1u);
    const std::optional<std::string> pem = store->loadPrivateKeyPEM("com.pellavine.adb.privatekey");
    ASSERT_TRUE(pem);
    EXPECT_TRUE(pem->starts_with("-----BEGIN PRIVATE KEY-----"));

    // A second manager on the same store shares the key, and so does every later call.
    const ADBAuthManager second(store, &testIdentity);
    EXPECT_EQ(second.getPublicKeyPayload(), payload);
    EXPECT_EQ(first.getPublicKeyPayload(), payload);
    EXPECT_EQ(store->keyCount(), 1u);

    const ADBAuthManager::PrivateKey key = second.getOrCreatePrivateKey();
    EXPECT_EQ(EVP_PKEY_get_bits(key.get()), 2048);
    EXPECT_TRUE(verifiesAsSHA1Digest(key.get(), token, first.sign(token)));
}

TEST(ADBAuthManagerTest, UnusableStoredKeyIsNeverReplaced)
{
    const std::string notAKey = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
    auto store = std::make_shared<InMemoryKeyStore>();
    store->storeNewPrivateKeyPEM(ADBAuthManager::defaultKeyTag, notAKey);
    const ADBAuthManager manager(store, &testIdentity);
    try {
        manager.getPublicKeyPayload();
        ADD_FAILURE() << "used a key that cannot be read";
    } catch (const ADBError& error) {
        EXPECT_EQ(error.kind(), ADBError::Kind::authFailed);
        EXPECT_TRUE(error.detail().starts_with("Failed to generate RSA key: ")) << error.detail();
    }
    EXPECT_EQ(store->loadPrivateKeyPEM(ADBAuthManager::defaultKeyTag), notAKey);
}

TEST(ADBAuthManagerTest, StoreFailureIsAKeyGenerationFailure)
{
    const ADBAuthManager manager(std::make_shared<FailingKeyStore>(false), &testIdentity);
    try {
        manager.sign(token);
        ADD_FAILURE() << "signed without a stored key";
    } catch (const ADBError& error) {
        EXPECT_EQ(error.description(), "ADB Authentication failed: Failed to generate RSA key: disk full");
    }
}

TEST(ADBAuthManagerTest, KeyStoredMeanwhileByAnotherManagerWins)
{
    const ADBAuthManager manager(std::make_shared<FailingKeyStore>(true), &testIdentity);
    EXPECT_EQ(manager.sign(token), managerWithTestKey()->sign(token));
}
