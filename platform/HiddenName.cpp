#include "platform/HiddenName.h"

#include <QCryptographicHash>

namespace platform {

namespace {

// The longest name a folder takes, in bytes; the marker after the name; how much of the digest a
// long name's stem carries.
constexpr qsizetype NameLimit = 255;
constexpr QByteArrayView Marker = ".harbrook-";
constexpr qsizetype DigestLength = 16;

} // namespace

QByteArray hiddenNameStem(const QByteArray &name, QByteArrayView kind, qsizetype afterLength)
{
    const QByteArray marker = Marker.toByteArray() + kind.toByteArray();
    const qsizetype addition = 1 + marker.size() + afterLength;
    if (name.size() + addition <= NameLimit)
        return '.' + name + marker;
    const QByteArray digest =
        QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(DigestLength);
    qsizetype head = NameLimit - addition - DigestLength - 1;
    while (head > 0 && (static_cast<unsigned char>(name[head]) & 0xc0) == 0x80)
        --head;
    return '.' + name.left(head) + marker + digest + '-';
}

bool isHiddenNameSuffix(QByteArrayView text)
{
    if (text.size() != HiddenNameSuffixLength)
        return false;
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace platform
