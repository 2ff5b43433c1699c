// SHA-256 on OpenSSL.
#include <openssl/evp.h>

#include "platform/sys/hash.h"

namespace zibble {

// Owns one OpenSSL digest context for the object's whole life, initialized on construction so that
// update can follow at once.
struct Sha256::Impl {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    Impl() { EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr); }
    ~Impl() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {}
Sha256::~Sha256() = default;

void Sha256::update(std::string_view data) {
    if (!data.empty()) EVP_DigestUpdate(impl_->ctx, data.data(), data.size());
}

std::string Sha256::finish_hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    // For SHA-256 n becomes 32, giving 64 hex digits. A finalized context takes no more data until
    // it is initialized again.
    EVP_DigestFinal_ex(impl_->ctx, md, &n);
    EVP_DigestInit_ex(impl_->ctx, EVP_sha256(), nullptr);
    return hex_lower(std::string_view(reinterpret_cast<const char*>(md), n));
}

}  // namespace zibble
