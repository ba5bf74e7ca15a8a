/*
 * Starts a program with posix_spawn in a session of its own with an empty signal mask, wiring its
 * standard input, output and error to a device, an open descriptor or files, and passes it the
 * inherited environment with the spec's variables put in place of same-named ones. A pidfd for the
 * child lets wait bound its wait with poll before reaping it with waitpid. ended_ records that the
 * child has been reaped, so later waits, signals and the destructor leave that pid alone.
 */
#include "ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace testsupport {

ChildProcess::ChildProcess(const SpawnSpec &launch)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray stdio = launch.stdio.toLocal8Bit();
    const QByteArray out = launch.out.isEmpty() ? QByteArray("/dev/null") : launch.out.toLocal8Bit();
    const QByteArray err = launch.err.isEmpty() ? QByteArray("/dev/null") : launch.err.toLocal8Bit();
    if (launch.stdioFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, launch.stdioFd, 0);
        posix_spawn_file_actions_adddup2(&actions, launch.stdioFd, 1);
    } else if (!stdio.isEmpty()) {
        // O_NOCTTY keeps the device from becoming the controlling terminal of the child's new
        // session.
        posix_spawn_file_actions_addopen(&actions, 0, stdio.constData(), O_RDWR | O_NOCTTY, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // Standard error is opened for appending, so the file keeps what earlier children wrote to it.
    posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const QByteArray cwd = launch.cwd.toLocal8Bit();
    if (!cwd.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());

    std::vector<QByteArray> argStore{launch.program.toLocal8Bit()};
    for (const QString &a : launch.args)
        argStore.push_back(a.toLocal8Bit());
    // argv points into argStore's buffers, which must stay alive and unchanged until posix_spawn
    // returns.
    std::vector<char *> argv;
    for (QByteArray &a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> envStore;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        bool replaced = false;
        for (const auto &[name, value] : launch.env)
            replaced = replaced || entry.startsWith(name + '=');
        if (!replaced)
            envStore.push_back(entry);
    }
    for (const auto &[name, value] : launch.env)
        envStore.push_back(name + '=' + value);
    std::vector<char *> envp;
    for (QByteArray &e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) {
        pid_ = pid;
        // If pidfd_open fails, pidfd_ stays -1 and wait then blocks in waitpid with no time limit.
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        wait(10000);
    }
    if (pidfd_ >= 0)
        ::close(pidfd_);
}

bool ChildProcess::wait(int timeoutMs)
{
    if (ended_)
        return true;
    if (pid_ <= 0)
        return false;
    if (pidfd_ >= 0) {
        pollfd p{pidfd_, POLLIN, 0};
        // Zero means the time ran out and a negative value means a poll error; in both cases the
        // child is left unreaped.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_)
        return false;
    ended_ = true;
    // A child ended by a signal reports 128 plus the signal's number, for example 137 for SIGKILL.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

void ChildProcess::signal(int number)
{
    // Once the child is reaped, its pid may belong to another process, so no signal is sent.
    if (pid_ > 0 && !ended_)
        ::kill(pid_, number);
}

} // namespace testsupport
