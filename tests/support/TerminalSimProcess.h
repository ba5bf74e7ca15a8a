#pragma once

#include "tests/support/ChildProcess.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport {

// The terminal simulator on a pty of its own, as a real peer of a transfer. Its link file
// (sim.link), log (sim.log) and standard output and error (sim.out, sim.err) go into a folder of
// its own; it is ready once it has named its line there. Stopped when dropped. It may be started
// from any thread.
class TerminalSimProcess {
public:
    // args: its options beyond the link file and the log.
    TerminalSimProcess(const QString &folder, const QStringList &args);
    ~TerminalSimProcess();
    TerminalSimProcess(const TerminalSimProcess &) = delete;
    TerminalSimProcess &operator=(const TerminalSimProcess &) = delete;

    bool ready() const { return !device_.isEmpty(); }
    // The pty's slave, which a port is pointed at.
    QString device() const { return device_; }
    QString log() const;
    // What it wrote to its standard error: why it did not become ready, when it did not.
    QString errorOutput() const;
    // Ends it (TERM, KILL when it does not end in time) and returns its log, then whole.
    QString stop();

private:
    QString folder_;
    std::unique_ptr<ChildProcess> child_;
    QString device_;
};

} // namespace testsupport
