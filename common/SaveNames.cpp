#include "common/SaveNames.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace savenames {

namespace {

const QString Marker = QStringLiteral(".harbrook-");
constexpr int SuffixLength = 6;

// The longest name a folder takes, in bytes, and the most a save adds to a master's name:
// ".", the marker and "save-" with the suffix.
constexpr int NameLimit = 255;
constexpr int LongestAddition = 1 + 10 + 5 + SuffixLength;
constexpr int DigestLength = 16;

} // namespace

bool isSuffix(QStringView text)
{
    if (text.size() != SuffixLength)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// No short name's stem ends like a long one's (a digest is no marker), so the two forms never meet.
QString stemOf(const QString &name)
{
    const QByteArray bytes = QFile::encodeName(name);
    if (bytes.size() + LongestAddition <= NameLimit)
        return QLatin1Char('.') + name + Marker;
    const QByteArray digest =
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(DigestLength);
    qsizetype head = NameLimit - LongestAddition - DigestLength - 1;
    while (head > 0 && (static_cast<unsigned char>(bytes[head]) & 0xc0) == 0x80)
        --head;
    return QLatin1Char('.') + QFile::decodeName(bytes.left(head)) + Marker + QString::fromLatin1(digest) +
           QLatin1Char('-');
}

QString markedPath(const QString &target, const QString &kind)
{
    const QFileInfo info(target);
    return info.path() + QLatin1Char('/') + stemOf(info.fileName()) + kind;
}

QString lockPath(const QString &masterTarget)
{
    return markedPath(masterTarget, QStringLiteral("lock"));
}

std::optional<JournalName> journalName(const QString &fileName, const QString &masterName)
{
    const QString stem = stemOf(masterName);
    if (!fileName.startsWith(stem))
        return std::nullopt;
    const QStringView rest = QStringView(fileName).mid(stem.size());
    for (const bool done : {false, true}) {
        const QString kind = done ? QStringLiteral("done-") : QStringLiteral("save-");
        if (rest.startsWith(kind) && isSuffix(rest.mid(kind.size())))
            return JournalName{rest.mid(kind.size()).toString(), done};
    }
    return std::nullopt;
}

} // namespace savenames
