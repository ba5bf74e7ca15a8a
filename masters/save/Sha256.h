#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

struct evp_md_ctx_st;

// SHA-256 for whole masters, which saves and recoveries take of files of a hundred megabytes and
// more: through libcrypto, which uses the processor's SHA or vector instructions where it has them
// (several times the speed of QCryptographicHash's portable code).
namespace masters {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void addData(QByteArrayView data);
    // The digest, hex; the object then starts over.
    QByteArray hexResult();

private:
    struct Free {
        void operator()(evp_md_ctx_st *context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

} // namespace masters
