#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <array>

// SHA-256 for whole masters, which saves and recoveries take of files of a hundred megabytes and
// more: with the processor's own SHA instructions where it has them (several times the speed of the
// portable code), else the portable code of QCryptographicHash. Both give the same digest.
namespace masters {

class Sha256 {
public:
    Sha256();
    void addData(QByteArrayView data);
    // The digest, hex; the object then starts over.
    QByteArray hexResult();

private:
    void blocks(const uchar *data, qsizetype count);

    bool native_;
    QCryptographicHash portable_{QCryptographicHash::Sha256};
    std::array<quint32, 8> state_{};
    std::array<uchar, 64> pending_{};
    qsizetype pendingSize_ = 0;
    quint64 total_ = 0;
};

} // namespace masters
