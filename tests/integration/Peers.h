#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/TerminalSimProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

// Real processes on ptys for the transfer tests: the terminal simulator, ymtool, and lrzsz.
namespace itest {

QString toolPath(const QString &name);
bool lrzszPresent();

using testsupport::SpawnSpec;
using Child = testsupport::ChildProcess;
using Sim = testsupport::TerminalSimProcess;

struct YmRun {
    bool ended = false;
    int exitCode = -1;
    int result = -1;                         // from the last line "result N"
    QStringList lines;                       // what it printed
    QStringList errors;                      // what it wrote to standard error
    QString value(const QString &key) const; // "file", "fields": the rest of the line
};

// ymtool on COM1 pointed at the device, its output in out and out + ".err", to start as a Child.
SpawnSpec ymtoolLaunch(const QStringList &args, const QString &device, const QString &out);

// Runs ymtool on COM1 pointed at the device.
YmRun runYmtool(const QStringList &args, const QString &device, const QString &folder,
                int timeoutMs = 120000);
// The same as another user (which takes root): home is a folder of that user's, for its temporary
// files. The device and the folders on the way must be open to it.
YmRun runYmtoolAs(uid_t user, const QString &home, const QStringList &args, const QString &device,
                  const QString &folder, int timeoutMs = 120000);

// A line between a serial device for ymtool (a pty) and a peer on a socket as its standard input
// and output. lrzsz flushes its tty when it ends, and on a pty that would take back the last
// ACK it wrote; on a socket the ACK stays on its way.
class PeerLine {
public:
    PeerLine();
    ~PeerLine();
    QString device() const { return name_; }
    int peerFd() const { return sockets_[1]; }

private:
    void relay();
    int master_ = -1;
    int slave_ = -1;
    QString name_;
    int sockets_[2] = {-1, -1};
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};

QByteArray randomBytes(qsizetype size, quint32 seed);
// Lines of exactly the record length plus CR LF.
QByteArray randomRecords(int records, int recordLength, quint32 seed);
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// Every file of a folder with its content, for before-and-after comparisons.
std::vector<std::pair<QString, QByteArray>> snapshot(const QString &folder);

} // namespace itest
