/*
 * Gets the host's RSA key for the ADB handshake and derives the two values the handshake sends
 * from it: a PKCS#1 signature over the device's token, and the Android binary public key followed
 * by the user@host text. Both sign and getPublicKeyPayload go through getOrCreatePrivateKey. It
 * first tries loadStoredKey, which reads a PEM from the key store and parses it, and only
 * generates and stores a new key when that yields nothing. Each PEM string is bound to a
 * ScopedCleanse while it is in use. OpenSSL failures are either cleared from the error queue or
 * reported as ADBError::authFailed with the text from takeOpenSSLErrorText.
 */
#include "ADBAuthManager.h"

#include "ADBError.h"
#include "ByteOrder.h"
#include "FileKeyStore.h"
#include "OpenSSLHandles.h"

#include <cstdlib>
#include <openssl/core_names.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <pwd.h>
#include <unistd.h>

using namespace OstraADBInternal;

namespace {

// 2048 / 8 = 256 bytes, which is also 64 little-endian 32-bit words in the Android structure.
constexpr std::size_t modulusBytes = ADBAuthManager::keySizeInBits / 8;

// Wraps the key with EVP_PKEY_free as deleter; a null key gives a PrivateKey that tests false.
ADBAuthManager::PrivateKey adopt(EVP_PKEY* key)
{
    return ADBAuthManager::PrivateKey(key, &EVP_PKEY_free);
}

// Never prompts: a PEM that wants a pass phrase is simply not usable here.
int refusePassphrase(char*, int, int, void*)
{
    return -1;
}

// Gives null for unparsable or encrypted PEM and for any key that is not 2048-bit RSA, so callers
// treat such a stored key as absent.
ADBAuthManager::PrivateKey parsePrivateKeyPEM(const std::string& pem)
{
    // A read-only memory BIO over the string's own bytes; pem outlives bio within this function.
    BIOPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio)
        return nullptr;
    ADBAuthManager::PrivateKey key
        = adopt(PEM_read_bio_PrivateKey(bio.get(), nullptr, &refusePassphrase, nullptr));
    // A failed parse leaves entries on the OpenSSL error queue; clearing them keeps a later
    // takeOpenSSLErrorText from reporting this failure instead of its own.
    ERR_clear_error();
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA
        || EVP_PKEY_get_bits(key.get()) != ADBAuthManager::keySizeInBits)
        return nullptr;
    return key;
}

// Serialises the key as unencrypted PEM (no cipher, no pass phrase) and throws authFailed if that
// fails.
std::string privateKeyPEM(EVP_PKEY* key)
{
    // Secure memory BIO: its buffer is wiped when freed.
    BIOPtr bio(BIO_new(BIO_s_secmem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw ADBError::authFailed("Failed to generate RSA key: " + takeOpenSSLErrorText());
    // BIO_get_mem_data points into the BIO's buffer, so the bytes are copied into the string
    // before bio is freed.
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string base64(std::span<const uint8_t> bytes)
{
    // 4 characters per started 3-byte group plus room for the NUL that EVP_EncodeBlock writes; for
    // 524 bytes: (526 / 3) = 175 groups, 700 characters, a 701-byte buffer.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    // EVP_EncodeBlock's count excludes the NUL, so resizing drops it: 700 for the public key.
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// The BIGNUM allocated by EVP_PKEY_get_bn_param is handed to BignumPtr; null when the parameter
// cannot be read.
BignumPtr bignumParameter(const EVP_PKEY* key, const char* name)
{
    BIGNUM* value = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &value) != 1)
        return nullptr;
    return BignumPtr(value);
}

} // namespace

ADBAuthManager::HostIdentity ADBAuthManager::HostIdentity::current()
{
    HostIdentity identity;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* result = nullptr;
    // The passwd strings live in buffer, so pw_name is copied before buffer goes out of scope;
    // when both look-ups fail userName stays empty.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result
        && result->pw_name)
        identity.userName = result->pw_name;
    else if (const char* user = std::getenv("USER"))
        identity.userName = user;

    char host[256] = {};
    // Passing one byte less than the array keeps the last byte NUL even if the name is truncated;
    // an empty name leaves computerName unset.
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0')
        identity.computerName = std::string(host);
    return identity;
}

// Keeps the key in a FileKeyStore and takes the identity from HostIdentity::current.
ADBAuthManager::ADBAuthManager()
    : ADBAuthManager(std::make_shared<FileKeyStore>())
{
}

ADBAuthManager::ADBAuthManager(std::shared_ptr<KeyStore> keyStore, std::function<HostIdentity()> identity)
    : m_keyTag(defaultKeyTag)
    , m_keyStore(std::move(keyStore))
    , m_identity(std::move(identity))
{
}

ADBAuthManager::PrivateKey ADBAuthManager::loadStoredKey() const
{
    std::optional<std::string> pem;
    try {
        // loadPrivateKeyPEM gives nullopt when nothing is stored under the tag.
        pem = m_keyStore->loadPrivateKeyPEM(m_keyTag);
    } catch (const std::exception&) {
        // An unreadable entry counts as no key; storing a new one then fails and says why.
        return nullptr;
    }
    if (!pem)
        return nullptr;
    ScopedCleanse wipe(*pem);
    return parsePrivateKeyPEM(*pem);
}

// Nothing is cached: every call reads the store again, and a key is generated only when none can
// be loaded.
ADBAuthManager::PrivateKey ADBAuthManager::getOrCreatePrivateKey() const
{
    if (PrivateKey key = loadStoredKey())
        return key;

    // The key is made before anything is stored, so a failed generation leaves the store
    // untouched.
    PrivateKey key = adopt(EVP_RSA_gen(static_cast<unsigned int>(keySizeInBits)));
    if (!key) {
        std::string reason = takeOpenSSLErrorText();
        throw ADBError::authFailed(
            "Failed to generate RSA key: " + (reason.empty() ? "Unknown keygen error" : reason));
    }
    std::string pem = privateKeyPEM(key.get());
    ScopedCleanse wipe(pem);
    try {
        m_keyStore->storeNewPrivateKeyPEM(m_keyTag, pem);
    } catch (const std::exception& error) {
        // Another manager may have stored its key between our look-up and now; that key wins.
        if (PrivateKey stored = loadStoredKey())
            return stored;
        throw ADBError::authFailed(std::string("Failed to generate RSA key: ") + error.what());
    }
    return key;
}

std::vector<uint8_t> ADBAuthManager::sign(std::span<const uint8_t> token) const
{
    const PrivateKey key = getOrCreatePrivateKey();
    auto fail = [] {
        std::string reason = takeOpenSSLErrorText();
        return ADBError::authFailed(
            "Failed to sign challenge token: " + (reason.empty() ? "Unknown signature error" : reason));
    };
    EVPKeyContextPtr context(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!context || EVP_PKEY_sign_init(context.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha1()) != 1)
        throw fail();
    // The first call with a null buffer only asks for the signature size (256 bytes for this key);
    // the second writes it and may lower length.
    std::size_t length = 0;
    if (EVP_PKEY_sign(context.get(), nullptr, &length, token.data(), token.size()) != 1)
        throw fail();
    std::vector<uint8_t> signature(length);
    if (EVP_PKEY_sign(context.get(), signature.data(), &length, token.data(), token.size()) != 1)
        throw fail();
    signature.resize(length);
    return signature;
}

std::optional<std::vector<uint8_t>> ADBAuthManager::androidPublicKey(const EVP_PKEY* key)
{
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA || EVP_PKEY_get_bits(key) != keySizeInBits)
        return std::nullopt;
    const BignumPtr modulus = bignumParameter(key, OSSL_PKEY_PARAM_RSA_N);
    const BignumPtr exponent = bignumParameter(key, OSSL_PKEY_PARAM_RSA_E);
    BignumContextPtr context(BN_CTX_new());
    BignumPtr rr(BN_new());
    // The exponent must fit the structure's single 32-bit word, and an odd modulus is needed for
    // n[0] to have an inverse mod 2^32.
    if (!modulus || !exponent || !context || !rr || BN_num_bits(exponent.get()) > 32
        || !BN_is_odd(modulus.get()))
        return std::nullopt;

    // Pads to exactly 256 bytes, least significant first; it fails only if the modulus does not
    // fit.
    std::vector<uint8_t> modulusLE(modulusBytes);
    if (BN_bn2lebinpad(modulus.get(), modulusLE.data(), static_cast<int>(modulusLE.size())) < 0)
        return std::nullopt;

    // n0inv = -1 / n[0] mod 2^32, for the device's Montgomery arithmetic. Newton's iteration doubles the
    // correct low bits each round: 3 → 6 → 12 → 24 → 48 ≥ 32.
    const uint32_t n0 = readUInt32LE(modulusLE, 0);
    uint32_t inverse = n0; // n0 * n0 ≡ 1 mod 8 for odd n0, so 3 bits are right to start with
    for (int round = 0; round < 4; ++round)
        inverse *= 2u - n0 * inverse;
    // Negating makes n0 * n0inv ≡ -1 mod 2^32, the sign the Montgomery constant needs.
    const uint32_t n0inv = 0u - inverse;

    // rr = (2^2048)^2 mod n.
    std::vector<uint8_t> rrLE(modulusBytes);
    // Setting bit 4096 of the fresh zero BIGNUM gives 2^4096, that is R squared with R = 2^2048,
    // before reducing mod n.
    if (BN_set_bit(rr.get(), 2 * keySizeInBits) != 1
        || BN_mod(rr.get(), rr.get(), modulus.get(), context.get()) != 1
        || BN_bn2lebinpad(rr.get(), rrLE.data(), static_cast<int>(rrLE.size())) < 0)
        return std::nullopt;

    // Layout: 4 (word count) + 4 (n0inv) + 256 (n) + 256 (rr) + 4 (exponent) = 524 bytes.
    std::vector<uint8_t> out;
    out.reserve(androidPublicKeySize);
    appendUInt32LE(out, static_cast<uint32_t>(modulusBytes / 4));
    appendUInt32LE(out, n0inv);
    out.insert(out.end(), modulusLE.begin(), modulusLE.end());
    out.insert(out.end(), rrLE.begin(), rrLE.end());
    appendUInt32LE(out, static_cast<uint32_t>(BN_get_word(exponent.get())));
    return out;
}

std::vector<uint8_t> ADBAuthManager::getPublicKeyPayload() const
{
    const PrivateKey key = getOrCreatePrivateKey();
    const std::optional<std::vector<uint8_t>> publicKey = androidPublicKey(key.get());
    // Clears what a failed export left queued, since that failure is reported with fixed text.
    ERR_clear_error();
    if (!publicKey)
        throw ADBError::authFailed("Failed to export public key representation");

    // The identity is fetched on each call, so changes to the user or host name are picked up.
    const HostIdentity identity = m_identity();
    const std::string computerName = identity.computerName.value_or(fallbackComputerName);
    const std::string text = base64(*publicKey) + " " + identity.userName + "@" + computerName;
    std::vector<uint8_t> payload(text.begin(), text.end());
    // The device reads the payload as a NUL-terminated string.
    payload.push_back(0);
    return payload;
}
