#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

// The C library's file calls (open, openat, write, fsync, fchmod, linkat, renameat, unlinkat and
// close), put in front of it in a test program that links this: for tests of what a process that
// dies at any of them leaves behind, and of file systems that refuse some of them.
namespace testsupport::calls {

// From the next call on, each of those calls is a step before it runs and another after it; at
// step `step` (counted from 1) the process kills itself, or stops itself when `stop` is set.
// 0 counts nothing.
void endAtStep(int step, bool stop = false);

// A file system that makes no unnamed files: an open with O_TMPFILE fails with EOPNOTSUPP.
void refuseUnnamedFiles(bool refuse);
// A file system that keeps no modes: fchmod fails with the given error (0: it works).
void refuseModes(int error);
// Back to the plain calls.
void reset();

enum class Outcome {
    Ended,     // killed at the step
    Succeeded, // the work ran to its end before the step and returned true
    Failed,    // it ran to its end and returned false, or died otherwise
};
// Runs work in a forked child that ends at the step.
Outcome runEndingAt(int step, const std::function<bool()> &work);

// A child that runs work until it stops itself at the step; killed when the object goes.
class StoppedWriter {
public:
    StoppedWriter(int step, const std::function<bool()> &work);
    ~StoppedWriter();
    StoppedWriter(const StoppedWriter &) = delete;
    StoppedWriter &operator=(const StoppedWriter &) = delete;
    // Whether it stopped at the step (rather than ran to its end).
    bool stopped() const { return stopped_; }
    // Lets it go on to the end: whether the work then returned true.
    bool resume();

private:
    pid_t pid_ = -1;
    bool stopped_ = false;
};

// Every entry of folder, hidden ones too, by name.
QStringList entriesOf(const QString &folder);
// Whether entry is a hidden name a writer of the file called name gave its new file:
// ".<name>.harbrook-tmp-XXXXXX", or for a long name ".<head>.harbrook-tmp-<digest>-XXXXXX", no
// longer than a folder takes.
bool isHiddenNewFileOf(const QString &entry, const QString &name);

} // namespace testsupport::calls
