#include "MasterFolder.h"

#include "masters/file/WidthFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileErrorReason.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace masters {

std::optional<MasterFolder> MasterFolder::open(const QString &masterPath, QString *error)
{
    const std::optional<QString> target = resolveMaster(masterPath);
    if (!target) {
        if (error != nullptr)
            *error = platform::loggedFileErrorReason(QStringLiteral("too many symbolic links in"), masterPath,
                                                     ELOOP);
        return std::nullopt;
    }
    MasterFolder folder = openBeside(*target);
    if (!folder.isOpen()) {
        if (error != nullptr)
            *error = platform::loggedFileErrorReason(QStringLiteral("cannot open the folder"), folder.path_,
                                                     folder.openError_);
        return std::nullopt;
    }
    return folder;
}

MasterFolder MasterFolder::openBeside(const QString &path)
{
    const QFileInfo info(path);
    MasterFolder folder;
    folder.path_ = info.path();
    folder.masterName_ = info.fileName();
    folder.fd_ = ::open(QFile::encodeName(folder.path_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (folder.fd_ >= 0 && ::fstat(folder.fd_, &status) == 0) {
        folder.device_ = status.st_dev;
        folder.inode_ = status.st_ino;
    } else {
        folder.openError_ = errno;
        if (folder.fd_ >= 0)
            ::close(folder.fd_);
        folder.fd_ = -1;
    }
    return folder;
}

MasterFolder::~MasterFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

MasterFolder::MasterFolder(MasterFolder &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), openError_(other.openError_), path_(std::move(other.path_)),
      masterName_(std::move(other.masterName_)), device_(other.device_), inode_(other.inode_)
{
}

MasterFolder &MasterFolder::operator=(MasterFolder &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        openError_ = other.openError_;
        path_ = std::move(other.path_);
        masterName_ = std::move(other.masterName_);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

QByteArray MasterFolder::native(const QString &name) const
{
    return QFile::encodeName(name);
}

QString MasterFolder::pathOf(const QString &name) const
{
    return path_ + QLatin1Char('/') + name;
}

std::optional<QString> MasterFolder::widthName() const
{
    const QString beside = QFileInfo(widthFilePath(masterPath())).fileName();
    struct stat info {};
    if (!statAt(beside, info) || !S_ISLNK(info.st_mode))
        return beside;
    // A link is followed only as far as the folder it lands in, which must be this one.
    const std::optional<QString> followed = platform::AtomicFile::followLinks(pathOf(beside));
    if (!followed)
        return std::nullopt;
    struct stat there {};
    if (::stat(QFile::encodeName(QFileInfo(*followed).path()).constData(), &there) != 0 ||
        there.st_dev != device_ || there.st_ino != inode_)
        return std::nullopt;
    return QFileInfo(*followed).fileName();
}

QStringList MasterFolder::entries() const
{
    QStringList names;
    const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << QFile::decodeName(name);
    }
    ::closedir(dir);
    names.sort();
    return names;
}

bool MasterFolder::statAt(const QString &name, struct stat &info) const
{
    return ::fstatat(fd_, native(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<FileIdentity> MasterFolder::statusAt(const QString &name) const
{
    struct stat info {};
    return statAt(name, info) ? statusFrom(info) : std::nullopt;
}

std::optional<FileIdentity> MasterFolder::identityAt(const QString &name) const
{
    const int fd = ::openat(fd_, native(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<FileIdentity> identity = identityOf(fd);
    ::close(fd);
    return identity;
}

bool MasterFolder::isFile(const QString &name, const FileIdentity &identity) const
{
    const std::optional<FileIdentity> status = statusAt(name);
    if (!status || !status->sameStatus(identity))
        return false;
    const std::optional<FileIdentity> there = identityAt(name);
    return there && *there == identity;
}

std::optional<QByteArray> MasterFolder::readOwnFile(const QString &name, qint64 limit, int *fd) const
{
    return readOwnFileAt(fd_, native(name), limit, fd);
}

int MasterFolder::link(const QString &from, const QString &to) const
{
    return ::linkat(fd_, native(from).constData(), fd_, native(to).constData(), 0) == 0 ? 0 : errno;
}

int MasterFolder::linkFile(int fd, const QString &to) const
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), fd_, native(to).constData(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                     : errno;
}

int MasterFolder::rename(const QString &from, const QString &to, bool noReplace) const
{
    if (!noReplace)
        return ::renameat(fd_, native(from).constData(), fd_, native(to).constData()) == 0 ? 0 : errno;
    if (::renameat2(fd_, native(from).constData(), fd_, native(to).constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot tell: the name was taken by this save before anyone could see it.
    return ::renameat(fd_, native(from).constData(), fd_, native(to).constData()) == 0 ? 0 : errno;
}

int MasterFolder::unlink(const QString &name) const
{
    return ::unlinkat(fd_, native(name).constData(), 0) == 0 || errno == ENOENT ? 0 : errno;
}

int MasterFolder::sync() const
{
    return ::fsync(fd_) == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
}

} // namespace masters
