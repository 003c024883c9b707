#pragma once

#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <string>

// Owning handles for the OpenSSL objects the library uses, so that nothing leaks on an error path.
namespace OstraADBInternal {

struct EVPKeyContextDeleter {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct BIODeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct BignumDeleter {
    void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
struct BignumContextDeleter {
    void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};

using EVPKeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, EVPKeyContextDeleter>;
using BIOPtr = std::unique_ptr<BIO, BIODeleter>;
using BignumPtr = std::unique_ptr<BIGNUM, BignumDeleter>;
using BignumContextPtr = std::unique_ptr<BN_CTX, BignumContextDeleter>;

// Wipes a string that held key material when it goes out of scope.
class ScopedCleanse {
public:
    explicit ScopedCleanse(std::string& text)
        : m_text(text)
    {
    }
    ~ScopedCleanse() { OPENSSL_cleanse(m_text.data(), m_text.size()); }
    ScopedCleanse(const ScopedCleanse&) = delete;
    ScopedCleanse& operator=(const ScopedCleanse&) = delete;

private:
    std::string& m_text;
};

// The reason of the most recent OpenSSL error, or empty when OpenSSL recorded none; empties the queue so
// that later calls start clean.
inline std::string takeOpenSSLErrorText()
{
    unsigned long last = 0;
    while (unsigned long code = ERR_get_error())
        last = code;
    if (last == 0)
        return {};
    char buffer[256];
    ERR_error_string_n(last, buffer, sizeof buffer);
    return buffer;
}

} // namespace OstraADBInternal
