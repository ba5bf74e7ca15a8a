#include "masters/save/Sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace masters {

namespace {

// libcrypto fails these calls only when it cannot allocate its context: nothing a save can go on
// from, and a digest that silently misses data would prove the wrong file.
void check(int ok)
{
    if (ok != 1)
        std::abort();
}

} // namespace

void Sha256::Free::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new())
{
    if (!context_)
        std::abort();
    check(EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr));
}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView data)
{
    check(EVP_DigestUpdate(context_.get(), data.data(), size_t(data.size())));
}

QByteArray Sha256::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    check(EVP_DigestFinal_ex(context_.get(), digest, &size));
    check(EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr));
    return QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex();
}

} // namespace masters
