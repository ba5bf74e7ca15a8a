#include "SaveFile.h"

#include "masters/save/MasterFolder.h"
#include "masters/save/TrailingDigest.h"
#include "platform/FileErrorReason.h"
#include "platform/FileMode.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace masters {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Whether this process may replace and remove other users' files in a folder whose sticky bit keeps
// them to their owners (root may). Where the system does not say, the rename itself will.
bool mayOverrideOwners()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return true;
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

} // namespace

SaveFile::SaveFile(const MasterFolder &folder, const QString &name, const QString &shownAs,
                   const QString &part)
    : folder_(folder), name_(name), shownAs_(shownAs.isEmpty() ? folder.pathOf(name) : shownAs), part_(part)
{
}

SaveFile::SaveFile(const QString &path)
    : own_(std::make_unique<MasterFolder>(MasterFolder::openBeside(path))), folder_(*own_),
      name_(QFileInfo(path).fileName()), shownAs_(path)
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
    platform::loggedFileErrorReason(what, folder_.pathOf(at_.isEmpty() ? name_ : at_), code);
    error_ = platform::fileErrorReason(code, shownAs_);
    code_ = code;
    discard();
    return false;
}

bool SaveFile::create(const struct stat *like, bool mayBeUnnamed)
{
    discard();
    error_.clear();
    code_ = 0;
    if (!folder_.isOpen())
        return fail(QStringLiteral("cannot open the folder of"), folder_.openError());
#ifdef O_TMPFILE
    if (mayBeUnnamed)
        fd_ = ::openat(folder_.fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
    if (fd_ < 0) {
        // No unnamed files here (a network file system, say): a name is taken now.
        at_ = part_.isEmpty() ? name_ : part_;
        fd_ = ::openat(folder_.fd(), native(at_).constData(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0)
            return fail(QStringLiteral("cannot create"), errno);
        named_ = true;
    }
    if (like != nullptr) {
        if (const int code = platform::giveMode(fd_, like->st_mode); code != 0)
            return fail(QStringLiteral("cannot set the permissions of"), code);
        if (const int code = platform::giveOwner(fd_, like->st_uid, like->st_gid); code != 0)
            return fail(QStringLiteral("cannot set the owner of"), code);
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
    status_ = info;
    identity_ = statusFrom(info);
    if (!digest || !identity_)
        return fail(QStringLiteral("cannot read back"), EIO);
    identity_->digest = *digest;
    // A file named from the start lies where unnamed files cannot be made (FAT, network shares), where
    // some file systems give the writer's own descriptor other bytes than they keep: what the journal
    // names is what a reader gets now.
    if (named_ && !(identity_ = readBack()))
        return fail(QStringLiteral("cannot read back"), EIO);
    return true;
}

std::optional<FileIdentity> SaveFile::readBack() const
{
    const int reader = folder_.openToRead(at_);
    if (reader < 0)
        return std::nullopt;
    struct stat held {};
    struct stat read {};
    std::optional<FileIdentity> identity;
    if (::fstat(fd_, &held) == 0 && ::fstat(reader, &read) == 0 && held.st_dev == read.st_dev &&
        held.st_ino == read.st_ino)
        identity = identityOf(reader);
    ::close(reader);
    return identity;
}

bool SaveFile::giveOwnerOf(const struct stat &like)
{
    if (fd_ < 0)
        return fail(QStringLiteral("cannot set the owner of"), EBADF);
    if (const int code = platform::giveOwner(fd_, like.st_uid, like.st_gid); code != 0)
        return fail(QStringLiteral("cannot set the owner of"), code);
    return true;
}

bool SaveFile::link()
{
    code_ = 0;
    if (fd_ < 0 || !identity_)
        return fail(QStringLiteral("cannot name"), EBADF);
    if (named_ && at_ == name_)
        return true;
    if (const int code = named_ ? folder_.rename(at_, name_, true) : folder_.linkFile(fd_, name_);
        code != 0) {
        // Someone else's name: the save chooses others, this file stays the save's.
        platform::loggedFileErrorReason(QStringLiteral("cannot name"), folder_.pathOf(name_), code);
        error_ = platform::fileErrorReason(code, shownAs_);
        code_ = code;
        return false;
    }
    named_ = true;
    at_ = name_;
    return true;
}

int SaveFile::linkAs(const QString &name) const
{
    return fd_ < 0 ? EBADF : folder_.linkFile(fd_, name);
}

bool SaveFile::isStillOurs() const
{
    struct stat held {};
    struct stat there {};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && folder_.statAt(at_, there) &&
           held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

bool SaveFile::close()
{
    if (fd_ < 0)
        return true;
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
        // A name of ours goes only while it is still the file made here.
        if (named_ && isStillOurs())
            folder_.unlink(at_);
        ::close(fd_);
        fd_ = -1;
    } else if (named_ && identity_ && folder_.isFile(at_, *identity_)) {
        folder_.unlink(at_);
    }
    named_ = false;
    at_.clear();
    identity_.reset();
}

bool mayReplace(const MasterFolder &folder, const QString &name, struct stat &info, bool &exists,
                QString &why)
{
    const QString target = folder.pathOf(name);
    exists = folder.statAt(name, info);
    if (!exists && errno != ENOENT) {
        why = platform::loggedFileErrorReason(QStringLiteral("cannot look at"), target, errno);
        return false;
    }
    if (exists && S_ISLNK(info.st_mode)) {
        why =
            QStringLiteral("「%1」は開いた後で別のファイルを指すリンクに置き換えられたため、保存できません。")
                .arg(target);
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        why = QStringLiteral("「%1」は通常のファイルではないため、置き換えられません。").arg(target);
        return false;
    }
    if (exists && ::faccessat(folder.fd(), QFile::encodeName(name).constData(), W_OK, 0) != 0) {
        why = platform::loggedFileErrorReason(QStringLiteral("cannot write"), target, errno);
        return false;
    }
    if (exists && (info.st_mode & 0222) == 0) {
        why = QStringLiteral("「%1」は読み取り専用のため、上書きできません。").arg(target);
        return false;
    }
    // In a sticky folder only the file's owner or the folder's may replace the file. The save would
    // fail only when it puts the new file in place, after it gave the old one a second name that it
    // could not remove again either.
    struct stat folderInfo {};
    if (exists && ::fstat(folder.fd(), &folderInfo) == 0 && (folderInfo.st_mode & S_ISVTX) != 0 &&
        folderInfo.st_uid != ::geteuid() && info.st_uid != ::geteuid() && !mayOverrideOwners()) {
        const QString owner = platform::userName(info.st_uid);
        const QString folderOwner = platform::userName(folderInfo.st_uid);
        why = QStringLiteral("「%1」は他の利用者「%2」のもので、この共有フォルダーではファイルの持ち主か"
                             "フォルダーの持ち主「%3」しか置き換えられないため、保存できません。"
                             "別の名前で保存するか、利用者「%4」に相談してください。")
                  .arg(target, owner, folderOwner,
                       owner == folderOwner ? owner : owner + QStringLiteral("」か「") + folderOwner);
        return false;
    }
    return true;
}

} // namespace masters
