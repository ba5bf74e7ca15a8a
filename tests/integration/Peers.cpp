/*
 * Supporting code for the integration tests: it builds launch specs for ymtool, runs them and
 * parses their captured output, relays a pty to a socket for peers that need one, and makes seeded
 * test content. It also reads, writes and lists files. runYmtool and runYmtoolAs both go through
 * ymtoolLaunch and then runLaunch, which waits for the child and only afterwards reads the files
 * it wrote. PeerLine opens its pty, socket pair and stop pipe in its constructor and runs relay on
 * its own thread. Its destructor signals that thread through the pipe and joins it before closing
 * any descriptor.
 */
#include "Peers.h"

#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace itest {

QString toolPath(const QString &name)
{
    return testsupport::toolFolder() + QLatin1Char('/') + name;
}

bool lrzszPresent()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/sb")) &&
           QFileInfo::exists(QStringLiteral("/usr/bin/rb"));
}

// The key is matched with a trailing space, so "file" finds "file PRG.PD4" but not "fields 4,1,2".
// The first match wins, and no match gives an empty string.
QString YmRun::value(const QString &key) const
{
    const QString prefix = key + QLatin1Char(' ');
    for (const QString &l : lines)
        if (l.startsWith(prefix))
            return l.mid(prefix.size());
    return {};
}

SpawnSpec ymtoolLaunch(const QStringList &args, const QString &device, const QString &out)
{
    SpawnSpec launch;
    launch.program = toolPath(QStringLiteral("ymtool"));
    launch.args = args;
    launch.out = out;
    launch.err = out + QStringLiteral(".err");
    // The device reaches ymtool only through HARBROOK_PORT_COM1, so the COM1 argument can point at
    // any pty or at a path that does not exist.
    launch.env.push_back({"HARBROOK_PORT_COM1", device.toLocal8Bit()});
    return launch;
}

namespace {

YmRun runLaunch(const SpawnSpec &launch, int timeoutMs)
{
    YmRun run;
    {
        Child child(launch);
        run.ended = child.wait(timeoutMs);
        run.exitCode = child.exitCode();
    }
    run.lines = QString::fromUtf8(readFile(launch.out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(readFile(launch.err)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // result is set only when the last non-empty line is "result N": "result 12" gives mid(7) =
    // 12. Otherwise it stays -1, which the tests read as no result line.
    if (!run.lines.isEmpty() && run.lines.last().startsWith(QLatin1String("result ")))
        run.result = run.lines.last().mid(7).toInt();
    return run;
}

QString nextOutFile(const QString &folder)
{
    // There is one counter for the whole process, and it is atomic because the soak test runs
    // workers in parallel, so output names never collide: ymtool-0.out, ymtool-1.out, and so on.
    static std::atomic<int> serial{0};
    return folder + QStringLiteral("/ymtool-%1.out").arg(serial++);
}

} // namespace

YmRun runYmtool(const QStringList &args, const QString &device, const QString &folder, int timeoutMs)
{
    return runLaunch(ymtoolLaunch(args, device, nextOutFile(folder)), timeoutMs);
}

YmRun runYmtoolAs(uid_t user, const QString &home, const QStringList &args, const QString &device,
                  const QString &folder, int timeoutMs)
{
    SpawnSpec launch = ymtoolLaunch(args, device, nextOutFile(folder));
    const QString id = QString::number(user);
    // The command becomes setpriv --reuid=N --regid=N --clear-groups <ymtool> <args>. HOME and
    // TMPDIR then point at home, so the other user's temporary files go there.
    launch.args =
        QStringList{"--reuid=" + id, "--regid=" + id, "--clear-groups", launch.program} + launch.args;
    launch.program = QStringLiteral("/usr/bin/setpriv");
    launch.env.push_back({"HOME", home.toLocal8Bit()});
    launch.env.push_back({"TMPDIR", home.toLocal8Bit()});
    return runLaunch(launch, timeoutMs);
}

PeerLine::PeerLine()
{
    termios raw{};
    ::cfmakeraw(&raw);
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, &raw, nullptr) == 0)
        name_ = QString::fromLocal8Bit(name);
    // The relay starts only if both the socket pair and the stop pipe exist. Otherwise thread_
    // stays unjoinable and the destructor skips the stop.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets_) == 0 && ::pipe(stopPipe_) == 0)
        thread_ = std::thread([this] { relay(); });
}

PeerLine::~PeerLine()
{
    if (thread_.joinable()) {
        (void)!::write(stopPipe_[1], "x", 1);
        thread_.join();
    }
    for (int fd : {master_, slave_, sockets_[0], sockets_[1], stopPipe_[0], stopPipe_[1]})
        if (fd >= 0)
            ::close(fd);
}

void PeerLine::relay()
{
    const int ends[2] = {master_, sockets_[0]};
    for (;;) {
        pollfd p[3] = {{ends[0], POLLIN, 0}, {ends[1], POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(p, 3, 1000) < 0 && errno != EINTR)
            return;
        if (p[2].revents)
            return;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & POLLIN))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(ends[i], buffer, sizeof buffer);
            // Partial writes are retried until all n bytes are on the other end; a failed write
            // drops the rest of this chunk.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(ends[1 - i], buffer + done, size_t(n - done));
                if (w <= 0)
                    break;
                done += w;
            }
        }
    }
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    std::mt19937 engine(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = static_cast<char>(engine() & 0xFF);
    return bytes;
}

QByteArray randomRecords(int records, int recordLength, quint32 seed)
{
    std::mt19937 engine(seed);
    QByteArray bytes;
    for (int r = 0; r < records; ++r) {
        for (int i = 0; i < recordLength; ++i)
            bytes.append(static_cast<char>('0' + engine() % 75)); // digits, letters and signs
        bytes.append("\r\n");
    }
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<std::pair<QString, QByteArray>> snapshot(const QString &folder)
{
    std::vector<std::pair<QString, QByteArray>> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files.emplace_back(name, readFile(dir.filePath(name)));
    return files;
}

} // namespace itest
