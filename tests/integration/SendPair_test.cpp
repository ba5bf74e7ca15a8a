// A master and its width file sent to the terminal simulator through ymtool, while a save of the
// master runs or after one was killed partway: the terminal gets a whole pair, or the send is
// refused and says why.

#include "Peers.h"

#include "../masters/save/SaveFixture.h"

#include "comm/SendPair.h"
#include "masters/save/MasterSave.h"
#include "platform/Cp932.h"
#include "platform/FileErrorReason.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using masters::SaveStep;
using masterstest::numberedRecords;

const QByteArray OldFields = "8 10";
const QByteArray NewFields = "5 3 4";

// What reached the terminal: the records and the widths its field definition declared.
struct Received {
    QByteArray records;
    QByteArray fields;
};

class SendPair : public savetest::SaveFixture {
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        inbox = masterstest::casePath("in");
        ASSERT_TRUE(QDir().mkpath(inbox));
        sim = std::make_unique<itest::Sim>(masterstest::casePath("sim"),
                                           QStringList{"--inbox", inbox, "--rate", "460800"});
        ASSERT_TRUE(sim->ready()) << sim->errorOutput().toStdString();
    }
    void TearDown() override
    {
        if (sim)
            sim->stop();
        SaveFixture::TearDown();
    }

    QStringList sendArgs() const { return {"send", "COM1", master, "MASTER.DAT", "--log", logFile()}; }
    itest::YmRun send() { return itest::runYmtool(sendArgs(), sim->device(), masterstest::casePath("")); }
    QString logFile() const { return masterstest::casePath("transfer.log"); }

    // Takes what the last send delivered out of the inbox.
    Received takeReceived()
    {
        Received got;
        got.records = masterstest::readFile(inbox + "/MASTER.DAT");
        for (const QByteArray &line : masterstest::readFile(inbox + "/MASTER.FLD").split('\n')) {
            if (line.startsWith("fields\t"))
                got.fields = line.mid(7).trimmed();
        }
        QFile::remove(inbox + "/MASTER.DAT");
        QFile::remove(inbox + "/MASTER.FLD");
        return got;
    }
    static bool whole(const Received &got)
    {
        return (got.records == numberedRecords(40) && got.fields == OldFields) ||
               (got.records == savetest::newRecords(30) && got.fields == NewFields);
    }
    static std::string shown(const itest::YmRun &run) { return run.lines.join('\n').toStdString(); }

    QString inbox;
    std::unique_ptr<itest::Sim> sim;
};

// A save killed at any step leaves a pair on disk that the send either hands on whole or refuses,
// saying that the save stopped partway and how to put it right; never "正常終了" with the new records
// under the old widths. A send makes no lock file of its own.
TEST_F(SendPair, ASaveKilledAtAnyStepGivesAWholePairOrARefusal)
{
    writeOldPair();
    const QStringList before = files();
    const itest::YmRun plain = send();
    ASSERT_EQ(plain.result, 0) << shown(plain);
    const Received old = takeReceived();
    EXPECT_EQ(old.records, numberedRecords(40));
    EXPECT_EQ(old.fields, OldFields);
    EXPECT_EQ(files(), before);

    int refusals = 0;
    for (int step = 1; step <= static_cast<int>(SaveStep::KeptRemoved) + 1; ++step) {
        SCOPED_TRACE("save killed at step " + std::to_string(step));
        ASSERT_TRUE(QDir(masterstest::casePath("m")).removeRecursively());
        writeOldPair();
        QFile::remove(logFile());
        if (!killedAt(step))
            continue;
        const itest::YmRun run = send();
        ASSERT_TRUE(run.ended);
        if (run.result == 0) {
            const Received got = takeReceived();
            EXPECT_TRUE(whole(got)) << got.records.size() << " bytes of records declared as "
                                    << got.fields.data();
            continue;
        }
        ++refusals;
        EXPECT_EQ(run.result, 12) << shown(run);
        const QString reason = QStringLiteral("「%1」は前回の保存が途中で止まったため、").arg(master);
        const QString message = QStringLiteral("message [データ送信] ファイルアクセスエラー / ") + reason;
        EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(), [&](const QString &line) {
            return line.startsWith(message);
        })) << shown(run);
        EXPECT_TRUE(
            run.lines.join('\n').contains(QStringLiteral("「ﾏｽﾀｰﾌｧｲﾙ作成／編集/転送」でこのファイルを開く")))
            << shown(run);
        const QString log = platform::cp932::decode(masterstest::readFile(logFile()));
        EXPECT_TRUE(log.contains(QStringLiteral("ファイルアクセスエラー")) && log.contains(reason))
            << log.toStdString();
        EXPECT_FALSE(QFile::exists(inbox + "/MASTER.DAT"));
    }
    // Refused exactly while a journal stands beside the master: from its writing until the save
    // removed it with the second names.
    EXPECT_EQ(refusals,
              static_cast<int>(SaveStep::JournalRemoved) - static_cast<int>(SaveStep::JournalWritten) + 1);
}

// A send that starts while a save holds the master's lock, at the moment the new master is in place
// and the width file still the old one, waits for the save and sends the new pair whole.
TEST_F(SendPair, ASendDuringASaveWaitsForItAndSendsTheNewPair)
{
    writeOldPair();
    int reached[2];
    int goOn[2];
    ASSERT_EQ(::pipe(reached), 0);
    ASSERT_EQ(::pipe(goOn), 0);
    static int reachedFd = -1;
    static int goOnFd = -1;
    reachedFd = reached[1];
    goOnFd = goOn[0];
    const pid_t saver = ::fork();
    if (saver == 0) {
        masters::setSaveStepHook([](SaveStep step) {
            if (step == SaveStep::MasterReplaced) {
                char byte = 0;
                if (::write(reachedFd, "r", 1) != 1 || ::read(goOnFd, &byte, 1) != 1)
                    ::_exit(4);
            }
            return true;
        });
        ::_exit(save() ? 0 : 1);
    }
    ASSERT_GT(saver, 0);
    pollfd waiting{reached[0], POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 30000), 1) << "the save did not reach the step";
    EXPECT_EQ(masterstest::readFile(master), savetest::newRecords(30));
    EXPECT_EQ(masterstest::readFile(widthFile), QByteArray("8,10\r\n"));

    itest::Child sender(itest::ymtoolLaunch(sendArgs(), sim->device(), masterstest::casePath("ymtool.out")));
    // Long enough for the send to find the lock held; it must wait however long the save takes.
    QThread::msleep(1500);
    ASSERT_EQ(::write(goOn[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed";
    ASSERT_TRUE(sender.wait(60000));
    EXPECT_EQ(sender.exitCode(), 0);
    const Received got = takeReceived();
    EXPECT_EQ(got.records, savetest::newRecords(30));
    EXPECT_EQ(got.fields, NewFields);
    EXPECT_TRUE(savetest::entriesWith(masterstest::casePath("m"), QStringLiteral(".harbrook-")).isEmpty());
    for (const int fd : {reached[0], reached[1], goOn[0], goOn[1]})
        ::close(fd);
}

// Saves one after the other in another process while the pair is read again and again: whatever
// moment a save begins at, even between the look for its lock and the reads, each read is a whole
// pair, or refused as changing all the time.
TEST_F(SendPair, ReadsAmongSavesThatKeepBeginningAreWholePairs)
{
    writeOldPair();
    const pid_t saver = ::fork();
    if (saver == 0) {
        for (int i = 0; i < 80; ++i) {
            const bool ok = i % 2 == 0 ? saveRecords(savetest::newRecords(30), savetest::NewWidths)
                                       : saveRecords(numberedRecords(40), savetest::OldWidths);
            if (!ok)
                ::_exit(1);
        }
        ::_exit(0);
    }
    ASSERT_GT(saver, 0);
    int reads = 0;
    int mixed = 0;
    int status = 0;
    // Reads as fast as they go for as long as the saves last: the more reads, the more moments.
    while (::waitpid(saver, &status, WNOHANG) == 0) {
        const comm::SendPair pair = comm::readSendPair(master, true, {});
        if (pair.code != 0) {
            EXPECT_EQ(pair.reason, platform::fileErrorReason(EAGAIN, master));
            continue;
        }
        ++reads;
        QByteArray records(4096, '\0');
        const ssize_t got = ::pread(pair.file->fd(), records.data(), records.size(), 0);
        records.truncate(got < 0 ? 0 : got);
        const Received read{records, pair.fieldList.toLatin1().replace(',', ' ')};
        if (!whole(read))
            ++mixed;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
}

} // namespace
