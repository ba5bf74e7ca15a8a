/*
 * Keeps a small record file, one line per master, of the hex digest this user's saves recorded for
 * it, keyed by the file's status. savedDigest looks a status up there, and rememberDigest rewrites
 * the record with the newest line first, at most Kept lines. Both skip any file whose change time
 * has no part of a second.
 */
#include "SavedDigests.h"

#include "masters/save/SaveJournal.h"
#include "masters/save/SaveJournalKey.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <sys/stat.h>

namespace masters {

namespace {

constexpr int Kept = 32;
constexpr qint64 Limit = 16 * 1024;

QString recordPath()
{
    const QString key = saveJournalKeyPath();
    // Empty when there is no key path; rememberDigest then writes nothing.
    return key.isEmpty() ? QString() : QFileInfo(key).path() + QStringLiteral("/saved-digests");
}

QByteArray keyOf(const struct stat &info)
{
    // Fields joined by spaces, times as seconds.nanoseconds, e.g. "2049 131 4096 10.5 12.7"; any
    // change to one of them makes a different key.
    return QByteArray::number(quint64(info.st_dev)) + ' ' + QByteArray::number(quint64(info.st_ino)) + ' ' +
           QByteArray::number(qint64(info.st_size)) + ' ' + QByteArray::number(qint64(info.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qint64(info.st_ctim.tv_nsec));
}

// A file system that keeps its times to the whole second or coarser, or keeps no change time (FAT),
// cannot tell a file written over within the same second, or at all, from the one recorded.
bool showsEveryWrite(const struct stat &info)
{
    return info.st_ctim.tv_nsec != 0;
}

QList<QByteArray> readLines(const QString &path)
{
    // A record that cannot be read counts as empty. Blank lines, such as the one after the final
    // newline, are dropped.
    QList<QByteArray> lines = readOwnFile(path, Limit).value_or(QByteArray()).split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

} // namespace

std::optional<QByteArray> savedDigest(const struct stat &info)
{
    if (!S_ISREG(info.st_mode) || !showsEveryWrite(info))
        return std::nullopt;
    const QByteArray key = keyOf(info) + ' ';
    for (const QByteArray &line : readLines(recordPath())) {
        // A line holds only when exactly 64 characters, a hex SHA-256, follow the key; a cut-off
        // line is passed over.
        if (line.startsWith(key) && line.size() == key.size() + 64)
            return line.mid(key.size());
    }
    return std::nullopt;
}

void rememberDigest(const struct stat &info, const QByteArray &digest)
{
    const QString path = recordPath();
    if (path.isEmpty() || digest.size() != 64 || !showsEveryWrite(info))
        return;
    QList<QByteArray> lines = readLines(path);
    const QByteArray key = keyOf(info) + ' ';
    // Any older line for the same status is dropped, and the new one goes first. With 32 lines
    // already kept, the 33rd and oldest is cut by the next line.
    lines.removeIf([&](const QByteArray &line) { return line.startsWith(key); });
    lines.prepend(key + digest);
    QByteArray text = lines.mid(0, Kept).join('\n') + '\n';
    struct stat there {};
    // A link, a directory or anything else at the record's path is left as it is, and nothing is
    // written.
    if (::lstat(QFile::encodeName(path).constData(), &there) == 0 && !S_ISREG(there.st_mode))
        return;
    platform::writeFileAtomically(path, text);
}

} // namespace masters
