#include "TerminalSimProcess.h"

#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <csignal>

namespace testsupport {
namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TerminalSimProcess::TerminalSimProcess(const QString &folder, const QStringList &args) : folder_(folder)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    // A link left by an earlier simulator in the same folder would name a line that is gone.
    const QString link = dir.filePath(QStringLiteral("sim.link"));
    QFile::remove(link);
    SpawnSpec launch;
    launch.program = toolFolder() + QStringLiteral("/harbrook-terminal-sim");
    launch.args = QStringList{QStringLiteral("--link"), link, QStringLiteral("--log"),
                              dir.filePath(QStringLiteral("sim.log"))} +
                  args;
    launch.out = dir.filePath(QStringLiteral("sim.out"));
    launch.err = dir.filePath(QStringLiteral("sim.err"));
    child_ = std::make_unique<ChildProcess>(launch);
    // The simulator writes the link file whole once its pty is up: at once, but on a machine busy
    // with the rest of the suite its start can take seconds.
    QElapsedTimer timer;
    timer.start();
    while (child_->started() && timer.elapsed() < 30000) {
        const QByteArray path = readFile(link).trimmed();
        if (!path.isEmpty()) {
            device_ = QString::fromLocal8Bit(path);
            break;
        }
        if (child_->wait(20))
            break;
    }
}

TerminalSimProcess::~TerminalSimProcess()
{
    stop();
}

QString TerminalSimProcess::log() const
{
    return QString::fromUtf8(readFile(QDir(folder_).filePath(QStringLiteral("sim.log"))));
}

QString TerminalSimProcess::errorOutput() const
{
    return QString::fromLocal8Bit(readFile(QDir(folder_).filePath(QStringLiteral("sim.err"))));
}

QString TerminalSimProcess::stop()
{
    if (child_) {
        child_->signal(SIGTERM);
        child_->wait(10000);
        child_.reset();
    }
    return log();
}

} // namespace testsupport
