/*
 * Opens the log for appending through a raw descriptor, checks that it is a plain file, then gives
 * the descriptor to file, returning 0 or an errno value.
 */
#include "comm/YmLogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace comm {

int openLogFile(QFile &file, const QString &path)
{
    if (path.isEmpty())
        return ENOENT;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    else if (::fcntl(fd, F_SETFL, O_APPEND) != 0)
        error = errno;
    else if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle))
        error = EIO;
    // On success file owns the descriptor (AutoCloseHandle).
    if (error != 0)
        ::close(fd);
    return error;
}

} // namespace comm
