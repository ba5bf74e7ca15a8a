#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <utility>
#include <vector>

// A program the test starts and waits for, without Qt's process class: it may be started and waited
// for from any thread, event loop or not.
namespace testsupport {

struct SpawnSpec {
    QString program;
    QStringList args;
    QString cwd;
    QString stdio;    // a device for standard input and output; else /dev/null and the out file
    int stdioFd = -1; // or an open descriptor for them
    QString out;      // standard output (when stdio is empty)
    QString err;      // standard error
    std::vector<std::pair<QByteArray, QByteArray>> env;
};

// A child process in a session of its own; killed when it is dropped still running.
class ChildProcess {
public:
    explicit ChildProcess(const SpawnSpec &launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return pid_ > 0; }
    // False when it did not end in time.
    bool wait(int timeoutMs);
    int exitCode() const { return exitCode_; }
    void signal(int number);

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool ended_ = false;
    int exitCode_ = -1;
};

} // namespace testsupport
