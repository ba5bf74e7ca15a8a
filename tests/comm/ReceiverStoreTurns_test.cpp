// Stores of one file by several receivers at once (several programs, or several users of a shared
// folder): each takes its turn, so that no acknowledged record is lost, and one that cannot have its
// turn in time fails.

#include "ReceiverHarness.h"
#include "comm/YmRxStore.h"
#include "platform/Cp932.h"
#include "platform/NewFileInFolder.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace receivertest;
using testing::HasSubstr;

namespace {

constexpr int RecordBytes = 24;

// A record that shows its writer, its number and whether it came whole: "A0042-xxxxxxxxxxxxxxxx\r\n".
QByteArray record(char writer, int number)
{
    QByteArray r = writer + QByteArray::number(number).rightJustified(4, '0') + '-';
    r += QByteArray(RecordBytes - 2 - r.size(), static_cast<char>('a' + number % 26));
    return r + "\r\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Stores the writer's records one by one, appending each or replacing the file by it, and says for
// each whether the store reported success.
std::vector<bool> storeRecords(const QString &folder, char writer, int count, bool append)
{
    comm::ReceiveFolder target(folder);
    const QString source = folder + QStringLiteral("/source-") + QLatin1Char(writer);
    std::vector<bool> stored;
    for (int i = 0; i < count; ++i) {
        const bool written = writeFile(source, record(writer, i));
        stored.push_back(written &&
                         (append ? target.append("T.DAT", source) : target.replace("T.DAT", source)));
    }
    QFile::remove(source);
    return stored;
}

struct BothStored {
    std::vector<bool> ours;   // writer 'A', which appends
    std::vector<bool> theirs; // writer 'B' of the other process
};

// Writer 'A' appends in this process while writer 'B' stores count records in a child process, at the
// same time. 'A' stores count records too, or with untilTheyEnd goes on until 'B' is done and then
// stores a few more, so that 'B''s last store comes while 'A' is busy.
void storeAtOnce(const QString &folder, int count, bool theyAppend, bool untilTheyEnd, BothStored &result)
{
    int start[2];
    int results[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(results), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(start[1]);
        ::close(results[0]);
        char go = 0;
        if (::read(start[0], &go, 1) != 1)
            ::_exit(2);
        QByteArray report;
        for (const bool stored : storeRecords(folder, 'B', count, theyAppend))
            report += stored ? '1' : '0';
        ::_exit(::write(results[1], report.constData(), report.size()) == report.size() ? 0 : 3);
    }
    ::close(start[0]);
    ::close(results[1]);
    ASSERT_EQ(::write(start[1], "g", 1), 1);
    ::close(start[1]);
    if (untilTheyEnd) {
        comm::ReceiveFolder target(folder);
        const QString source = folder + QStringLiteral("/source-A");
        for (int i = 0, after = -1; after < 20; ++i) {
            const bool written = writeFile(source, record('A', i));
            result.ours.push_back(written && target.append("T.DAT", source));
            pollfd done{results[0], POLLIN, 0};
            if (after >= 0)
                ++after;
            else if (::poll(&done, 1, 0) == 1)
                after = 0;
        }
        QFile::remove(source);
    } else {
        result.ours = storeRecords(folder, 'A', count, true);
    }
    QByteArray report(count, '\0');
    const ssize_t got = ::read(results[0], report.data(), report.size());
    ::close(results[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(got, count);
    for (const char c : report)
        result.theirs.push_back(c == '1');
}

// Another receive's turn at a file: the lock it holds while it stores it, from another open of the
// file, as another program has.
class OthersTurn {
public:
    explicit OthersTurn(const QString &path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &range) == 0;
    }
    ~OthersTurn() { end(); }
    OthersTurn(const OthersTurn &) = delete;
    OthersTurn &operator=(const OthersTurn &) = delete;
    bool held() const { return held_; }
    void end()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool held_ = false;
};

// Sets how long a store waits for its turn, for one test.
class TurnWait {
public:
    explicit TurnWait(std::chrono::milliseconds limit) { comm::setStoreTurnWait(limit); }
    ~TurnWait() { comm::resetStoreTurnWait(); }
    TurnWait(const TurnWait &) = delete;
    TurnWait &operator=(const TurnWait &) = delete;
};

const QString NotFree = QString::fromUtf8("は他のプログラムが変更中です。");

} // namespace

// The new file of a store that found no file at the name takes the name only while it is still free:
// what another store put there meanwhile stays, and the store goes round again.
TEST(ReceiverStoreTurns, ANewFileTakesANameOnlyWhileItIsFree)
{
    const struct {
        const char *what;
        std::function<bool(const QString &)> put; // what is at the name by then, if anything
        QByteArray after;
    } cases[] = {
        {"free", [](const QString &) { return true; }, "NEW"},
        {"a file", [](const QString &at) { return writeFile(at, "OTHER"); }, "OTHER"},
        {"a link", [](const QString &at) { return QFile::link("elsewhere", at); }, "<missing>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const int folder =
            ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        {
            platform::NewFileInFolder out;
            ASSERT_EQ(out.create(folder, "T.DAT"), 0);
            ASSERT_EQ(::write(out.fd(), "NEW", 3), 3);
            ASSERT_EQ(out.close(), 0);
            ASSERT_TRUE(c.put(dir.filePath("T.DAT")));
            EXPECT_EQ(out.takeFreeName(), *c.after.constData() == 'N' ? 0 : EEXIST);
        }
        ::close(folder);
        EXPECT_EQ(readFile(dir.filePath("T.DAT")), c.after);
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"T.DAT"});
    }
}

// A store waits for another's turn to end, and fails when it does not end within the wait; the file
// is then as it was.
TEST(ReceiverStoreTurns, AStoreWaitsForAnotherOnesTurnUpToTheLimit)
{
    const struct {
        const char *what;
        bool append;
        int othersMs; // how long the other turn lasts
        bool stored;
        QByteArray after;
    } cases[] = {
        {"append after the other turn", true, 200, true, "OLD\r\nNEW\r\n"},
        {"replace after the other turn", false, 200, true, "NEW\r\n"},
        {"append while the other turn lasts", true, 5000, false, "OLD\r\n"},
        {"replace while the other turn lasts", false, 5000, false, "OLD\r\n"},
    };
    const TurnWait wait(std::chrono::milliseconds(500));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir.filePath("T.DAT"), "OLD\r\n"));
        ASSERT_TRUE(writeFile(dir.filePath("source"), "NEW\r\n"));
        OthersTurn other(dir.filePath("T.DAT"));
        ASSERT_TRUE(other.held());
        std::promise<void> storeEnded;
        std::thread ends([&, storeEnded = storeEnded.get_future()] {
            storeEnded.wait_for(std::chrono::milliseconds(c.othersMs));
            other.end();
        });
        QElapsedTimer took;
        took.start();
        comm::StoreFailure failure;
        comm::ReceiveFolder folder(dir.path());
        const bool stored = c.append ? folder.append("T.DAT", dir.filePath("source"), &failure)
                                     : folder.replace("T.DAT", dir.filePath("source"), &failure);
        const qint64 ms = took.elapsed();
        storeEnded.set_value();
        ends.join();
        EXPECT_EQ(stored, c.stored) << failure.detail.toStdString();
        EXPECT_EQ(readFile(dir.filePath("T.DAT")), c.after);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({"T.DAT", "source"}));
        // A failure comes at the limit, not at the end of the other turn.
        EXPECT_GE(ms, c.stored ? 200 : 500);
        EXPECT_LT(ms, 2500);
        if (!c.stored) {
            EXPECT_EQ(failure.reason, QString::fromUtf8("「%1/T.DAT」").arg(dir.path()) + NotFree +
                                          QString::fromUtf8("しばらくしてからやり直してください。"));
        }
    }
}

// The receive that cannot have its turn fails with the file error, its reason in the transfer log,
// and the terminal is not told the file was stored.
TEST_F(ReceiverTest, AnAppendThatCannotHaveItsTurnEndsWithFileError)
{
    const TurnWait wait(std::chrono::milliseconds(300));
    putInbox("A.DAT", "OLD\r\n");
    OthersTurn other(inboxPath("A.DAT"));
    ASSERT_TRUE(other.held());
    const QByteArray records = "ABCD123\r\n";
    Term.file("A.FLD", fldText("A.DAT", records.size(), 1, "4 1 2"));
    Term.file("A.DAT", records);
    Term.batchEnd();
    Start.WriteMode = 1;
    Start.LogFlag = true;

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 12);
    EXPECT_EQ(result.RcvFileName, QString());
    // The field definition and the data taken, and CAN CAN instead of the ACK of the data's EOT.
    EXPECT_EQ(wire(), QByteArray("C\x06"
                                 "C\x06\x06"
                                 "C\x06"
                                 "C\x06"
                                 "\x18\x18"));
    EXPECT_EQ(inboxFile("A.DAT"), QByteArray("OLD\r\n"));
    EXPECT_EQ(inboxNames(), QStringList({"A.DAT"}));
    const std::string log = platform::cp932::decode(logText()).toStdString();
    EXPECT_THAT(log, HasSubstr("受信  ファイルアクセスエラー"));
    EXPECT_THAT(log,
                HasSubstr((QString::fromUtf8("「") + inboxPath("A.DAT") + QString::fromUtf8("」") + NotFree)
                              .toStdString()));
}

// Two processes append to a file that does not exist yet, many times each, at the same time.
TEST(ReceiverStoreTurns, AppendsOfTwoProcessesAtOnceAreAllKeptOnceAndWhole)
{
    constexpr int Appends = 200;
    QTemporaryDir dir;
    BothStored stored;
    ASSERT_NO_FATAL_FAILURE(storeAtOnce(dir.path(), Appends, true, false, stored));

    // Each writer's stored records, in its order; any other record, or a piece of one, is a fault.
    const QByteArray file = readFile(dir.filePath("T.DAT"));
    ASSERT_EQ(file.size() % RecordBytes, 0);
    QByteArray expectedA, expectedB, foundA, foundB;
    for (int i = 0; i < Appends; ++i) {
        if (stored.ours[static_cast<size_t>(i)])
            expectedA += record('A', i);
        if (stored.theirs[static_cast<size_t>(i)])
            expectedB += record('B', i);
    }
    for (qsizetype at = 0; at < file.size(); at += RecordBytes) {
        const QByteArray r = file.mid(at, RecordBytes);
        (r.startsWith('A') ? foundA : foundB) += r;
    }
    // Nothing here keeps a store from its turn for long: every append succeeds.
    EXPECT_EQ(expectedA.size(), Appends * RecordBytes);
    EXPECT_EQ(expectedB.size(), Appends * RecordBytes);
    EXPECT_EQ(foundA.size() / RecordBytes, expectedA.size() / RecordBytes);
    EXPECT_EQ(foundB.size() / RecordBytes, expectedB.size() / RecordBytes);
    EXPECT_TRUE(foundA == expectedA && foundB == expectedB) << "a record lost, repeated, cut or out of order";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"T.DAT"});
}

// One process appends while another replaces the file again and again: the last replace stays, and
// after it the appends that came later, in their order. An append that had read the file before a
// replace and took the name after it would have thrown the replace away. Each round shows one last
// replace.
TEST(ReceiverStoreTurns, AReplaceBesideAppendsIsNeverThrownAway)
{
    constexpr int Rounds = 8;
    constexpr int Replaces = 25;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        BothStored stored;
        ASSERT_NO_FATAL_FAILURE(storeAtOnce(dir.path(), Replaces, false, true, stored));
        const auto appends = static_cast<qsizetype>(stored.ours.size());
        EXPECT_EQ(std::count(stored.ours.begin(), stored.ours.end(), true), appends);
        EXPECT_EQ(std::count(stored.theirs.begin(), stored.theirs.end(), true), Replaces);

        const QByteArray file = readFile(dir.filePath("T.DAT"));
        EXPECT_TRUE(file.startsWith(record('B', Replaces - 1))) << file.left(RecordBytes).toStdString();
        const qsizetype later = (file.size() - RecordBytes) / RecordBytes;
        QByteArray laterAppends;
        for (qsizetype i = appends - later; i < appends; ++i)
            laterAppends += record('A', static_cast<int>(i));
        EXPECT_TRUE(file.mid(RecordBytes) == laterAppends)
            << later << " records after the last replace, not the last appends in their order";
    }
}
