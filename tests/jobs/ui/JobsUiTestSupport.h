#pragma once

#include "jobs/DataType.h"
#include "tests/support/TerminalSimProcess.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace jobsuitest {

struct Field {
    const char *name;
    int length;
};

// A mode A job that stores its data, with its collected-data layout computed as the editor does
// before it opens a viewer.
TGyData storingJob(int tStamp, int tsLoc, bool htNo, const std::vector<Field> &group,
                   const std::vector<Field> &data);

// A file of the test case's folder, and a file's bytes (empty when it cannot be read).
QString casePath(const QString &name);
QByteArray readFile(const QString &path);

// A program folder of this test case whose add-in list names a settings program for TEST.PD4: a
// shell script of body. The folder ends in "/".
QString folderWithSettingsProgram(const QByteArray &body);

// The terminal simulator with files to send, reached as COM1 while it lives, and the communication
// settings a transfer reads (no progress window, no log). Ready once the simulator named its line.
class SendingTerminal {
public:
    explicit SendingTerminal(const QString &outbox);
    ~SendingTerminal();
    SendingTerminal(const SendingTerminal &) = delete;
    SendingTerminal &operator=(const SendingTerminal &) = delete;
    bool ready() const { return sim_ && sim_->ready(); }
    QString log() const { return sim_ ? sim_->log() : QString(); }

private:
    std::unique_ptr<testsupport::TerminalSimProcess> sim_;
};

} // namespace jobsuitest
