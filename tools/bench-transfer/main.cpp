// bench_transfer: runs real transfers between the engine or lrzsz and the terminal simulator over
// ptys and prints
//  (a) CPU seconds per MiB moved over an unthrottled line: the engine alone (run in this process,
//      the CPU time of the thread that runs it), ymtool as a whole process (the library, its
//      event loop and the hidden progress window, its start shown apart), beside lrzsz's sb and rb,
//      and a bare receiving loop with and without the engine's 10 ms pause before each answer, to
//      show what the pause alone costs; the median of several runs each;
//  (b) the wall time of a 256 KiB send and receive on a line paced at 115200 bit/s, beside the
//      bound of blocks x (frame bytes x 10 / 115200 s + 10 ms);
//  (c) the wall time of storing 1,000 received records in append mode onto a 100 MB file (a copy
//      of it with the records after it, synced, takes its place), beside cp of that file and cp
//      with a sync of the copy; the median of several runs each.
// Usage: bench_transfer [TOOL_FOLDER]  (the folder of ymtool and the simulator; default: this
// program's own, build/<preset>/tools/bin)

#include "comm/YmFrames.h"
#include "comm/YmRxStore.h"
#include "comm/YmThread.h"
#include "platform/Clock.h"
#include "platform/PosixSerialPort.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The result of one measured run; ok stays false when the run could not be waited for or checked.
struct Ended {
    bool ok = false;
    double cpu = 0;  // user + system seconds of the process
    double wall = 0; // seconds from the start (or the first marker line) to the end
};

struct Spawned {
    pid_t pid = -1;
    int out = -1; // its standard output, when captured
};

// Starts args[0] by its path, without a PATH search, with standard error on /dev/null. A non-empty
// stdio opens that device as both input and output; otherwise input is /dev/null and output goes
// to a pipe when captureOut is set. The returned pid is -1 on failure.
Spawned spawn(const std::vector<std::string> &args, const std::string &cwd, const std::string &stdio,
              bool captureOut, const std::vector<std::string> &extraEnv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (!stdio.empty()) {
        posix_spawn_file_actions_addopen(&actions, 0, stdio.c_str(), O_RDWR | O_NOCTTY, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // If the pipe cannot be made, output goes to /dev/null and out stays -1.
        if (captureOut && pipe(pipeFds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
            // The child must not hold the read end, or the reader would keep an extra descriptor
            // to the pipe.
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // The extra entries come ahead of the inherited ones, and both are passed, even when a name
    // repeats.
    std::vector<std::string> envStore(extraEnv);
    for (char **e = environ; *e; ++e)
        envStore.emplace_back(*e);
    std::vector<char *> envp;
    for (auto &e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    Spawned s;
    if (posix_spawn(&s.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that reading the pipe sees end of file once the child
    // exits.
    if (pipeFds[1] >= 0) {
        close(pipeFds[1]);
        s.out = pipeFds[0];
    }
    return s;
}

// Waits for the end, reading its output; the wall time runs from the line holding marker when given.
Ended finish(const Spawned &s, Clock::time_point started, const char *marker)
{
    Ended e;
    std::string output;
    std::optional<Clock::time_point> from;
    // Without a marker, the wall time runs from the start time the caller gave.
    if (!marker)
        from = started;
    if (s.out >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(s.out, buffer, sizeof buffer);
            if (n <= 0)
                break;
            output.append(buffer, size_t(n));
            // The whole output so far is searched, so a marker split across two reads is still
            // found.
            if (!from && output.find(marker) != std::string::npos)
                from = Clock::now();
        }
        close(s.out);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the rusage of this child alone, so the CPU figure covers the whole process and
    // no others.
    if (wait4(s.pid, &status, 0, &usage) != s.pid)
        return e;
    const auto end = Clock::now();
    e.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // For example, 1 s 200000 us of user time and 0 s 300000 us of system time give 1.5 s.
    e.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // If the marker never appeared, the time falls back to the start.
    e.wall = std::chrono::duration<double>(end - from.value_or(started)).count();
    return e;
}

class Sim {
public:
    // Launches the simulator with the link file and log in folder, then polls the link file for up
    // to 500 tries of 10 ms each, 5 s in all, taking its first line as the device. device_ stays
    // empty if the file never fills.
    Sim(const std::string &program, const fs::path &folder, std::vector<std::string> args)
    {
        const fs::path link = folder / "sim.link";
        fs::remove(link);
        args.insert(args.begin(), {program, "--link", link.string(), "--log", (folder / "sim.log").string()});
        pid_ = spawn(args, "", "", false, {}).pid;
        for (int i = 0; i < 500 && device_.empty(); ++i) {
            std::ifstream in(link);
            std::getline(in, device_);
            if (device_.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Sim()
    {
        if (pid_ > 0) {
            // The destructor blocks until the simulator has ended after TERM.
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string &device() const { return device_; }

private:
    pid_t pid_ = -1;
    std::string device_;
};

// The fixed seed makes each run write the same bytes; the low 8 bits of each draw make one byte.
void writeRandom(const fs::path &path, std::size_t size, unsigned seed)
{
    std::mt19937 engine(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = char(engine() & 0xFF);
    std::ofstream(path, std::ios::binary) << bytes;
}

bool sameFile(const fs::path &a, const fs::path &b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    // Both files are read whole into memory, and a file that cannot be opened reads as empty.
    return std::string((std::istreambuf_iterator<char>(x)), {}) ==
           std::string((std::istreambuf_iterator<char>(y)), {});
}

// Counts only the calling thread's CPU time, so the simulator's work and other threads are left
// out.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The engine reports to nobody here.
class NoProgress final : public TransferProgress {
public:
    void setLabel(const QString &) override {}
    void setGaugeMaximum(int) override {}
    void setGaugePosition(int) override {}
    void setStopCaption(const QString &) override {}
    void hideWindow() override {}
    void finished() override {}
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Takes the upper middle for an even count: {1, 2, 3, 4} gives 3. With three runs it is the
    // middle one.
    return values[values.size() / 2];
}

// bin is the folder of ymtool and the simulator; work is the scratch folder where each run gets a
// fresh subfolder.
struct Bench {
    std::string bin;
    fs::path work;

    // The engine on this thread against the simulator: its thread's CPU seconds.
    Ended engineInProcess(bool send, const fs::path &file, const std::string &name, const std::string &tag)
    {
        const fs::path f = fresh(tag);
        // To receive, the file is placed in the box that the simulator sends from.
        if (!send)
            fs::copy_file(file, f / "box" / name);
        Sim sim(bin + "/harbrook-terminal-sim", f, {send ? "--inbox" : "--outbox", (f / "box").string()});
        Ended e;
        platform::PortOpenError error = platform::PortOpenError::None;
        // The simulator has no --rate here, so the line is not paced and the 115200 setting does
        // not limit the speed.
        const auto port = platform::openSerialDevice(QString::fromStdString(sim.device()), 115200, error);
        if (!port)
            return e;
        TransferStart start;
        start.TxFlag = send;
        start.TxFName = QString::fromStdString(file.string());
        start.BhtFName = QString::fromStdString(name);
        // The trailing slash is part of the folder path the engine is given.
        start.RxFolder = QString::fromStdString((f / "rx").string() + "/");
        start.Tmp1File = QString::fromStdString((f / "tmp1").string());
        start.Tmp2File = QString::fromStdString((f / "tmp2").string());
        NoProgress progress;
        TYmThread engine(*port, platform::systemClock(), progress, start);
        const auto wallStart = Clock::now();
        const double cpuStart = threadCpuSeconds();
        // Execute runs the whole transfer on this thread, so this thread's CPU clock covers the
        // engine and nothing else.
        engine.Execute();
        e.cpu = threadCpuSeconds() - cpuStart;
        e.wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
        // Success needs both a zero error number and a byte-for-byte match at the far side.
        e.ok = engine.result().ErrorNo == 0 && sameFile(file, f / (send ? "box" : "rx") / name);
        return e;
    }

    // The least any receiver with the engine's write pacing does: a bare loop that waits for each
    // frame, checks its CRC, keeps its data and answers after a pause of pauseMs (the engine's is
    // 10 ms). No time-outs, retries, file types or records. Its thread's CPU seconds; ok when the
    // file arrived whole.
    Ended bareReceive(const fs::path &file, const std::string &name, int pauseMs, const std::string &tag)
    {
        const fs::path f = fresh(tag);
        fs::copy_file(file, f / "box" / name);
        Sim sim(bin + "/harbrook-terminal-sim", f, {"--outbox", (f / "box").string()});
        Ended e;
        platform::PortOpenError error = platform::PortOpenError::None;
        const auto port = platform::openSerialDevice(QString::fromStdString(sim.device()), 115200, error);
        if (!port)
            return e;
        const comm::CrcTable table = comm::makeCrcTable();
        const auto answer = [&](char byte) {
            if (pauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            return port->write(&byte, 1);
        };
        const double cpuStart = threadCpuSeconds();
        std::string frame, data;
        char buffer[2048];
        // The first C asks the sender for the header block, and a failed write ends the loop at
        // once.
        bool done = !answer(comm::CRC_C);
        bool headerNext = true;
        while (!done) {
            const qint64 n = port->read(buffer, sizeof buffer);
            if (n < 0)
                break;
            if (n == 0) {
                // Five seconds with no input ends the loop, and whatever arrived is then checked.
                if (!port->waitForInput(5000))
                    break;
                continue;
            }
            frame.append(buffer, std::size_t(n));
            while (!frame.empty() && !done) {
                const char kind = frame[0];
                // An SOH frame is 3 header bytes, 128 data bytes and a 2-byte CRC, 133 in all; an
                // STX frame carries 1024 data bytes, 1029 in all. Any other byte is taken alone
                // and dropped.
                const std::size_t size = kind == comm::SOH ? 133 : kind == comm::STX ? 1029 : 1;
                // Waits for more bytes until the whole frame has arrived.
                if (frame.size() < size)
                    break;
                if (kind == comm::EOT) {
                    // After EOT the file is acknowledged and the next header is asked for with C.
                    done = !answer(comm::ACK) || !answer(comm::CRC_C);
                    headerNext = true;
                } else if (kind == comm::SOH || kind == comm::STX) {
                    // Gives 128 or 1024 data bytes.
                    const std::size_t length = size - 5;
                    // The CRC is the frame's last two bytes, high byte first.
                    const quint16 crc = quint16((quint8(frame[size - 2]) << 8) | quint8(frame[size - 1]));
                    if (comm::calcCrc16(table, frame.data() + 3, qint64(length)) != crc) {
                        done = true;
                        break;
                    }
                    if (headerNext) {
                        headerNext = false;
                        if (frame[3] == '\0') { // the null header ends the batch
                            answer(comm::ACK);
                            done = true;
                        } else {
                            done = !answer(comm::ACK) || !answer(comm::CRC_C);
                        }
                    } else {
                        // Data blocks are kept whole, padding included, so the result can be
                        // longer than the file.
                        data.append(frame, 3, length);
                        done = !answer(comm::ACK);
                    }
                }
                frame.erase(0, size);
            }
        }
        e.cpu = threadCpuSeconds() - cpuStart;
        std::string expected;
        {
            std::ifstream in(file, std::ios::binary);
            expected.assign(std::istreambuf_iterator<char>(in), {});
        }
        // Only a prefix match is checked, because the last block's padding may trail the file's
        // bytes.
        e.ok = data.size() >= expected.size() && data.compare(0, expected.size(), expected) == 0;
        return e;
    }

    // ymtool up to its end without a transfer: a port that names no device.
    Ended toolStart(const std::string &tag)
    {
        const fs::path f = fresh(tag);
        const auto start = Clock::now();
        // COM1 is mapped to a path that does not exist, so ymtool starts, fails to open the port
        // and exits, and only its start and end are timed.
        const Spawned s = spawn({bin + "/ymtool", "recv", "COM1", (f / "rx").string(), "--hidden"}, "", "",
                                true, {"HARBROOK_PORT_COM1=" + (f / "no-device").string()});
        Ended e = finish(s, start, nullptr);
        // Success here is ymtool failing, as it must when the port cannot be opened.
        e.ok = !e.ok; // it must fail at the port
        return e;
    }

    fs::path fresh(const std::string &name)
    {
        const fs::path p = work / name;
        // Wipes what an earlier run with the same tag left, then makes the box and rx folders.
        fs::remove_all(p);
        fs::create_directories(p / "box");
        fs::create_directories(p / "rx");
        return p;
    }

    Ended ymtoolSend(const fs::path &file, const std::string &name, int rate, const std::string &tag)
    {
        const fs::path f = fresh(tag);
        std::vector<std::string> simArgs{"--inbox", (f / "box").string()};
        if (rate)
            simArgs.insert(simArgs.end(), {"--rate", std::to_string(rate)});
        Sim sim(bin + "/harbrook-terminal-sim", f, simArgs);
        const auto start = Clock::now();
        std::vector<std::string> args{bin + "/ymtool", "send", "COM1", file.string(), name};
        // An unpaced run hides the window; a paced run keeps it shown.
        if (!rate)
            args.push_back("--hidden");
        const Spawned s = spawn(args, "", "", true, {"HARBROOK_PORT_COM1=" + sim.device()});
        // The wall time of the send starts at the marker line in ymtool's output rather than at
        // the spawn.
        Ended e = finish(s, start, "送信開始");
        e.ok = e.ok && sameFile(file, f / "box" / name);
        return e;
    }

    Ended ymtoolRecv(const fs::path &file, const std::string &name, int rate, const std::string &tag)
    {
        const fs::path f = fresh(tag);
        fs::copy_file(file, f / "box" / name);
        std::vector<std::string> simArgs{"--outbox", (f / "box").string()};
        if (rate)
            simArgs.insert(simArgs.end(), {"--rate", std::to_string(rate)});
        Sim sim(bin + "/harbrook-terminal-sim", f, simArgs);
        const auto start = Clock::now();
        std::vector<std::string> args{bin + "/ymtool", "recv", "COM1", (f / "rx").string()};
        if (!rate)
            args.push_back("--hidden");
        const Spawned s = spawn(args, "", "", true, {"HARBROOK_PORT_COM1=" + sim.device()});
        Ended e = finish(s, start, nullptr);
        e.ok = e.ok && sameFile(file, f / "rx" / name);
        return e;
    }

    Ended lrzszSend(const fs::path &file, const std::string &tag)
    {
        const fs::path f = fresh(tag);
        Sim sim(bin + "/harbrook-terminal-sim", f, {"--inbox", (f / "box").string()});
        const auto start = Clock::now();
        // sb runs in the file's folder and is given the bare name, with the pty as both its input
        // and output.
        const Spawned s = spawn({"/usr/bin/sb", "--ymodem", file.filename().string()},
                                file.parent_path().string(), sim.device(), false, {});
        Ended e = finish(s, start, nullptr);
        e.ok = e.ok && sameFile(file, f / "box" / file.filename());
        return e;
    }

    Ended lrzszRecv(const fs::path &file, const std::string &tag)
    {
        const fs::path f = fresh(tag);
        fs::copy_file(file, f / "box" / file.filename());
        Sim sim(bin + "/harbrook-terminal-sim", f, {"--outbox", (f / "box").string()});
        const auto start = Clock::now();
        const Spawned s = spawn({"/usr/bin/rb", "--ymodem"}, (f / "rx").string(), sim.device(), false, {});
        Ended e = finish(s, start, nullptr);
        std::string lower = file.filename().string();
        for (char &c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // The received file is accepted under either its given name or that name in lower case.
        e.ok = e.ok && (sameFile(file, f / "rx" / file.filename()) || sameFile(file, f / "rx" / lower));
        return e;
    }
};

// Seconds of wall time of f, and whether it succeeded.
template <typename F> Ended timed(F f)
{
    Ended e;
    const auto start = Clock::now();
    e.ok = f();
    e.wall = std::chrono::duration<double>(Clock::now() - start).count();
    return e;
}

bool syncFile(const fs::path &path)
{
    // Opening the copy after cp has ended and syncing it makes the cp-with-sync figure include
    // writing the data to disk.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    // The result is true only when both the sync and the close succeed.
    return close(fd) == 0 && synced;
}

void writeRecords(const fs::path &path, std::size_t records, char first)
{
    std::string bytes;
    bytes.reserve(records * 9);
    for (std::size_t i = 0; i < records; ++i)
        bytes += std::string(1, char(first + i % 26)) + std::to_string(100000 + i % 900000) + "\r\n";
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // By default, the tools are looked for beside this program.
    std::string bin = argc > 1 ? argv[1] : fs::absolute(fs::path(argv[0])).parent_path().string();
    // mkdtemp replaces the Xs in pattern in place, so pattern then holds the folder's name.
    char pattern[] = "/tmp/bench-transfer-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    Bench bench{bin, pattern};
    bool ok = true;

    // (a) CPU per MiB over an unthrottled line, the median of Runs runs each.
    constexpr std::size_t MiB = 1024 * 1024;
    constexpr int Runs = 3;
    const fs::path big = bench.work / "BIG.PD4";
    // 1 MiB is 1024 blocks of 1024 bytes, so no block is padded.
    writeRandom(big, MiB, 1);
    // Without lrzsz, sb and rb stay empty, so their medians are 0 and the ratios to them print 0.
    const bool haveLrzsz = fs::exists("/usr/bin/sb") && fs::exists("/usr/bin/rb");
    struct Row {
        std::vector<double> cpu;
        bool ok = true;
        void add(const Ended &e)
        {
            cpu.push_back(e.cpu);
            ok = ok && e.ok;
        }
        double value() const { return median(cpu); }
        const char *mark() const { return ok ? "" : " FAILED"; }
    };
    Row engineSend, engineRecv, toolSend, toolRecv, start, bare, barePaced, sb, rb;
    for (int run = 0; run < Runs; ++run) {
        engineSend.add(bench.engineInProcess(true, big, "BIG.PD4", "a-engine-send"));
        engineRecv.add(bench.engineInProcess(false, big, "BIG.PD4", "a-engine-recv"));
        toolSend.add(bench.ymtoolSend(big, "BIG.PD4", 0, "a-tool-send"));
        toolRecv.add(bench.ymtoolRecv(big, "BIG.PD4", 0, "a-tool-recv"));
        start.add(bench.toolStart("a-tool-start"));
        bare.add(bench.bareReceive(big, "BIG.PD4", 0, "a-bare-recv"));
        barePaced.add(bench.bareReceive(big, "BIG.PD4", 10, "a-bare-paced-recv"));
        if (haveLrzsz) {
            sb.add(bench.lrzszSend(big, "a-lrzsz-send"));
            rb.add(bench.lrzszRecv(big, "a-lrzsz-recv"));
        }
    }
    // Avoids dividing by a zero median.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("(a) CPU seconds per MiB over an unthrottled pty (1 MiB file, median of %d runs)\n", Runs);
    std::printf(
        "    send:    engine %.4f%s   ymtool %.4f%s   lrzsz sb %.4f%s   engine/sb %.2f   ymtool/sb %.2f\n",
        engineSend.value(), engineSend.mark(), toolSend.value(), toolSend.mark(), sb.value(), sb.mark(),
        ratio(engineSend.value(), sb.value()), ratio(toolSend.value(), sb.value()));
    std::printf(
        "    receive: engine %.4f%s   ymtool %.4f%s   lrzsz rb %.4f%s   engine/rb %.2f   ymtool/rb %.2f\n",
        engineRecv.value(), engineRecv.mark(), toolRecv.value(), toolRecv.mark(), rb.value(), rb.mark(),
        ratio(engineRecv.value(), rb.value()), ratio(toolRecv.value(), rb.value()));
    std::printf("    ymtool's start and end without a transfer: %.4f s%s (part of its figures)\n",
                start.value(), start.mark());
    std::printf("    a bare receiving loop: %.4f s/MiB%s (%.2f times rb) without a pause, %.4f s/MiB%s "
                "(%.2f times rb) with the engine's 10 ms pause before each answer\n",
                bare.value(), bare.mark(), ratio(bare.value(), rb.value()), barePaced.value(),
                barePaced.mark(), ratio(barePaced.value(), rb.value()));
    std::printf("    goal: within 2 times lrzsz\n");
    // The lrzsz rows do not affect the exit status.
    ok = ok && engineSend.ok && engineRecv.ok && toolSend.ok && toolRecv.ok && start.ok && bare.ok &&
         barePaced.ok;

    // (b) 256 KiB on a line paced at 115200 bit/s.
    const fs::path mid = bench.work / "MID.PD4";
    writeRandom(mid, 256 * 1024, 2);
    // 256 KiB at 1024 bytes per block.
    const int blocks = 256;
    // 10 bits per byte on the line. 1029 x 10 / 115200 is about 0.0893 s, plus the 10 ms pause
    // gives 0.0993 s, and 256 blocks take about 25.43 s.
    const double bound = blocks * (1029.0 * 10 / 115200 + 0.010);
    const Ended ps = bench.ymtoolSend(mid, "MID.PD4", 115200, "b-send");
    const Ended pr = bench.ymtoolRecv(mid, "MID.PD4", 115200, "b-recv");
    std::printf(
        "(b) 256 KiB at 115200 bit/s: bound %d blocks x (1029 bytes x 10 / 115200 s + 10 ms) = %.2f s\n",
        blocks, bound);
    std::printf("    send:    %.2f s (%+.1f%% of the bound)%s\n", ps.wall, (ps.wall / bound - 1) * 100,
                ps.ok ? "" : " FAILED");
    std::printf("    receive: %.2f s (%+.1f%% of the bound)%s\n", pr.wall, (pr.wall / bound - 1) * 100,
                pr.ok ? "" : " FAILED");
    std::printf("    goal: within 3%% of the bound\n");
    ok = ok && ps.ok && pr.ok;

    // (c) 1,000 records appended to a 100 MB file, beside copying that file.
    const fs::path c = bench.fresh("c-append");
    const fs::path stock = c / "rx" / "STOCK.DAT";
    const fs::path records = c / "records";
    // Integer division gives 11,111,111 records, or 99,999,999 bytes.
    const std::size_t oldRecords = 100 * 1000 * 1000 / 9;
    writeRecords(records, 1000, 'a');
    std::vector<double> appendTimes, cpTimes, cpSyncTimes;
    bool appended = true, copied = true;
    for (int run = 0; run < Runs; ++run) {
        // The stock file is rewritten each run, since the previous run's append has replaced it
        // with a longer one.
        writeRecords(stock, oldRecords, 'A');
        const fs::path copy = c / "copy";
        // The cp times include starting the cp process.
        const Ended cp = timed([&] {
            fs::remove(copy);
            const Spawned s = spawn({"/bin/cp", stock.string(), copy.string()}, "", "", false, {});
            return s.pid > 0 && finish(s, Clock::now(), nullptr).ok;
        });
        const Ended cpSync = timed([&] {
            fs::remove(copy);
            const Spawned s = spawn({"/bin/cp", stock.string(), copy.string()}, "", "", false, {});
            return s.pid > 0 && finish(s, Clock::now(), nullptr).ok && syncFile(copy);
        });
        fs::remove(copy);
        // The folder is made after the copy is removed, so only STOCK.DAT remains in rx for the
        // append.
        comm::ReceiveFolder folder(QString::fromStdString((c / "rx").string()));
        const Ended append = timed([&] {
            return folder.append(QStringLiteral("STOCK.DAT"), QString::fromStdString(records.string()));
        });
        appendTimes.push_back(append.wall);
        cpTimes.push_back(cp.wall);
        cpSyncTimes.push_back(cpSync.wall);
        // Expected size: 99,999,999 bytes plus 9,000 bytes of records, 100,008,999 bytes in all.
        appended = appended && append.ok && fs::file_size(stock) == oldRecords * 9 + 1000 * 9;
        copied = copied && cp.ok && cpSync.ok;
    }
    std::printf("(c) 1,000 records (9,000 bytes) appended to a %.0f MB file, median of %d runs\n",
                double(oldRecords * 9) / 1e6, Runs);
    std::printf("    append: %.3f s%s   cp of the file: %.3f s%s   cp and a sync of the copy: %.3f s "
                "(append/cp %.2f, append/(cp+sync) %.2f)\n",
                median(appendTimes), appended ? "" : " FAILED", median(cpTimes), copied ? "" : " FAILED",
                median(cpSyncTimes), ratio(median(appendTimes), median(cpTimes)),
                ratio(median(appendTimes), median(cpSyncTimes)));
    ok = ok && appended && copied;
    std::error_code ignored;
    // The scratch folder is removed whatever the results, and errors from the removal are ignored.
    fs::remove_all(bench.work, ignored);
    return ok ? 0 : 1;
}
