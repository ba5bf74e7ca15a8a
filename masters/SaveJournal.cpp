/*
 * Names and records the files a master save works with beside its targets: hidden names derived
 * from the master's name, the journal text that records both targets' folders and the old and new
 * identities of master and width file, and the identities that tell whether a name still holds the
 * same file. stemOf gives every hidden name a common prefix, and journalPath, keptPath, madePath
 * and lockPath append a kind to it through markedPath; journalName recognizes a directory entry as
 * one of a master's journals. SaveJournal::text and parse are exact inverses: parse accepts only
 * text that text() would write back byte for byte. identityAt and identityOf take a regular file's
 * device, inode, size, nanosecond modification time and, up to DigestLimit bytes, its SHA-256.
 */
#include "SaveJournal.h"

#include "platform/AtomicFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace masters {

namespace {

// The first line of every journal text() writes; FirstMagic is the first line isFirstJournal looks
// for.
const QByteArray Magic = "harbrook master save 2";
const QByteArray FirstMagic = "harbrook master save 1";
const QString Marker = QStringLiteral(".harbrook-");
// Six ASCII letters or digits, as isSuffix checks; LongestAddition counts on this length.
constexpr int SuffixLength = 6;

// The path's bytes as the file system calls take them; stemOf measures name lengths in these
// bytes, not in characters.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Exactly six ASCII letters or digits; anything else in a journal or a directory entry is not a
// suffix.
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

// The longest name a folder takes, in bytes, and the most a save adds to a master's name:
// ".", the marker and "save-" with the suffix.
constexpr int NameLimit = 255;
// 1 for the leading dot, 10 for the marker, 5 for "save-" or "done-", and the suffix; "old-",
// "new-" and "lock" add no more than this.
constexpr int LongestAddition = 1 + 10 + 5 + SuffixLength;
constexpr int DigestLength = 16;

// What the hidden names of the file called name begin with: ".<name>.harbrook-". A name too long
// for that keeps a head cut at a whole character, and the digest of the whole name tells it from
// every other: ".<head>.harbrook-<digest>-". No short name's stem ends like that (a digest is no
// marker), so the two forms never meet.
QString stemOf(const QString &name)
{
    // Example: a 233-byte name takes 233 + 22 = 255 and keeps the short form; a 234-byte name gets
    // a head of at most 255 - 22 - 16 - 1 = 216 bytes, so its stem is at most 1 + 216 + 10 + 16 +
    // 1 = 244 bytes and its longest hidden name 255.
    const QByteArray bytes = native(name);
    if (bytes.size() + LongestAddition <= NameLimit)
        return QLatin1Char('.') + name + Marker;
    const QByteArray digest =
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(DigestLength);
    qsizetype head = NameLimit - LongestAddition - DigestLength - 1;
    // Steps back while the first byte left out is a continuation byte (10xxxxxx), so the head
    // never ends inside a multibyte character.
    while (head > 0 && (static_cast<unsigned char>(bytes[head]) & 0xc0) == 0x80)
        --head;
    return QLatin1Char('.') + QFile::decodeName(bytes.left(head)) + Marker + QString::fromLatin1(digest) +
           QLatin1Char('-');
}

// The stem and kind beside target.
QString markedPath(const QString &target, const QString &kind)
{
    const QFileInfo info(target);
    // The hidden name goes in the same folder as target; only the file name part is turned into a
    // stem.
    return info.path() + QLatin1Char('/') + stemOf(info.fileName()) + kind;
}

std::optional<FileIdentity> identityFrom(const struct stat &info)
{
    // A directory, link, device or pipe has no identity.
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    // Seconds and nanoseconds in one count: 12 s and 5 ns give 12000000005.
    identity.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return identity;
}

QByteArray digestOf(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

// The four numbers and the digest separated by single spaces, "-" for no digest; a missing
// identity is a lone "-".
QByteArray identityText(const std::optional<FileIdentity> &identity)
{
    if (!identity)
        return "-";
    return QByteArray::number(identity->device) + ' ' + QByteArray::number(identity->inode) + ' ' +
           QByteArray::number(identity->size) + ' ' + QByteArray::number(identity->modified) + ' ' +
           (identity->digest.isEmpty() ? QByteArray("-") : identity->digest);
}

bool isNumber(const QByteArray &text)
{
    // At most 20 characters, enough for any 64-bit value; a minus sign is allowed only first and
    // before at least one digit. Leading zeros pass here but fail parse's final comparison with
    // text().
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (int i = 0; i < text.size(); ++i) {
        if (!(text[i] >= '0' && text[i] <= '9') && !(i == 0 && text[i] == '-' && text.size() > 1))
            return false;
    }
    return true;
}

std::optional<quint64> unsignedFrom(const QByteArray &text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    // isNumber restricts the text to plain decimal digits, and a minus sign is refused for an
    // unsigned field.
    return ok && isNumber(text) && text[0] != '-' ? std::optional(value) : std::nullopt;
}

std::optional<qint64> signedFrom(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && isNumber(text) ? std::optional(value) : std::nullopt;
}

// A full SHA-256 digest as digestOf writes it: 64 lowercase hex characters.
bool isDigest(const QByteArray &text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// "<device> <inode> <size> <modified> <digest|->", or "-" where allowed.
bool parseIdentity(const QByteArray &text, bool mayBeNone, std::optional<FileIdentity> &into)
{
    // "-" stands for no identity, accepted only where mayBeNone; into is reset either way.
    if (text == "-") {
        into.reset();
        return mayBeNone;
    }
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() != 5)
        return false;
    const auto device = unsignedFrom(parts[0]);
    const auto inode = unsignedFrom(parts[1]);
    const auto size = signedFrom(parts[2]);
    const auto modified = signedFrom(parts[3]);
    // A negative size, or a digest that is neither "-" nor 64 lowercase hex characters, rejects
    // the line.
    if (!device || !inode || !size || *size < 0 || !modified || (parts[4] != "-" && !isDigest(parts[4])))
        return false;
    into = FileIdentity{*device, *inode, *size, *modified, parts[4] == "-" ? QByteArray() : parts[4]};
    return true;
}

bool parseFolder(const QByteArray &text, quint64 &device, quint64 &inode)
{
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() != 2)
        return false;
    const auto d = unsignedFrom(parts[0]);
    const auto i = unsignedFrom(parts[1]);
    if (!d || !i)
        return false;
    device = *d;
    inode = *i;
    return true;
}

bool isHex(const QByteArray &text)
{
    // Lowercase and of even length, as toHex writes; an empty value is refused, so both names are
    // non-empty.
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

// lstat first refuses links and non-regular files without opening them; O_NOFOLLOW and O_NONBLOCK
// then keep the open from following a link or waiting on a pipe put at the name in between.
std::optional<FileIdentity> identityAt(const QString &path)
{
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return identityFrom(info)->size > DigestLimit ? identityFrom(info) : std::nullopt;
    std::optional<FileIdentity> identity = identityOf(fd);
    ::close(fd);
    // Another file took the name while it was looked at.
    if (identity && (identity->device != info.st_dev || identity->inode != info.st_ino))
        return std::nullopt;
    return identity;
}

// Works on an open descriptor, so the file measured and the file read are one, whatever happens to
// its name meanwhile.
std::optional<FileIdentity> identityOf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    std::optional<FileIdentity> identity = identityFrom(info);
    if (identity && identity->size <= DigestLimit) {
        // One byte more than the size is asked for, so a file that grew or shrank after fstat
        // reads a different count and yields no identity rather than a digest of other bytes.
        QByteArray content(identity->size + 1, '\0');
        const ssize_t got = ::pread(fd, content.data(), content.size(), 0);
        if (got != identity->size)
            return std::nullopt;
        content.truncate(got);
        identity->digest = digestOf(content);
    }
    return identity;
}

bool isFile(const QString &path, const FileIdentity &identity)
{
    // True only when the name holds a regular file whose identity compares equal to the one given.
    const std::optional<FileIdentity> there = identityAt(path);
    return there && *there == identity;
}

QByteArray SaveJournal::text() const
{
    // Lines in the fixed order parse expects; the names are hex so that spaces, newlines or any
    // other bytes in them cannot break a line.
    QByteArray text = Magic + '\n';
    text += "suffix " + suffix.toLatin1() + '\n';
    text += "folder " + QByteArray::number(folderDevice) + ' ' + QByteArray::number(folderInode) + '\n';
    text += "master " + masterName.toHex() + '\n';
    text += "width " + widthPath.toHex() + '\n';
    text += "width-folder " + QByteArray::number(widthFolderDevice) + ' ' +
            QByteArray::number(widthFolderInode) + '\n';
    text += "master-old " + identityText(oldMaster) + '\n';
    text += "master-new " + identityText(newMaster) + '\n';
    text += "width-old " + identityText(oldWidth) + '\n';
    text += "width-new " + identityText(newWidth) + '\n';
    // The check is the digest of every line above it, newlines included; parse rebuilds it through
    // text(), so a torn or altered journal fails.
    text += "check " + digestOf(text) + '\n';
    return text;
}

std::optional<SaveJournal> SaveJournal::parse(const QByteArray &text)
{
    // JournalLimit bounds what is split; a text without its final newline was cut off.
    if (text.size() > JournalLimit || !text.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    const char *const keys[] = {"suffix ",     "folder ",     "master ",    "width ",     "width-folder ",
                                "master-old ", "master-new ", "width-old ", "width-new ", "check "};
    constexpr int Keys = sizeof keys / sizeof keys[0];
    // The magic line and then ten lines, each starting with its key in this order; an extra or
    // missing line refuses the text.
    if (lines.size() != Keys + 1 || lines[0] != Magic)
        return std::nullopt;
    QList<QByteArray> values;
    for (int i = 0; i < Keys; ++i) {
        if (!lines[i + 1].startsWith(keys[i]))
            return std::nullopt;
        values << lines[i + 1].mid(qstrlen(keys[i]));
    }
    SaveJournal journal;
    journal.suffix = QString::fromLatin1(values[0]);
    std::optional<FileIdentity> newMaster;
    std::optional<FileIdentity> newWidth;
    // Only the old identities may be "-"; both new ones must be present.
    if (!isSuffix(journal.suffix) || !parseFolder(values[1], journal.folderDevice, journal.folderInode) ||
        !isHex(values[2]) || !isHex(values[3]) ||
        !parseFolder(values[4], journal.widthFolderDevice, journal.widthFolderInode) ||
        !parseIdentity(values[5], true, journal.oldMaster) || !parseIdentity(values[6], false, newMaster) ||
        !parseIdentity(values[7], true, journal.oldWidth) || !parseIdentity(values[8], false, newWidth))
        return std::nullopt;
    journal.masterName = QByteArray::fromHex(values[2]);
    journal.widthPath = QByteArray::fromHex(values[3]);
    journal.newMaster = *newMaster;
    journal.newWidth = *newWidth;
    // Anything but what this journal writes, a torn or edited one too, is no journal.
    if (journal.masterName.contains('/') || journal.masterName.contains('\0') ||
        !journal.widthPath.startsWith('/') || journal.widthPath.contains('\0') || journal.text() != text)
        return std::nullopt;
    return journal;
}

// done picks the "done-" name, otherwise "save-"; both carry the save's suffix beside the master
// target.
QString journalPath(const QString &masterTarget, const QString &suffix, bool done)
{
    return markedPath(masterTarget, (done ? QStringLiteral("done-") : QStringLiteral("save-")) + suffix);
}

// Matches the stem stemOf builds, then "save-" or "done-" and a valid suffix; e.g.
// "<stem>done-Ab12Cd" gives suffix "Ab12Cd" with done true.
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

QString keptPath(const QString &target, const QString &suffix)
{
    return markedPath(target, QStringLiteral("old-") + suffix);
}

QString madePath(const QString &target, const QString &suffix)
{
    return markedPath(target, QStringLiteral("new-") + suffix);
}

QString lockPath(const QString &masterTarget)
{
    return markedPath(masterTarget, QStringLiteral("lock"));
}

QString freeSuffix(const QString &masterTarget, const QString &widthTarget)
{
    // A folder that cannot be looked into makes the save fail when it creates its first file.
    QString suffix;
    // Up to 100 random suffixes are tried, stopping at the first for which lstat fails with ENOENT
    // on all six names, so a name lstat cannot check counts as taken; after 100 tries the last
    // suffix tried is returned.
    for (int attempt = 0; attempt < 100; ++attempt) {
        suffix = platform::randomNameSuffix();
        bool free = true;
        for (const QString &path :
             {journalPath(masterTarget, suffix, false), journalPath(masterTarget, suffix, true),
              keptPath(masterTarget, suffix), madePath(masterTarget, suffix), keptPath(widthTarget, suffix),
              madePath(widthTarget, suffix)}) {
            struct stat info {};
            free = free && ::lstat(native(path).constData(), &info) != 0 && errno == ENOENT;
        }
        if (free)
            break;
    }
    return suffix;
}

// The FirstMagic line, a master line, a width line and a final newline, which split leaves as an
// empty fourth part.
bool isFirstJournal(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    return lines.size() == 4 && lines[0] == FirstMagic && lines[1].startsWith("master ") &&
           lines[2].startsWith("width ") && lines[3].isEmpty();
}

QString firstJournalPath(const QString &masterTarget)
{
    // A first-form journal sits at a fixed name beside the master, not under a stem.
    return masterTarget + QStringLiteral(".saving");
}

} // namespace masters
