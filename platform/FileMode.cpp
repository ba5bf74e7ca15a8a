#include "platform/FileMode.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The ways a file system says it keeps no such thing (EPERM also: only root may give a file away).
bool keepsNone(int code)
{
    return code == ENOSYS || code == ENOTSUP || code == EOPNOTSUPP || code == EPERM;
}

} // namespace

int giveMode(int fd, mode_t mode)
{
    if (::fchmod(fd, mode & 07777) == 0)
        return 0;
    const int code = errno;
    return keepsNone(code) ? 0 : code;
}

int giveOwner(int fd, uid_t owner, gid_t group)
{
    if ((owner == ::geteuid() && group == ::getegid()) || ::fchown(fd, owner, group) == 0)
        return 0;
    const int code = errno;
    return keepsNone(code) ? 0 : code;
}

} // namespace platform
