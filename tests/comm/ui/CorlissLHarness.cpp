/*
 * Provides the shared fixture for the library tests. Each case resets library state on entry and
 * exit and gets rx, tx and log subfolders of its own case folder; storeSettings writes those
 * folders plus chosen integers into the settings store. pointPort maps a COMn name to a device
 * through an environment variable, and TearDown unsets it again. Pty creates a raw pseudo-terminal
 * pair: its slave path stands in for a port, and drain reads from the master what the library
 * wrote. after and clickStop inject UI actions into a library call that is waiting.
 */
#include "CorlissLHarness.h"

#include "comm/CorlissRules.h"
#include "comm/ui/ComForm.h"
#include "comm/ui/ComMain.h"
#include "platform/Registry.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace commtest {

Pty::Pty()
{
    // Raw mode stops the line discipline from echoing or translating bytes, so drain sees exactly
    // what the library wrote.
    termios raw{};
    ::cfmakeraw(&raw);
    char name[128] = {};
    int slave = -1;
    // On failure master_ stays -1, so ok() reports false and the destructor closes nothing.
    if (::openpty(&master_, &slave, name, &raw, nullptr) != 0) {
        master_ = -1;
        return;
    }
    // The library opens the slave itself; the master keeps the pair alive.
    ::close(slave);
    path_ = QString::fromLocal8Bit(name);
}

Pty::~Pty()
{
    if (master_ >= 0)
        ::close(master_);
}

QByteArray Pty::drain(int timeoutMs) const
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    // Keeps polling in 20 ms slices for the whole timeout even after data has arrived, so output
    // split across several writes is gathered; a read of 0 or an error ends it early with what was
    // collected.
    while (timer.elapsed() < timeoutMs) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

void LibraryTest::SetUp()
{
    // Resetting here as well as in TearDown keeps globals left by an earlier or aborted case out
    // of this one.
    comm::resetLibraryState();
    rxFolder = folder(QStringLiteral("rx"));
    txFolder = folder(QStringLiteral("tx"));
    logFolder = folder(QStringLiteral("log"));
}

void LibraryTest::TearDown()
{
    comm::resetLibraryState();
    // Each name pointPort set is unset, so a port mapping never carries into the next case.
    for (const QByteArray &name : pointed_)
        qunsetenv(name.constData());
}

QString LibraryTest::folder(const QString &name)
{
    const QString path = testsupport::caseFolder() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    // The trailing separator lets callers append a file name directly; mkpath does nothing when
    // the folder already exists.
    return path + QLatin1Char('/');
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the open, the full write and the flush all succeed; Truncate replaces any
    // earlier content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void LibraryTest::storeSettings(const std::vector<std::pair<QString, int>> &values)
{
    platform::TRegistry registry;
    // The settings key is created if absent; a failed ASSERT returns from this helper only, so
    // callers go on running.
    ASSERT_TRUE(registry.OpenKey(comm::commSettingsKey(), true));
    ASSERT_TRUE(registry.WriteString(QStringLiteral("DefRxFolder"), rxFolder));
    ASSERT_TRUE(registry.WriteString(QStringLiteral("DefTxFolder"), txFolder));
    ASSERT_TRUE(registry.WriteString(QStringLiteral("LogFolder"), logFolder));
    for (const auto &[name, value] : values)
        ASSERT_TRUE(registry.WriteInteger(name, value));
}

void LibraryTest::pointPort(int number, const QString &device)
{
    // For example, number 3 becomes HARBROOK_PORT_COM3.
    const QByteArray name = "HARBROOK_PORT_COM" + QByteArray::number(number);
    qputenv(name.constData(), device.toLocal8Bit());
    pointed_.push_back(name);
}

void LibraryTest::after(int ms, std::function<void()> fn)
{
    // The timer only fires while an event loop runs, which is why it is used to act during a
    // library call's own wait.
    QTimer::singleShot(ms, std::move(fn));
}

void LibraryTest::clickStop()
{
    // ComForm exists only while a port is open, so this must be called during an open port's
    // operation.
    ASSERT_TRUE(comm::ComForm);
    auto *button = comm::ComForm->findChild<QPushButton *>(QStringLiteral("StopButton"));
    ASSERT_NE(button, nullptr);
    button->click();
}

} // namespace commtest
