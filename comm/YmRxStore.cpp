#include "comm/YmRxStore.h"

#include "platform/FileErrorReason.h"
#include "platform/FileMode.h"
#include "platform/NewFileInFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace comm {

namespace {

constexpr size_t ChunkBytes = 64 * 1024;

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
    if (plain && (::faccessat(fd_, bare.constData(), W_OK, 0) != 0 || (old.st_mode & 0222) == 0))
        return fail(platform::fileErrorReason(EACCES, shown), QStringLiteral("%1 is read-only").arg(shown));

    Descriptor oldContent;
    if (append && plain) {
        // Non-blocking, so that a pipe put in its place since the look above cannot hold the open.
        oldContent.reset(::openat(fd_, bare.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (oldContent.get() < 0)
            return errno == ELOOP ? notPlain() : failWith(QStringLiteral("cannot open"), shown, errno);
        struct stat opened {};
        if (::fstat(oldContent.get(), &opened) != 0)
            return failWith(QStringLiteral("cannot look at"), shown, errno);
        if (!S_ISREG(opened.st_mode) || opened.st_dev != old.st_dev || opened.st_ino != old.st_ino)
            return notPlain();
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
    for (const int in : {oldContent.get(), received.get()}) {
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
    // The rename takes the name itself: a link, a pipe or a device there is replaced, never followed.
    if (const int code = out.replace(); code != 0)
        return failWith(QStringLiteral("cannot put the new file in place of"), shown, code);
    // The new content is in place already: a folder that cannot be synced is only warned about.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP)
        qWarning("cannot sync the folder %s: %s", qPrintable(path_), std::strerror(errno));
    return true;
}

} // namespace comm
