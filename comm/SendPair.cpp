#include "comm/SendPair.h"

#include "comm/CorlissRules.h"
#include "common/SaveNames.h"
#include "platform/AtomicFile.h"
#include "platform/FileErrorReason.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace comm {

namespace {

// A save that begins between the looks sends the read round again; this many rounds at most.
constexpr int Rounds = 5;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// What tells one state of an entry from another: none when there is none. A save puts a new file
// in place, so the inode changes with it.
struct EntryState {
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const EntryState &other) const
    {
        return there == other.there && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// follow: the state of the file a link at path leads to, as a save replaces a width file's target.
EntryState stateOf(const QString &path, bool follow = false)
{
    struct stat info {};
    const QByteArray name = native(path);
    if (path.isEmpty() || (follow ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// Whether a journal of a save of the master at target lies beside it: the save stopped partway, or
// is still running.
bool journalBeside(const QString &target)
{
    const QFileInfo info(target);
    const QStringList entries =
        QDir(info.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &entry : entries) {
        if (savenames::journalName(entry, info.fileName()))
            return true;
    }
    return false;
}

// Where a save works with its lock: beside the file a link at pcFile leads to.
QString masterTarget(const QString &pcFile)
{
    const QString absolute = QDir::current().absoluteFilePath(pcFile);
    return platform::AtomicFile::followLinks(absolute).value_or(absolute);
}

// A lock file that cannot be opened for writing lies where no save of this user can be waited for:
// on a read-only drive, or another user's that this user may not write.
bool cannotBeTaken(int code)
{
    return code == EROFS || code == EACCES || code == EPERM;
}

SendPair refused(const QString &reason)
{
    SendPair pair;
    pair.code = 12;
    pair.reason = reason;
    return pair;
}

QString stoppedPartway(const QString &pcFile)
{
    return QStringLiteral("「%1」は前回の保存が途中で止まったため、フィールド情報と合わないおそれがあり、"
                          "送信できません。「ﾏｽﾀｰﾌｧｲﾙ作成／編集/転送」でこのファイルを開くと、"
                          "正しい状態に戻ります。")
        .arg(pcFile);
}

QString inUse(const QString &pcFile)
{
    return QStringLiteral("「%1」は他のプログラムが使用中のため、送信できません。").arg(pcFile);
}

} // namespace

OpenedFile::~OpenedFile()
{
    ::close(fd_);
}

SendPair readSendPair(const QString &pcFile, bool withWidthList, const PairWait &wait)
{
    const QString target = masterTarget(pcFile);
    const QString lockFile = savenames::lockPath(target);
    for (int round = 0; round < Rounds; ++round) {
        platform::FileLock lock;
        if (lock.acquireExisting(lockFile, wait.limit, wait.whileWaiting) == platform::FileLock::Result::Busy)
            return refused(inUse(pcFile));
        if (!lock.held() && lock.errorCode() != ENOENT && !cannotBeTaken(lock.errorCode()))
            return refused(lock.errorString());
        const EntryState lockBefore = stateOf(lockFile);
        if (journalBeside(target)) {
            // Without the lock, a journal may be that of a save that began just now: the next round
            // waits for it.
            if (!lock.held() && stateOf(lockFile).there)
                continue;
            return refused(stoppedPartway(pcFile));
        }

        SendPair pair;
        const QString widthFile = withWidthList ? findFldFile(pcFile) : QString();
        const EntryState widthBefore = stateOf(widthFile, true);
        if (withWidthList)
            pair.fieldList = readFldFile(pcFile);
        const int fd = ::open(native(pcFile).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            pair.code = errno == ENOENT ? 6 : 12;
            return pair;
        }
        pair.file = std::make_shared<const OpenedFile>(fd);
        if (lock.held())
            return pair;
        // Nobody held the lock: a save that began meanwhile shows by its lock file, its journal, or
        // a width file of its own.
        if (stateOf(lockFile) == lockBefore && !journalBeside(target) &&
            stateOf(withWidthList ? findFldFile(pcFile) : QString(), true) == widthBefore)
            return pair;
    }
    return refused(platform::fileErrorReason(EAGAIN, pcFile));
}

} // namespace comm
