/*
 * Wraps the C library's open, openat, write, fsync, fchmod, linkat, renameat, unlinkat and close:
 * each wrapper forwards to the definition found next in link order, counting a step before and
 * after the call, and at the chosen step the process kills or stops itself. All wrappers share the
 * file-scope counters and switches set by endAtStep, refuseUnnamedFiles and refuseModes.
 * startChild arms the counter only in a forked child, so the test process itself is never ended;
 * runEndingAt and StoppedWriter read the child's wait status. Counting restarts from zero at each
 * endAtStep call.
 */
#include "tests/platform/CallFaults.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Zero means steps are not counted at all; steps counts from the last endAtStep call.
int endStep = 0;
bool stopAtEnd = false;
int steps = 0;
bool noUnnamedFiles = false;
int modeError = 0;

template <typename Call> Call next(const char *name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// With endStep 3, the first wrapped call makes steps 1 and 2 and the second call's step before it
// is 3, so the process ends before that call runs; an even step ends it just after a call has
// taken effect. errno is restored for the stopped case, where the process resumes here.
void step()
{
    if (endStep > 0 && ++steps == endStep) {
        const int saved = errno;
        ::raise(stopAtEnd ? SIGSTOP : SIGKILL);
        errno = saved;
    }
}

// Runs the call between two steps, keeping its errno.
template <typename Call> auto stepped(Call call)
{
    // The step after the call could change errno, so the call's own errno is saved and put back
    // for the caller to read.
    step();
    const auto result = call();
    const int saved = errno;
    step();
    errno = saved;
    return result;
}

// The variadic mode argument is passed only with O_CREAT or O_TMPFILE, so it is read only then;
// O_TMPFILE spans more than one flag bit, hence the comparison with the whole mask.
mode_t modeOf(int flags, va_list args)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

bool refusedUnnamed(int flags)
{
    if (!noUnnamedFiles || (flags & O_TMPFILE) != O_TMPFILE)
        return false;
    errno = EOPNOTSUPP;
    return true;
}

} // namespace

extern "C" int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    // Resolved once, at the first call, and kept for all later ones.
    static const auto call = next<int (*)(const char *, int, ...)>("open");
    // A refused open still runs inside stepped, so it counts two steps like a real one.
    return stepped([&] { return refusedUnnamed(flags) ? -1 : call(path, flags, mode); });
}

extern "C" int openat(int folder, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static const auto call = next<int (*)(int, const char *, int, ...)>("openat");
    return stepped([&] { return refusedUnnamed(flags) ? -1 : call(folder, path, flags, mode); });
}

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    static const auto call = next<ssize_t (*)(int, const void *, size_t)>("write");
    return stepped([&] { return call(fd, data, size); });
}

extern "C" int fsync(int fd)
{
    static const auto call = next<int (*)(int)>("fsync");
    return stepped([&] { return call(fd); });
}

extern "C" int fchmod(int fd, mode_t mode)
{
    static const auto call = next<int (*)(int, mode_t)>("fchmod");
    return stepped([&] {
        if (modeError == 0)
            return call(fd, mode);
        errno = modeError;
        return -1;
    });
}

extern "C" int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    static const auto call = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    return stepped([&] { return call(fromFolder, from, toFolder, to, flags); });
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    static const auto call = next<int (*)(int, const char *, int, const char *)>("renameat");
    return stepped([&] { return call(fromFolder, from, toFolder, to); });
}

extern "C" int unlinkat(int folder, const char *path, int flags)
{
    static const auto call = next<int (*)(int, const char *, int)>("unlinkat");
    return stepped([&] { return call(folder, path, flags); });
}

extern "C" int close(int fd)
{
    static const auto call = next<int (*)(int)>("close");
    return stepped([&] { return call(fd); });
}

namespace testsupport::calls {

// Resets the count, so the first wrapped call after this one is step 1.
void endAtStep(int step, bool stop)
{
    steps = 0;
    endStep = step;
    stopAtEnd = stop;
}

void refuseUnnamedFiles(bool refuse)
{
    noUnnamedFiles = refuse;
}

void refuseModes(int error)
{
    modeError = error;
}

void reset()
{
    endAtStep(0);
    refuseUnnamedFiles(false);
    refuseModes(0);
}

namespace {

// Only the child arms the counter; it leaves through _exit with 0 for true, 1 for false, so the
// test program's exit handlers do not run in it. A failed fork returns a negative pid to the
// caller.
pid_t startChild(int step, bool stop, const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        endAtStep(step, stop);
        const bool done = work();
        endAtStep(0);
        ::_exit(done ? 0 : 1);
    }
    return child;
}

// Retries a wait that a signal broke off; any other failure gives -1.
int waitFor(pid_t child, int options)
{
    int status = 0;
    while (::waitpid(child, &status, options) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

} // namespace

Outcome runEndingAt(int step, const std::function<bool()> &work)
{
    const pid_t child = startChild(step, false, work);
    if (child < 0)
        return Outcome::Failed;
    const int status = waitFor(child, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return Outcome::Ended;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Succeeded : Outcome::Failed;
}

// WUNTRACED makes the wait return once the child stops itself, not only when it ends.
StoppedWriter::StoppedWriter(int step, const std::function<bool()> &work)
{
    pid_ = startChild(step, true, work);
    if (pid_ < 0)
        return;
    const int status = waitFor(pid_, WUNTRACED);
    stopped_ = WIFSTOPPED(status);
    if (!stopped_)
        pid_ = -1; // it ended by itself and was reaped
}

StoppedWriter::~StoppedWriter()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    waitFor(pid_, 0);
}

// pid_ is cleared after the child is reaped, so the destructor does not signal it again.
bool StoppedWriter::resume()
{
    if (pid_ <= 0)
        return false;
    ::kill(pid_, SIGCONT);
    const int status = waitFor(pid_, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Group 1 is the name or its head, group 2 an optional 16-digit hex digest with its dash;
// ".T.DAT.harbrook-tmp-Ab12Cd" gives "T.DAT" and no digest, so it must equal name, while a digest
// means the head is a cut name and must be a strict start of it.
bool isHiddenNewFileOf(const QString &entry, const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\.(.+)\.harbrook-tmp-([0-9a-f]{16}-)?[A-Za-z0-9]{6}$)"));
    const QRegularExpressionMatch match = pattern.match(entry);
    if (!match.hasMatch() || QFile::encodeName(entry).size() > 255)
        return false;
    const bool cut = match.capturedLength(2) > 0;
    return cut ? name.startsWith(match.captured(1)) && match.captured(1) != name : match.captured(1) == name;
}

} // namespace testsupport::calls
