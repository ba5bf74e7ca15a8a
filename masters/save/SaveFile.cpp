#include "SaveFile.h"

#include "masters/save/TrailingDigest.h"
#include "platform/FileErrorReason.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace masters {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

SaveFile::SaveFile(const QString &name, const QString &shownAs)
    : name_(name), shownAs_(shownAs.isEmpty() ? name : shownAs)
{
}

SaveFile::~SaveFile()
{
    digest_.reset();
    if (!handedOver_)
        discard();
    else if (fd_ >= 0)
        ::close(fd_); // an unnamed file goes with it; a named one is the journal's
}

bool SaveFile::fail(const QString &what, int code)
{
    platform::loggedFileErrorReason(what, name_, code);
    error_ = platform::fileErrorReason(code, shownAs_);
    discard();
    return false;
}

bool SaveFile::create(const struct stat *like)
{
    discard();
    error_.clear();
#ifdef O_TMPFILE
    fd_ = ::open(native(QFileInfo(name_).path()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
    if (fd_ < 0) {
        // No unnamed files here (a network file system, say): the name is taken now.
        fd_ = ::open(native(name_).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0)
            return fail(QStringLiteral("cannot create"), errno);
        named_ = true;
    }
    if (like != nullptr) {
        if (::fchmod(fd_, like->st_mode & 07777) != 0)
            return fail(QStringLiteral("cannot set the permissions of"), errno);
        // Only root may give a file away; anyone else's replacement is then their own.
        if ((like->st_uid != ::geteuid() || like->st_gid != ::getegid()) &&
            ::fchown(fd_, like->st_uid, like->st_gid) != 0 && errno != EPERM)
            return fail(QStringLiteral("cannot set the owner of"), errno);
    }
    digest_ = std::make_unique<TrailingDigest>(fd_);
    return true;
}

bool SaveFile::write(const char *data, qint64 size)
{
    if (fd_ < 0 || !digest_)
        return fail(QStringLiteral("cannot write"), EBADF);
    while (size > 0) {
        const ssize_t count = ::write(fd_, data, static_cast<size_t>(size));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return fail(QStringLiteral("cannot write"), count < 0 ? errno : ENOSPC);
        digest_->written(count);
        data += count;
        size -= count;
    }
    return true;
}

bool SaveFile::finish()
{
    if (fd_ < 0 || !digest_)
        return fail(QStringLiteral("cannot sync"), EBADF);
    // The digest catches up with the writer while the file syncs.
    const int synced = ::fsync(fd_) == 0 ? 0 : errno;
    const std::optional<QByteArray> digest = digest_->result();
    digest_.reset();
    if (synced != 0)
        return fail(QStringLiteral("cannot sync"), synced);
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        return fail(QStringLiteral("cannot look at"), errno);
    identity_ = statusFrom(info);
    if (!digest || !identity_)
        return fail(QStringLiteral("cannot read back"), EIO);
    identity_->digest = *digest;
    return true;
}

bool SaveFile::link()
{
    if (fd_ < 0 || !identity_)
        return fail(QStringLiteral("cannot name"), EBADF);
    if (!named_) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native(name_).constData(), AT_SYMLINK_FOLLOW) != 0)
            return fail(QStringLiteral("cannot name"), errno);
        named_ = true;
    }
    // Closed only now: the new file's bytes reached the disk with its sync, and a failing close of a
    // file on a network file system is seen here, before the file is put anywhere.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(QStringLiteral("cannot close"), errno);
    return true;
}

void SaveFile::discard()
{
    digest_.reset(); // it reads the file until it stops
    if (fd_ >= 0) {
        struct stat held {};
        struct stat there {};
        // A name of ours goes only while it is still the file made here.
        if (named_ && ::fstat(fd_, &held) == 0 && ::lstat(native(name_).constData(), &there) == 0 &&
            held.st_dev == there.st_dev && held.st_ino == there.st_ino)
            ::unlink(native(name_).constData());
        ::close(fd_);
        fd_ = -1;
    } else if (named_ && identity_ && isFile(name_, *identity_)) {
        ::unlink(native(name_).constData());
    }
    named_ = false;
    identity_.reset();
}

bool mayReplace(const QString &target, struct stat &info, bool &exists, QString &why)
{
    exists = ::stat(native(target).constData(), &info) == 0;
    if (!exists && errno != ENOENT) {
        why = platform::loggedFileErrorReason(QStringLiteral("cannot look at"), target, errno);
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        why = QStringLiteral("「%1」は通常のファイルではないため、置き換えられません。").arg(target);
        return false;
    }
    if (exists && ::access(native(target).constData(), W_OK) != 0) {
        why = platform::loggedFileErrorReason(QStringLiteral("cannot write"), target, errno);
        return false;
    }
    if (exists && (info.st_mode & 0222) == 0) {
        why = QStringLiteral("「%1」は読み取り専用のため、上書きできません。").arg(target);
        return false;
    }
    return true;
}

} // namespace masters
