#include "comm/YmRxStore.h"

#include "platform/FileErrorReason.h"
#include "platform/FileMode.h"
#include "platform/NewFileInFolder.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace comm {

namespace {

constexpr size_t ChunkBytes = 64 * 1024;

// As long as the master editor waits for another program's save.
constexpr std::chrono::milliseconds DefaultTurnWait{30000};
constexpr std::chrono::milliseconds LookEvery{10};
std::atomic<std::chrono::milliseconds::rep> turnWait{DefaultTurnWait.count()};

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes it and says whether the close went well.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// 0, EAGAIN while another holds it, or the system's error. The lock of the open file where the
// kernel has it, so that two receives of one program exclude each other too; else the process's
// record lock, else flock.
int tryLock(int fd)
{
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0)
        return 0;
    if (errno != EINVAL)
        return errno == EACCES ? EAGAIN : errno;
#endif
    if (::fcntl(fd, F_SETLK, &range) == 0)
        return 0;
    if (errno != ENOLCK && errno != EINVAL && errno != EOPNOTSUPP)
        return errno == EACCES ? EAGAIN : errno;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    return errno == EWOULDBLOCK ? EAGAIN : errno;
}

// Takes the lock of fd as soon as whoever holds it lets go; EAGAIN when that is not before the deadline.
int waitForTurn(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const int code = tryLock(fd);
        if (code != EAGAIN || std::chrono::steady_clock::now() >= deadline)
            return code;
        std::this_thread::sleep_for(LookEvery);
    }
}

// The failure of a store that did not have its turn before the deadline.
StoreFailure noTurn(const QString &shown)
{
    return StoreFailure{platform::fileErrorReason(EAGAIN, shown),
                        QStringLiteral("%1 was not free in %2 ms: another receive kept storing it")
                            .arg(shown)
                            .arg(turnWait.load())};
}

enum class CopyFault { None, Read, Write };

// Copies what is left of in to out; errno tells why when it fails.
CopyFault copyAll(int in, int out, std::vector<char> &buffer)
{
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return CopyFault::Read;
        if (n == 0)
            return CopyFault::None;
        if (!writeAll(out, buffer.data(), static_cast<size_t>(n)))
            return CopyFault::Write;
    }
}

} // namespace

void setStoreTurnWait(std::chrono::milliseconds limit)
{
    turnWait = limit.count();
}

void resetStoreTurnWait()
{
    setStoreTurnWait(DefaultTurnWait);
}

QString withReceiveDate(const QString &name, const QDate &today)
{
    QString dated = name;
    dated.replace(QStringLiteral("YYMMDD"), today.toString(QStringLiteral("yyMMdd")));
    return dated;
}

ReceiveFolder::ReceiveFolder(const QString &path) : path_(path)
{
    if (!path_.endsWith(QLatin1Char('/')))
        path_ += QLatin1Char('/');
    fd_ = ::open(native(path_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        openError_ = errno;
}

ReceiveFolder::~ReceiveFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ReceiveFolder::replace(const QString &name, const QString &source, StoreFailure *failure)
{
    return store(name, source, false, failure);
}

bool ReceiveFolder::append(const QString &name, const QString &source, StoreFailure *failure)
{
    return store(name, source, true, failure);
}

bool ReceiveFolder::store(const QString &name, const QString &source, bool append, StoreFailure *failure)
{
    // Other receives (other programs, other users of a shared folder) may store the same name at the
    // same time. Each takes its turn by locking the file at the name from before it is read until the
    // new file has taken its place, so that no rename throws away records another one stored. A
    // round starts again whenever the name changed hands meanwhile.
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(turnWait.load());
    for (;;) {
        bool again = false;
        const bool stored = storeOnce(name, source, append, deadline, again, failure);
        if (!again)
            return stored;
        if (std::chrono::steady_clock::now() >= deadline) {
            if (failure)
                *failure = noTurn(path_ + name);
            return false;
        }
    }
}

bool ReceiveFolder::storeOnce(const QString &name, const QString &source, bool append, Deadline deadline,
                              bool &again, StoreFailure *failure)
{
    const QString shown = path_ + name;
    // The new file; every failure below discards it, so nothing of a failed receive stays.
    platform::NewFileInFolder out;
    const auto fail = [&](const QString &reason, const QString &detail) {
        out.discard();
        if (failure)
            *failure = StoreFailure{reason, detail};
        return false;
    };
    const auto failWith = [&](const QString &what, const QString &path, int code) {
        return fail(platform::fileErrorReason(code, path),
                    QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(code))));
    };
    const auto notPlain = [&] {
        return fail(
            QStringLiteral("「%1」は通常のファイルではないため、受信したデータを追加できません。").arg(shown),
            QStringLiteral("%1 is not a plain file").arg(shown));
    };
    const auto failedLock = [&](int code) {
        if (code != EAGAIN)
            return failWith(QStringLiteral("cannot lock"), shown, code);
        const StoreFailure late = noTurn(shown);
        return fail(late.reason, late.detail);
    };
    // The name changed hands since the look: the round ends, and nothing of it stays.
    const auto goRound = [&] {
        again = true;
        return fail({}, {});
    };

    if (fd_ < 0)
        return failWith(QStringLiteral("cannot open the folder"), path_, openError_);
    // The name comes checked from the header; a separator here would reach past the folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == u"." || name == u"..")
        return failWith(QStringLiteral("cannot store"), shown, EINVAL);
    const QByteArray bare = native(name);

    struct stat old {};
    const bool exists = ::fstatat(fd_, bare.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return failWith(QStringLiteral("cannot look at"), shown, errno);
    const bool plain = exists && S_ISREG(old.st_mode);
    if (append && exists && !plain)
        return notPlain();
    // A file marked read-only stays, for root too.
    const auto readOnly = [&] {
        return ::faccessat(fd_, bare.constData(), W_OK, 0) != 0 || (old.st_mode & 0222) == 0;
    };
    const auto refuseReadOnly = [&] {
        return fail(platform::fileErrorReason(EACCES, shown), QStringLiteral("%1 is read-only").arg(shown));
    };
    if (plain && readOnly())
        return refuseReadOnly();
    // A folder is never replaced.
    if (exists && S_ISDIR(old.st_mode))
        return failWith(QStringLiteral("cannot put the new file in place of"), shown, EISDIR);

    // The file at the name stays locked until the new one has taken its place.
    Descriptor held;
    if (plain) {
        // Open for writing, which the lock takes, and reading for an append. Non-blocking, so that
        // a pipe put in its place since the look above cannot hold the open.
        const int access = append ? O_RDWR : O_WRONLY;
        held.reset(::openat(fd_, bare.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (held.get() < 0 && (errno == ELOOP || errno == ENOENT || errno == ENXIO))
            return goRound();
        if (held.get() < 0)
            return failWith(QStringLiteral("cannot open"), shown, errno);
        struct stat opened {};
        if (::fstat(held.get(), &opened) != 0)
            return failWith(QStringLiteral("cannot look at"), shown, errno);
        if (!S_ISREG(opened.st_mode) || !sameFile(opened, old))
            return goRound();
        if (const int code = waitForTurn(held.get(), deadline); code != 0)
            return failedLock(code);
        // The one before may have put its new file at the name while this one waited.
        if (::fstatat(fd_, bare.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(old, opened))
            return goRound();
        if (readOnly())
            return refuseReadOnly();
    }
    Descriptor received(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (received.get() < 0)
        return failWith(QStringLiteral("cannot open"), source, errno);

    if (const int code = out.create(fd_, bare); code != 0)
        return failWith(QStringLiteral("cannot create a temporary file for"), shown, code);
    if (plain) {
        if (const int code = platform::giveMode(out.fd(), old.st_mode); code != 0)
            return failWith(QStringLiteral("cannot give the permissions of"), shown, code);
        if (const int code = platform::giveOwner(out.fd(), old.st_uid, old.st_gid); code != 0)
            return failWith(QStringLiteral("cannot give the owner of"), shown, code);
    }

    std::vector<char> buffer(ChunkBytes);
    for (const int in : {append ? held.get() : -1, received.get()}) {
        if (in < 0)
            continue;
        const CopyFault fault = copyAll(in, out.fd(), buffer);
        if (fault == CopyFault::Read)
            return failWith(QStringLiteral("cannot read"), in == received.get() ? source : shown, errno);
        if (fault == CopyFault::Write)
            return failWith(QStringLiteral("cannot write"), shown, errno);
    }
    if (::fsync(out.fd()) != 0)
        return failWith(QStringLiteral("cannot sync"), shown, errno);
    if (const int code = out.close(); code != 0)
        return failWith(QStringLiteral("cannot close"), shown, code);
    if (!exists) {
        // The name is taken only while it is free: a file another receive stored there meanwhile is
        // appended to, or replaced, in its turn.
        const int code = out.takeFreeName();
        if (code == EEXIST)
            return goRound();
        if (code != 0)
            return failWith(QStringLiteral("cannot put the new file in place of"), shown, code);
    } else if (const int code = out.replace(); code != 0) {
        // The rename takes the name itself: the locked file (or one whose writer had its turn since),
        // or a link, a pipe or a device there, which is replaced, never followed.
        return failWith(QStringLiteral("cannot put the new file in place of"), shown, code);
    }
    // The new content is in place already: a folder that cannot be synced is only warned about.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP)
        qWarning("cannot sync the folder %s: %s", qPrintable(path_), std::strerror(errno));
    return true;
}

} // namespace comm
