/*
 * Holds one master's folder open as a directory descriptor and does every later file step relative
 * to it with the *at system calls. Names are then looked up inside that folder, never through its
 * path again. open resolves the master's path once through resolveMaster, and openBeside opens the
 * folder and records its device and inode. widthName compares those numbers to tell whether a link
 * lands back in this folder. The object owns its descriptor alone: copying is deleted and a move
 * leaves the source at -1. The calls that change the folder return 0 or the errno value.
 */
#include "MasterFolder.h"

#include "masters/file/WidthFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileErrorReason.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace masters {

namespace {

// How many links a width file's name may go through.
constexpr int MaxWidthLinks = 40;

} // namespace

std::optional<MasterFolder> MasterFolder::open(const QString &masterPath, QString *error)
{
    // Nothing from resolveMaster is reported as ELOOP, a loop or a chain of links too long.
    const std::optional<QString> target = resolveMaster(masterPath);
    if (!target) {
        if (error != nullptr)
            *error = platform::loggedFileErrorReason(QStringLiteral("too many symbolic links in"), masterPath,
                                                     ELOOP);
        return std::nullopt;
    }
    // path_ is set even when the open fails, so the message can name the folder.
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
    // O_DIRECTORY makes the open fail when the path is no folder.
    folder.fd_ = ::open(QFile::encodeName(folder.path_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    // Device and inode come from the opened descriptor, so they describe the folder held even if
    // its name is later taken by another.
    if (folder.fd_ >= 0 && ::fstat(folder.fd_, &status) == 0) {
        folder.device_ = status.st_dev;
        folder.inode_ = status.st_ino;
    } else {
        // errno from whichever of open or fstat failed; a descriptor opened before a failed fstat
        // is closed, so no half-opened folder is kept.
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

// The source is left at -1, so its destructor closes nothing.
MasterFolder::MasterFolder(MasterFolder &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), openError_(other.openError_), path_(std::move(other.path_)),
      masterName_(std::move(other.masterName_)), device_(other.device_), inode_(other.inode_)
{
}

MasterFolder &MasterFolder::operator=(MasterFolder &&other) noexcept
{
    // A move onto itself would otherwise close the descriptor it keeps.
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

QString MasterFolder::widthNameBeside() const
{
    return QFileInfo(widthFilePath(masterPath())).fileName();
}

// Follows links from the width file's name beside the master, with at most MaxWidthLinks + 1
// lookups. Each step looks at the entry without following it. Example: "a.fld" is a link to
// "b.fld", a plain file, so "b.fld" is returned.
std::optional<QString> MasterFolder::widthName(QString *refusal) const
{
    const auto refuse = [&](const QString &why) -> std::optional<QString> {
        if (refusal != nullptr)
            *refusal = why;
        return std::nullopt;
    };
    const QString beside = widthNameBeside();
    QString name = beside;
    for (int depth = 0; depth <= MaxWidthLinks; ++depth) {
        struct stat info {};
        // A missing entry also ends the walk: that name is where the width file will be written.
        if (!statAt(name, info) || !S_ISLNK(info.st_mode)) {
            if (name == masterName_)
                return refuse(
                    QStringLiteral("「%1」はマスター「%2」そのものを指すリンクのため、保存できません。")
                        .arg(pathOf(beside), masterPath()));
            return name;
        }
        // Only a link of the operator's own is followed: another user's would steer the save into
        // a file of the operator's that user chose.
        if (info.st_uid != ::geteuid())
            return refuse(QStringLiteral("「%1」は利用者「%2」が置いたリンクのため、保存できません。")
                              .arg(pathOf(name), platform::userName(info.st_uid)));
        QByteArray link(PATH_MAX, '\0');
        const ssize_t size = ::readlinkat(fd_, native(name).constData(), link.data(), size_t(link.size()));
        // A failed read, or a target that fills the whole buffer and may be cut, is treated as
        // leading out of the folder.
        if (size < 0 || size >= link.size())
            break;
        link.truncate(size);
        // A target without '/' is a name in this same folder, so it is followed by name.
        if (!link.contains('/')) {
            name = QFile::decodeName(link);
            continue;
        }
        // A link by path is followed only as far as the folder it lands in, which must be this one.
        const std::optional<QString> followed = platform::AtomicFile::followLinks(pathOf(name));
        struct stat there {};
        if (followed && ::stat(QFile::encodeName(QFileInfo(*followed).path()).constData(), &there) == 0 &&
            there.st_dev == device_ && there.st_ino == inode_) {
            name = QFileInfo(*followed).fileName();
            continue; // looked at once more: the master's own name, or a link it is not
        }
        break;
    }
    // The journal can answer only for files in the master's folder.
    return refuse(QStringLiteral("「%1」はマスター「%2」のフォルダーの外を指すリンクのため、保存できません。")
                      .arg(pathOf(beside), masterPath()));
}

QStringList MasterFolder::entries() const
{
    QStringList names;
    // "." is opened afresh because fdopendir takes over its descriptor and closedir closes it,
    // while fd_ must stay open. A failure gives an empty list.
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
    // Sorted so that the order does not depend on the order the directory gives.
    names.sort();
    return names;
}

bool MasterFolder::statAt(const QString &name, struct stat &info) const
{
    // AT_SYMLINK_NOFOLLOW describes a link itself, not what it points to.
    return ::fstatat(fd_, native(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<FileIdentity> MasterFolder::statusAt(const QString &name) const
{
    struct stat info {};
    return statAt(name, info) ? statusFrom(info) : std::nullopt;
}

int MasterFolder::openToRead(const QString &name) const
{
    // O_NOFOLLOW makes a link fail to open instead of being followed.
    return ::openat(fd_, native(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

std::optional<FileIdentity> MasterFolder::identityAt(const QString &name) const
{
    const int fd = openToRead(name);
    if (fd < 0)
        return std::nullopt;
    std::optional<FileIdentity> identity = identityOf(fd);
    ::close(fd);
    return identity;
}

// The status is compared first; the content is read through identityAt only when that matches.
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
    // linkat with flags 0 fails with EEXIST when to is taken, and it does not follow from if from
    // is a link.
    return ::linkat(fd_, native(from).constData(), fd_, native(to).constData(), 0) == 0 ? 0 : errno;
}

int MasterFolder::linkFile(int fd, const QString &to) const
{
    // Linking the descriptor's /proc entry with AT_SYMLINK_FOLLOW names, in this folder, the file
    // open on fd, whatever name it had.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), fd_, native(to).constData(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                     : errno;
}

int MasterFolder::rename(const QString &from, const QString &to, bool noReplace) const
{
    if (!noReplace)
        return ::renameat(fd_, native(from).constData(), fd_, native(to).constData()) == 0 ? 0 : errno;
    // RENAME_NOREPLACE refuses a taken name with EEXIST in the same step as the rename.
    if (::renameat2(fd_, native(from).constData(), fd_, native(to).constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean the kernel or file system does not take the flag; any other error is
    // the rename's own.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot tell: a second name, which takes no name that is there, and then the
    // first one goes; without hard links, a rename to a name found free.
    const int linked = link(from, to);
    if (linked == 0)
        return unlink(from);
    if (linked == EEXIST)
        return linked;
    struct stat there {};
    // Any other link error means no hard link can be made here, so the name is checked free before
    // a plain rename.
    if (statAt(to, there))
        return EEXIST;
    return ::renameat(fd_, native(from).constData(), fd_, native(to).constData()) == 0 ? 0 : errno;
}

int MasterFolder::unlink(const QString &name) const
{
    // A name already gone counts as removed.
    return ::unlinkat(fd_, native(name).constData(), 0) == 0 || errno == ENOENT ? 0 : errno;
}

int MasterFolder::sync() const
{
    // EINVAL and ENOTSUP mean the file system cannot sync a directory, so there is nothing more to
    // wait for.
    return ::fsync(fd_) == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
}

} // namespace masters
