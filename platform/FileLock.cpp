#include "platform/FileLock.h"

#include "platform/FileErrorReason.h"
#include "platform/FileMode.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

const QByteArray Marker = "harbrook lock file\n";
constexpr std::chrono::milliseconds LookEvery{20};

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// 0, or the system's error. The lock of the open file where the kernel has it, else the process's.
int setLock(int fd, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
#endif
    return ::fcntl(fd, F_SETLK, &range) == 0 ? 0 : errno;
}

// What took the lock file's name when that is no plain file: a link, a pipe or a folder blocks
// every program until someone removes it, so the operator is told what and where it is.
QString strayKind(const QByteArray &name)
{
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("シンボリックリンク");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("名前付きパイプ");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("フォルダー");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("ソケット");
    return QStringLiteral("デバイスファイル");
}

// The owner of the plain file at name when that is another user: a lock file this user may not open
// for writing blocks every program of this user until its owner, or the folder's, removes it.
std::optional<uid_t> strangersFile(const QByteArray &name)
{
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid == ::geteuid())
        return std::nullopt;
    return info.st_uid;
}

bool writeMarker(int fd)
{
    return giveMode(fd, 0666) == 0 && ::write(fd, Marker.constData(), Marker.size()) == Marker.size();
}

// Makes the lock file, which appears with its line in it where the file system can give a file its
// name after it was written. An open descriptor; -1 with errno (EEXIST: someone else made it).
int createLockFile(const QString &path)
{
    const QByteArray name = native(path);
#ifdef O_TMPFILE
    const int unnamed =
        ::open(native(QFileInfo(path).path()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
        if (writeMarker(unnamed) &&
            ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return unnamed;
        const int error = errno;
        ::close(unnamed);
        errno = error;
        if (error != ENOENT && error != EPERM && error != EOPNOTSUPP)
            return -1;
    }
#endif
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && !writeMarker(fd)) {
        // Still a lock file, though without the line that lets it go with the release.
        (void)::ftruncate(fd, 0);
    }
    return fd;
}

} // namespace

FileLock::~FileLock()
{
    release();
}

FileLock::Result FileLock::tryOnce(bool make)
{
    const QByteArray name = native(path_);
    // Neither a link nor a pipe is opened for what it leads to: a pipe would wait for a writer.
    int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool made = false;
    if (fd < 0 && errno == ENOENT && !make) {
        code_ = ENOENT;
        error_ = fileErrorReason(ENOENT, path_);
        return Result::Failed;
    }
    if (fd < 0 && errno == ENOENT) {
        fd = createLockFile(path_);
        if (fd < 0 && errno == EEXIST)
            return Result::Busy;
        made = true;
    }
    struct stat opened {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = EINVAL;
    }
    if (fd < 0) {
        code_ = errno;
        if (const QString kind = strayKind(name); !kind.isEmpty()) {
            error_ = QStringLiteral(
                         "ロックファイル「%1」が%2になっているため、使えません。この%2を削除してください。")
                         .arg(path_, kind);
            return Result::Failed;
        }
        const bool refused = !made && (code_ == EACCES || code_ == EPERM);
        if (const std::optional<uid_t> owner = refused ? strangersFile(name) : std::nullopt) {
            qWarning("cannot open the lock file %s of user %u", name.constData(), unsigned(*owner));
            error_ = QStringLiteral(
                         "ロックファイル「%1」は他の利用者「%2」のもので、この利用者は書き込めないため、"
                         "使えません。利用者「%2」かフォルダー「%3」の持ち主に、このファイルを削除して"
                         "もらってください。")
                         .arg(path_, userName(*owner), QFileInfo(path_).path());
            return Result::Failed;
        }
        // A folder that is missing or takes no new file is what the operator can do something about.
        const bool folderRefused =
            made && (code_ == EACCES || code_ == EPERM || code_ == ENOENT || code_ == ENOTDIR);
        error_ = loggedFileErrorReason(QStringLiteral("cannot open the lock file"),
                                       folderRefused ? QFileInfo(path_).path() : path_, code_);
        return Result::Failed;
    }
    if (const int code = setLock(fd, F_WRLCK); code != 0) {
        ::close(fd);
        if (code == EAGAIN || code == EACCES)
            return Result::Busy;
        code_ = code;
        error_ = loggedFileErrorReason(QStringLiteral("cannot lock"), path_, code);
        return Result::Failed;
    }
    // The holder before us may have removed the file after we opened it: the lock is then on a file
    // nobody else looks at.
    struct stat now {};
    if (::lstat(name.constData(), &now) != 0 || !sameFile(now, opened)) {
        ::close(fd);
        return Result::Busy;
    }
    QByteArray content(Marker.size() + 1, '\0');
    ours_ = ::pread(fd, content.data(), content.size(), 0) == Marker.size() &&
            content.left(Marker.size()) == Marker;
    fd_ = fd;
    return Result::Held;
}

FileLock::Result FileLock::acquire(const QString &path, std::chrono::milliseconds limit,
                                   const std::function<void()> &whileWaiting)
{
    return take(path, limit, whileWaiting, true);
}

FileLock::Result FileLock::acquireExisting(const QString &path, std::chrono::milliseconds limit,
                                           const std::function<void()> &whileWaiting)
{
    return take(path, limit, whileWaiting, false);
}

FileLock::Result FileLock::take(const QString &path, std::chrono::milliseconds limit,
                                const std::function<void()> &whileWaiting, bool make)
{
    release();
    path_ = path;
    error_.clear();
    code_ = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const Result result = tryOnce(make);
        if (result != Result::Busy)
            return result;
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = fileErrorReason(EBUSY, path_);
            return Result::Busy;
        }
        if (whileWaiting)
            whileWaiting();
        std::this_thread::sleep_for(LookEvery);
    }
}

void FileLock::release()
{
    if (fd_ < 0)
        return;
    // Removed while still held, so that whoever waits for it finds it gone and makes a new one.
    struct stat held {};
    struct stat named {};
    if (ours_ && ::fstat(fd_, &held) == 0 && ::lstat(native(path_).constData(), &named) == 0 &&
        sameFile(held, named))
        ::unlink(native(path_).constData());
    setLock(fd_, F_UNLCK);
    ::close(fd_);
    fd_ = -1;
    ours_ = false;
}

} // namespace platform
