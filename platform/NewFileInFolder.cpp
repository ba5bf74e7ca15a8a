#include "platform/NewFileInFolder.h"

#include "platform/AtomicFile.h"
#include "platform/HiddenName.h"

#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The kind of the new files' hidden names.
constexpr QByteArrayView Kind = "tmp-";

enum class Hold { Taken, Busy, Unsupported };

// Takes a lock on the whole open file without waiting: a write lock for the writer, a read lock
// for a cleaner, which may have the file open for reading only; either excludes the other.
Hold holdNow(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return Hold::Taken;
    return errno == EAGAIN || errno == EACCES ? Hold::Busy : Hold::Unsupported;
}

// Whether name in folder is still the open file fd.
bool stillNamed(int folder, const QByteArray &name, int fd)
{
    struct stat named {};
    struct stat open {};
    return ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// A file system that makes no unnamed files says so; an old kernel takes the flag for O_DIRECTORY.
bool unnamedRefused(int code)
{
    return code == EOPNOTSUPP || code == ENOTSUP || code == EISDIR;
}

// Gives the unnamed open file fd the name in folder. Through /proc, as the link of a descriptor
// itself needs a privilege; without /proc, that way still works for root.
int linkUnnamed(int fd, int folder, const QByteArray &name)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, folder, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    return ::linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Gives from the name to, unless something has that name by now (EEXIST). 0, or the system's error.
int renameToFreeName(int folder, const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot tell: a second name, which takes no name that is there, and then the
    // first one goes; without hard links, a rename to a name found free.
    if (::linkat(folder, from.constData(), folder, to.constData(), 0) == 0)
        return ::unlinkat(folder, from.constData(), 0) == 0 || errno == ENOENT ? 0 : errno;
    if (errno == EEXIST)
        return EEXIST;
    struct stat there {};
    if (::fstatat(folder, to.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(folder, from.constData(), folder, to.constData()) == 0 ? 0 : errno;
}

QByteArray newHiddenName(const QByteArray &name)
{
    return NewFileInFolder::hiddenPrefix(name) + randomNameSuffix().toLatin1();
}

// Removes the hidden files of name's writers that died.
void removeLeftovers(int folder, const QByteArray &name)
{
    const QByteArray prefix = NewFileInFolder::hiddenPrefix(name);
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR *entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    QList<QByteArray> found;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray entryName(entry->d_name);
        if (entryName.startsWith(prefix) &&
            isHiddenNameSuffix(QByteArrayView(entryName).sliced(prefix.size())))
            found.append(entryName);
    }
    ::closedir(entries);

    for (const QByteArray &leftover : found) {
        const int fd = ::openat(folder, leftover.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Removed while held here, and only when the name still holds what was looked at.
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            holdNow(fd, F_RDLCK) == Hold::Taken && stillNamed(folder, leftover, fd) &&
            ::unlinkat(folder, leftover.constData(), 0) != 0 && errno != ENOENT)
            qWarning("cannot remove %s: %s", leftover.constData(), std::strerror(errno));
        ::close(fd);
    }
}

} // namespace

NewFileInFolder::~NewFileInFolder()
{
    discard();
}

QByteArray NewFileInFolder::hiddenPrefix(const QByteArray &name)
{
    return hiddenNameStem(name, Kind, HiddenNameSuffixLength);
}

int NewFileInFolder::fail(int code)
{
    discard();
    return code;
}

int NewFileInFolder::create(int folder, const QByteArray &name)
{
    discard();
    folder_ = folder;
    name_ = name;
    removeLeftovers(folder, name);

    fd_ = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0 && !unnamedRefused(errno))
        return fail(errno);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const QByteArray candidate = newHiddenName(name);
        const int fd = ::openat(folder, candidate.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(errno);
        }
        // A cleaner may take the file between its create and the lock; it then removes it.
        const Hold hold = holdNow(fd, F_WRLCK);
        if (hold == Hold::Busy || (hold == Hold::Taken && !stillNamed(folder, candidate, fd))) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        hidden_ = candidate;
    }
    if (fd_ < 0)
        return fail(EEXIST);
    // An unnamed file is held before it gets a name; where the file system keeps no locks, no
    // cleaner takes one either.
    if (hidden_.isEmpty())
        holdNow(fd_, F_WRLCK);
    hold_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (hold_ < 0)
        return fail(errno);
    return 0;
}

int NewFileInFolder::close()
{
    if (fd_ < 0)
        return EBADF;
    const int fd = fd_;
    fd_ = -1;
    // Every close of a descriptor flushes (and a network file system reports what it could not
    // write), even while another descriptor keeps the file open.
    return ::close(fd) == 0 ? 0 : fail(errno);
}

int NewFileInFolder::replace()
{
    return place(false);
}

int NewFileInFolder::takeFreeName()
{
    return place(true);
}

int NewFileInFolder::place(bool onlyIfFree)
{
    if (fd_ >= 0 || hold_ < 0)
        return EBADF;
    for (int attempt = 0; attempt < 100 && hidden_.isEmpty(); ++attempt) {
        const QByteArray candidate = newHiddenName(name_);
        const int code = linkUnnamed(hold_, folder_, candidate);
        if (code == 0)
            hidden_ = candidate;
        else if (code != EEXIST)
            return fail(code);
    }
    if (hidden_.isEmpty())
        return fail(EEXIST);
    int code = 0;
    if (onlyIfFree)
        code = renameToFreeName(folder_, hidden_, name_);
    else if (::renameat(folder_, hidden_.constData(), folder_, name_.constData()) != 0)
        code = errno;
    if (code != 0)
        return fail(code);
    hidden_.clear();
    discard();
    return 0;
}

void NewFileInFolder::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Removed while still held, so that no cleaner meets it meanwhile.
    if (!hidden_.isEmpty()) {
        ::unlinkat(folder_, hidden_.constData(), 0);
        hidden_.clear();
    }
    if (hold_ >= 0) {
        ::close(hold_);
        hold_ = -1;
    }
}

} // namespace platform
