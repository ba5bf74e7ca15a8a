/*
 * Helpers for the main-menu tests: paths and files under the case folder, communication settings
 * written through the registry under manager::CommKey, and two guards that point
 * HARBROOK_PORT_COM1 at a pty. PtyPeer opens a raw pty pair, publishes the slave's path in that
 * variable and lets the test drain, without blocking, what reached the master. Simulator does the
 * same with the device of a TerminalSimProcess. Both guards save the variable's previous value
 * when built and put it back when destroyed, so nested guards restore in the right order because
 * locals are destroyed in reverse order.
 */
#include "ManagerTestSupport.h"

#include "manager/MainRules.h"
#include "platform/Registry.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace managertest {

QString casePath(const QString &relative)
{
    return QDir(testsupport::caseFolder()).filePath(relative);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // stops the write.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    // A short write or a failed flush also gives false, and the partly written file is left in
    // place.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so callers cannot tell it from an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void storeModeSettings(bool showProgress)
{
    const QString rx = casePath(QStringLiteral("received"));
    const QString tx = casePath(QStringLiteral("outgoing"));
    QDir().mkpath(rx);
    QDir().mkpath(tx);
    platform::TRegistry registry;
    registry.OpenKey(QStringLiteral("\\") + manager::CommKey, true);
    registry.WriteBool(QStringLiteral("DspMode"), showProgress);
    registry.WriteBool(QStringLiteral("LogEnable"), false);
    // Both folder values end with a slash, for example <case folder>/received/.
    registry.WriteString(QStringLiteral("DefRxFolder"), rx + QLatin1Char('/'));
    registry.WriteString(QStringLiteral("DefTxFolder"), tx + QLatin1Char('/'));
}

void storeComValue(const QString &name, int value)
{
    platform::TRegistry registry;
    registry.OpenKey(QStringLiteral("\\") + manager::CommKey, true);
    registry.WriteInteger(name, value);
}

// The old value is captured in the initializer list, before the body replaces the variable.
PtyPeer::PtyPeer() : previousPort_(qgetenv("HARBROOK_PORT_COM1"))
{
    termios raw{};
    cfmakeraw(&raw);
    char path[256] = {};
    // Raw mode from cfmakeraw keeps the line discipline from echoing or translating bytes; on
    // failure both descriptors become -1, ok() reports false and the variable is not changed.
    if (openpty(&master_, &slave_, path, &raw, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    // With a non-blocking master, takeArrived returns as soon as nothing more is queued instead of
    // waiting for the next byte.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    qputenv("HARBROOK_PORT_COM1", path);
}

PtyPeer::~PtyPeer()
{
    qputenv("HARBROOK_PORT_COM1", previousPort_);
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

QByteArray PtyPeer::takeArrived()
{
    QByteArray arrived;
    char buffer[512];
    for (;;) {
        // The loop ends at 0, or at -1 (EAGAIN once the master is drained, or straight away when
        // the pty never opened).
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        arrived.append(buffer, n);
    }
    return arrived;
}

namespace {

// Each simulator of a case gets a folder of its own, so that a second one never reads the first's line.
QString nextSimulatorFolder()
{
    // Tries sim, sim2, sim3 and so on and returns the first name that does not exist; nothing is
    // created here, so a second call gives a new name only once the first folder exists.
    for (int n = 1;; ++n) {
        const QString folder = casePath(n == 1 ? QStringLiteral("sim") : QStringLiteral("sim%1").arg(n));
        if (!QFileInfo::exists(folder))
            return folder;
    }
}

} // namespace

// previousPort_ is declared before sim_, so the variable is saved before the simulator starts;
// when the simulator is not ready, the variable keeps its old value.
Simulator::Simulator(const QStringList &args)
    : previousPort_(qgetenv("HARBROOK_PORT_COM1")), sim_(nextSimulatorFolder(), args)
{
    if (sim_.ready())
        qputenv("HARBROOK_PORT_COM1", sim_.device().toLocal8Bit());
}

Simulator::~Simulator()
{
    // The variable is restored in the body, before sim_'s own destructor runs.
    qputenv("HARBROOK_PORT_COM1", previousPort_);
}

} // namespace managertest
