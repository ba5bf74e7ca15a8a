/*
 * Writes, reads and checks the keyed journal a save keeps beside a master, and identifies files by
 * size, owner and a SHA-256 digest of their whole content. text() lays out the fields in a fixed
 * order and closes them with an HMAC of everything above. parse() accepts the current or the
 * former format, rebuilds the exact text it would have written with the same key, and compares the
 * whole of it, so a journal that differs by any byte is refused. identityOf hashes through an open
 * descriptor and drops the digest when the file's status moved during the read. The remaining
 * functions derive every hidden name of a save from the master's name and the save's suffix.
 */
#include "SaveJournal.h"

#include "common/SaveNames.h"
#include "masters/file/WidthFile.h"
#include "masters/save/Sha256.h"
#include "platform/AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMessageAuthenticationCode>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace masters {

namespace {

// The first line of a current journal; parse also takes FormerMagic, whose identity fields hold
// six values instead of three.
const QByteArray Magic = "harbrook master save 4";
// Files by device, inode, size, modification time, owner and digest, the folder by device and inode.
const QByteArray FormerMagic = "harbrook master save 3";
// Only isFirstJournal looks for this; such a text is never parsed into a SaveJournal.
const QByteArray FirstMagic = "harbrook master save 1";
// The size of a read block for digests: a 3 MiB file is read in three 1 MiB preads plus one that
// returns 0.
constexpr qint64 DigestBlock = 1 << 20;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

using savenames::isSuffix;
using savenames::markedPath;
using savenames::stemOf;

// Device, inode, size and both modification and change times to the nanosecond; a write or a
// status change during the read moves at least one of them.
bool unchanged(const struct stat &before, const struct stat &after)
{
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino &&
           before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec && before.st_ctim.tv_sec == after.st_ctim.tv_sec &&
           before.st_ctim.tv_nsec == after.st_ctim.tv_nsec;
}

// The digest of the whole content of the open file, read in large blocks.
std::optional<QByteArray> digestOfFile(int fd, qint64 size)
{
    Sha256 hash;
    // The block is at least one byte: for an empty file the first pread returns 0, the loop ends
    // with at at 0, and the digest is that of no bytes.
    QByteArray block(std::min<qint64>(std::max<qint64>(size, 1), DigestBlock), '\0');
    qint64 at = 0;
    for (;;) {
        // pread at an explicit offset leaves the descriptor's position as it was; an interrupted
        // read is retried at the same offset.
        const ssize_t got = ::pread(fd, block.data(), block.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), got));
        at += got;
    }
    // A file that grew or shrank against the given size has no digest, e.g. size 100 but 120 bytes
    // read.
    if (at != size)
        return std::nullopt;
    return hash.hexResult();
}

// "-" stands for no file; otherwise size, owner and digest separated by single spaces, the form
// parseIdentity reads back.
QByteArray identityText(const std::optional<FileIdentity> &identity)
{
    if (!identity)
        return "-";
    return QByteArray::number(identity->size) + ' ' + QByteArray::number(identity->owner) + ' ' +
           identity->digest;
}

// Only plain decimal text of at most 20 characters passes, with a minus only as the first of
// several characters. The Qt conversions are checked against this, so whatever else they accept is
// still refused.
bool isNumber(const QByteArray &text)
{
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
    // A negative number is refused even where the unsigned conversion succeeded.
    return ok && isNumber(text) && text[0] != '-' ? std::optional(value) : std::nullopt;
}

std::optional<qint64> signedFrom(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && isNumber(text) ? std::optional(value) : std::nullopt;
}

// Exactly 64 lowercase hex digits; an uppercase digest is refused.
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

// Lowercase only, because parse compares against text(), whose toHex writes lowercase; uppercase
// hex would never match byte for byte.
bool isHex(const QByteArray &text)
{
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// "<size> <owner> <digest>", or "-" where allowed; in the format before,
// "<device> <inode> <size> <modified> <owner> <digest>", of which the numbers a mount makes are read
// and dropped.
bool parseIdentity(const QByteArray &text, bool mayBeNone, bool former, std::optional<FileIdentity> &into)
{
    // "-" parses only where mayBeNone allows it; a new file must always have an identity.
    if (text == "-") {
        into.reset();
        return mayBeNone;
    }
    QList<QByteArray> parts = text.split(' ');
    if (parts.size() != (former ? 6 : 3))
        return false;
    if (former) {
        if (!unsignedFrom(parts[0]) || !unsignedFrom(parts[1]) || !signedFrom(parts[3]))
            return false;
        // In the former format, device, inode and modification time are validated and dropped. "8
        // 1234 500 170 1000 <digest>" keeps size 500, owner 1000 and the digest.
        parts = {parts[2], parts[4], parts[5]};
    }
    const auto size = signedFrom(parts[0]);
    const auto owner = unsignedFrom(parts[1]);
    // The owner must fit in 32 bits, since FileIdentity::owner is quint32.
    if (!size || *size < 0 || !owner || *owner > 0xffffffffu || !isDigest(parts[2]))
        return false;
    into = FileIdentity{*size, quint32(*owner), parts[2]};
    return true;
}

// The folder's path in hex; in the format before, "<device> <inode>", read and dropped.
bool parseFolder(const QByteArray &text, bool former, QByteArray &folder)
{
    if (former) {
        const QList<QByteArray> parts = text.split(' ');
        return parts.size() == 2 && unsignedFrom(parts[0]) && unsignedFrom(parts[1]);
    }
    // The former format leaves folder empty. The current one must decode to an absolute path with
    // no NUL byte.
    folder = QByteArray::fromHex(text);
    return isHex(text) && folder.startsWith('/') && !folder.contains('\0');
}

// A name of a file in the master's folder: no path, no way out of the folder.
bool isBareName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// The keyed check of a journal's text; only the key's owner can compute it.
QByteArray checkOf(const QByteArray &text, const QByteArray &key)
{
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

// Compares without stopping at the first difference, so that the time taken tells nothing.
bool sameCheck(const QByteArray &a, const QByteArray &b)
{
    // Only a length mismatch returns early; for equal lengths every byte is visited.
    if (a.size() != b.size())
        return false;
    char differ = 0;
    for (int i = 0; i < a.size(); ++i)
        differ |= char(a[i] ^ b[i]);
    return differ == 0;
}

} // namespace

std::optional<FileIdentity> statusFrom(const struct stat &info)
{
    // Links, folders, pipes and devices have no identity.
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    FileIdentity identity;
    identity.size = info.st_size;
    // The digest stays empty, so sameStatus compares only size and owner.
    identity.owner = info.st_uid;
    return identity;
}

bool FileIdentity::sameStatus(const FileIdentity &other) const
{
    return size == other.size && owner == other.owner;
}

std::optional<FileIdentity> statusAt(const QString &path)
{
    struct stat info {};
    // lstat does not follow a link, so a link at path gives nothing through statusFrom.
    if (::lstat(native(path).constData(), &info) != 0)
        return std::nullopt;
    return statusFrom(info);
}

std::optional<FileIdentity> identityAt(const QString &path)
{
    // O_NOFOLLOW makes the open fail on a link; O_NONBLOCK keeps a pipe from blocking the open.
    // identityOf then refuses anything that is not a plain file.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<FileIdentity> identity = identityOf(fd);
    ::close(fd);
    return identity;
}

std::optional<QByteArray> readOwnFile(const QString &path, qint64 limit, int *openFd)
{
    return readOwnFileAt(AT_FDCWD, native(path), limit, openFd);
}

std::optional<QByteArray> readOwnFileAt(int folder, const QByteArray &name, qint64 limit, int *openFd)
{
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> read;
    struct stat info {};
    // Accepted only when it is a plain file within limit, owned by the effective user, and without
    // write bits for group or others.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limit &&
        info.st_uid == ::geteuid() && (info.st_mode & 0022) == 0) {
        // One byte more than the status size is asked for. A file that grew since fstat returns
        // size+1 bytes and is refused.
        QByteArray text(info.st_size + 1, '\0');
        const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
        if (got == info.st_size) {
            text.truncate(got);
            read = text;
        }
    }
    // The descriptor goes to the caller only with a successful read; in every other case it is
    // closed here.
    if (read && openFd != nullptr)
        *openFd = fd;
    else
        ::close(fd);
    return read;
}

std::optional<FileIdentity> identityOf(int fd)
{
    struct stat before {};
    if (::fstat(fd, &before) != 0)
        return std::nullopt;
    std::optional<FileIdentity> identity = statusFrom(before);
    if (!identity)
        return std::nullopt;
    // The size from the first fstat bounds the read; digestOfFile refuses a file whose length
    // differs from it.
    const std::optional<QByteArray> digest = digestOfFile(fd, identity->size);
    struct stat after {};
    // Written to while it was read: no digest describes it.
    if (!digest || ::fstat(fd, &after) != 0 || !unchanged(before, after))
        return std::nullopt;
    identity->digest = *digest;
    return identity;
}

bool isFile(const QString &path, const FileIdentity &identity)
{
    const std::optional<FileIdentity> status = statusAt(path);
    // The status is compared first, so a file of another size or owner is never read.
    if (!status || !status->sameStatus(identity))
        return false;
    const std::optional<FileIdentity> there = identityAt(path);
    // Equality includes the digest, so content decides once the status agrees.
    return there && *there == identity;
}

QByteArray SaveJournal::text(const QByteArray &key) const
{
    // The key words and their order are fixed: parse expects exactly these lines in this sequence.
    QByteArray text = Magic + '\n';
    text += "suffix " + suffix.toLatin1() + '\n';
    text += "folder " + folder.toHex() + '\n';
    text += "master " + masterName.toHex() + '\n';
    text += "width " + widthName.toHex() + '\n';
    text += "master-old " + identityText(oldMaster) + '\n';
    text += "master-new " + identityText(newMaster) + '\n';
    text += "width-old " + identityText(oldWidth) + '\n';
    text += "width-new " + identityText(newWidth) + '\n';
    // The check covers every line above it, the magic included.
    text += "check " + checkOf(text, key) + '\n';
    return text;
}

std::optional<SaveJournal> SaveJournal::parse(const QByteArray &text, const QByteArray &key)
{
    if (text.size() > JournalLimit || !text.endsWith('\n'))
        return std::nullopt;
    // The final newline is dropped before splitting, so a well-formed journal gives ten lines: the
    // magic and nine keyed ones.
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    const char *const keys[] = {"suffix ",     "folder ",    "master ",    "width ", "master-old ",
                                "master-new ", "width-old ", "width-new ", "check "};
    constexpr int Keys = sizeof keys / sizeof keys[0];
    if (lines.size() != Keys + 1 || (lines[0] != Magic && lines[0] != FormerMagic))
        return std::nullopt;
    // A save cut short before the program was upgraded still has its journal carried out.
    const bool former = lines[0] == FormerMagic;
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
    // An empty key refuses every journal.
    if (key.isEmpty() || !isSuffix(journal.suffix) || !parseFolder(values[1], former, journal.folder) ||
        !isHex(values[2]) || !isHex(values[3]) ||
        !parseIdentity(values[4], true, former, journal.oldMaster) ||
        !parseIdentity(values[5], false, former, newMaster) ||
        !parseIdentity(values[6], true, former, journal.oldWidth) ||
        !parseIdentity(values[7], false, former, newWidth))
        return std::nullopt;
    journal.masterName = QByteArray::fromHex(values[2]);
    journal.widthName = QByteArray::fromHex(values[3]);
    // The dereference is sound because the new identities were parsed with mayBeNone false.
    journal.newMaster = *newMaster;
    journal.newWidth = *newWidth;
    // Anything but what a save writes with this key, a torn, edited or forged one too, is no journal.
    const QByteArray body = text.left(text.size() - lines.last().size() - 1);
    // A current journal is written again from its parsed fields, so a well-keyed text with a field
    // text() would write differently still fails. A former one has its check recomputed over its
    // body as read.
    const QByteArray written = former ? body + "check " + checkOf(body, key) + '\n' : journal.text(key);
    if (!isBareName(journal.masterName) || !isBareName(journal.widthName) || written.size() != text.size() ||
        !sameCheck(written, text))
        return std::nullopt;
    return journal;
}

std::optional<QString> resolveMaster(const QString &masterPath)
{
    // Not cleaned: ".." after a link is the link's parent, which only the file system knows.
    return platform::AtomicFile::followLinks(QDir::current().absoluteFilePath(masterPath));
}

std::optional<QString> widthTargetOf(const QString &masterTarget)
{
    const std::optional<QString> followed = platform::AtomicFile::followLinks(widthFilePath(masterTarget));
    if (!followed)
        return std::nullopt;
    const QString folder = QFileInfo(masterTarget).path();
    const QString name = QFileInfo(*followed).fileName();
    // A width file that was followed into the same folder, by the same path text, is returned as
    // it is.
    if (QFileInfo(*followed).path() == folder)
        return *followed;
    struct stat here {};
    struct stat there {};
    // Otherwise it is accepted only when its folder is the master's folder by device and inode;
    // the result is then named under the master's folder path.
    if (::stat(native(folder).constData(), &here) != 0 ||
        ::stat(native(QFileInfo(*followed).path()).constData(), &there) != 0 || here.st_dev != there.st_dev ||
        here.st_ino != there.st_ino)
        return std::nullopt;
    return folder + QLatin1Char('/') + name;
}

QString journalPath(const QString &masterTarget, const QString &suffix, bool done)
{
    // The journal's mark is "save-" while the old pair holds and "done-" once the new pair does,
    // each followed by the suffix.
    return markedPath(masterTarget, (done ? QStringLiteral("done-") : QStringLiteral("save-")) + suffix);
}

std::optional<JournalName> journalName(const QString &fileName, const QString &masterName)
{
    const std::optional<savenames::JournalName> name = savenames::journalName(fileName, masterName);
    if (!name)
        return std::nullopt;
    return JournalName{name->suffix, name->done};
}

QString keptPath(const QString &target, const QString &suffix)
{
    return markedPath(target, QStringLiteral("old-") + suffix);
}

QString madePath(const QString &target, const QString &suffix)
{
    return markedPath(target, QStringLiteral("new-") + suffix);
}

QString keptName(const QString &name, const QString &suffix)
{
    return stemOf(name) + QStringLiteral("old-") + suffix;
}

QString madeName(const QString &name, const QString &suffix)
{
    return stemOf(name) + QStringLiteral("new-") + suffix;
}

QString journalFileName(const QString &masterName, const QString &suffix, bool done)
{
    // The same marks as journalPath, for a bare name in the master's folder.
    return stemOf(masterName) + (done ? QStringLiteral("done-") : QStringLiteral("save-")) + suffix;
}

QString partName(const QString &masterName, const QString &suffix)
{
    return stemOf(masterName) + QStringLiteral("part-") + suffix;
}

QString lockPath(const QString &masterTarget)
{
    return savenames::lockPath(masterTarget);
}

bool isFirstJournal(const QByteArray &text)
{
    // A first-format journal is three lines, each ending in a newline, so the split gives four
    // with an empty last one.
    const QList<QByteArray> lines = text.split('\n');
    return lines.size() == 4 && lines[0] == FirstMagic && lines[1].startsWith("master ") &&
           lines[2].startsWith("width ") && lines[3].isEmpty();
}

QString firstJournalPath(const QString &masterTarget)
{
    return masterTarget + QStringLiteral(".saving");
}

} // namespace masters
