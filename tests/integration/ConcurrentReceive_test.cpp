// Two terminals, each in its own cradle with its own receiver (ymtool) in append mode, upload the
// same file name into one receive folder at the same time, in real time over ptys.

#include "Peers.h"

#include "tests/support/TestIsolation.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace itest;

namespace {

constexpr uid_t Stranger = 65534;

std::string shown(const YmRun &run)
{
    return (run.lines + run.errors).join(QLatin1Char('\n')).toStdString();
}

struct Upload {
    QString folder; // the terminal's own: its outbox, the simulator's files, the transfer log
    QByteArray records;
    YmRun run;
    QString simLog;
};

// Every upload a terminal was told was stored is in the file once and whole, after the old
// records; one that was refused was not acknowledged. Here nothing keeps a receiver from its turn
// for long, so both are stored. With twoUsers the second receiver runs as another user, in a folder
// shared with mode 1777.
void uploadAtOnce(bool twoUsers)
{
    const QString root = testsupport::caseFolder();
    constexpr int Rounds = 5;
    // Old records enough that a copy of them takes a while, as a day's uploads do.
    const QByteArray old = randomRecords(800000, 7, 40);
    if (twoUsers) {
        ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    }
    int serial = 0;
    {
        for (int round = 0; round < Rounds; ++round) {
            SCOPED_TRACE(round);
            const QString base = root + QStringLiteral("/%1").arg(serial++);
            const QString rx = base + QStringLiteral("/rx");
            ASSERT_TRUE(QDir().mkpath(rx));
            ASSERT_TRUE(writeFile(rx + QStringLiteral("/STOCK.DAT"), old));
            if (twoUsers) {
                ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(rx).constData(), 01777), 0);
                // The other user's file, which both may write.
                const QByteArray stock = QFile::encodeName(rx + QStringLiteral("/STOCK.DAT"));
                ASSERT_EQ(::chown(stock.constData(), Stranger, Stranger), 0);
                ASSERT_EQ(::chmod(stock.constData(), 0666), 0);
            }
            Upload uploads[2];
            for (int k = 0; k < 2; ++k) {
                uploads[k].folder = base + QStringLiteral("/terminal%1").arg(k);
                uploads[k].records = randomRecords(1000, 7, quint32(100 + 2 * serial + k));
                ASSERT_TRUE(QDir().mkpath(uploads[k].folder + QStringLiteral("/out")));
                ASSERT_TRUE(
                    writeFile(uploads[k].folder + QStringLiteral("/out/STOCK.DAT"), uploads[k].records));
            }
            const bool asStranger[2] = {false, twoUsers};
            if (asStranger[1]) {
                ASSERT_EQ(::chown(QFile::encodeName(uploads[1].folder).constData(), Stranger, Stranger), 0);
            }
            std::thread receivers[2];
            for (int k = 0; k < 2; ++k) {
                receivers[k] = std::thread([&, k] {
                    Upload &u = uploads[k];
                    Sim sim(u.folder, {"--outbox", u.folder + QStringLiteral("/out"), "--fields", "4,1,2",
                                       "--rate", "460800"});
                    if (!sim.ready())
                        return;
                    const QStringList args{"recv",     "COM1",  rx,
                                           "--append", "--log", u.folder + "/transfer.log"};
                    if (asStranger[k]) {
                        ::chmod(QFile::encodeName(sim.device()).constData(), 0666);
                        u.run = runYmtoolAs(Stranger, u.folder, args, sim.device(), root, 60000);
                    } else {
                        u.run = runYmtool(args, sim.device(), root, 60000);
                    }
                    u.simLog = sim.stop();
                });
            }
            for (std::thread &t : receivers)
                t.join();

            bool acknowledged[2] = {};
            for (int k = 0; k < 2; ++k) {
                const Upload &u = uploads[k];
                ASSERT_TRUE(u.run.ended) << k << "\n" << shown(u.run);
                acknowledged[k] = u.simLog.contains(QLatin1String("sent STOCK.DAT "));
                EXPECT_EQ(acknowledged[k], u.run.result == 0) << k << "\n"
                                                              << shown(u.run) << u.simLog.toStdString();
                EXPECT_EQ(u.run.result, 0) << k << "\n" << shown(u.run) << u.simLog.toStdString();
            }
            const QByteArray stored = readFile(rx + QStringLiteral("/STOCK.DAT"));
            const QByteArray first = acknowledged[0] ? uploads[0].records : QByteArray();
            const QByteArray second = acknowledged[1] ? uploads[1].records : QByteArray();
            const qsizetype kept = (stored.size() - old.size()) / 9;
            EXPECT_TRUE(stored == old + first + second || stored == old + second + first)
                << "acknowledged " << acknowledged[0] << " and " << acknowledged[1] << ", file "
                << stored.size() << " bytes (" << kept << " records after the old ones)";
            EXPECT_EQ(
                QDir(rx).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList{"STOCK.DAT"});
        }
    }
}

TEST(ConcurrentReceive, TwoReceiversAppendingToOneFileKeepEveryAcknowledgedUpload)
{
    uploadAtOnce(false);
}

TEST(ConcurrentReceive, TwoUsersAppendingToOneFileOfASharedFolderKeepEveryAcknowledgedUpload)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the second receiver as another user";
    uploadAtOnce(true);
}

} // namespace
