// The PC file of a send read with its width list beside a master's hidden files: a save's lock is
// waited for and never made, a save's journal refuses the send.

#include "comm/SendPair.h"
#include "common/SaveNames.h"
#include "platform/FileLock.h"
#include "tests/support/TestIsolation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class SendPairTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::caseFolder() + QStringLiteral("/send/");
        ASSERT_TRUE(QDir().mkpath(folder));
        master = folder + QStringLiteral("ITEM.DAT");
        write(master, "AAA\r\n");
        write(folder + QStringLiteral("ITEM.fld"), "3\r\n");
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QStringList entries() const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static QByteArray contentOf(const comm::SendPair &pair)
    {
        QByteArray bytes(64, '\0');
        const ssize_t got = ::pread(pair.file->fd(), bytes.data(), bytes.size(), 0);
        return bytes.left(got < 0 ? 0 : got);
    }
    QString stoppedPartway() const
    {
        return QStringLiteral("「%1」は前回の保存が途中で止まったため、フィールド情報と合わないおそれがあり、"
                              "送信できません。「ﾏｽﾀｰﾌｧｲﾙ作成／編集/転送」でこのファイルを開くと、"
                              "正しい状態に戻ります。")
            .arg(master);
    }

    QString folder;
    QString master;
};

// Not even for the moment of the read: the folder is not written to at all.
TEST_F(SendPairTest, APairWithNothingBesideItIsReadAndNoLockFileIsMade)
{
    const QStringList before = entries();
    const QDateTime changed = QFileInfo(folder).fileTime(QFileDevice::FileModificationTime);
    QThread::msleep(20);
    const comm::SendPair pair = comm::readSendPair(master, true, {});
    EXPECT_EQ(QFileInfo(folder).fileTime(QFileDevice::FileModificationTime), changed);
    EXPECT_EQ(pair.code, 0);
    EXPECT_TRUE(pair.reason.isEmpty());
    EXPECT_EQ(pair.fieldList, QStringLiteral("3"));
    ASSERT_TRUE(pair.file);
    EXPECT_EQ(contentOf(pair), QByteArray("AAA\r\n"));
    EXPECT_EQ(entries(), before);

    EXPECT_EQ(comm::readSendPair(folder + QStringLiteral("GONE.DAT"), true, {}).code, 6);
}

// A journal of the master's save, while the pair holds, or once the new pair does, refuses the send
// whether the master is named directly or through a link; hidden names of other files do not.
TEST_F(SendPairTest, ASaveJournalBesideTheMasterRefusesTheSend)
{
    const QString link = folder + QStringLiteral("LINKED.DAT");
    ASSERT_TRUE(QFile::link(master, link));
    for (const QString &journal : {QStringLiteral("save-Ab12Cd"), QStringLiteral("done-Ab12Cd")}) {
        SCOPED_TRACE(journal.toStdString());
        const QString path = savenames::markedPath(master, journal);
        write(path, "journal\n");
        comm::SendPair pair = comm::readSendPair(master, true, {});
        EXPECT_EQ(pair.code, 12);
        EXPECT_EQ(pair.reason, stoppedPartway());
        EXPECT_FALSE(pair.file);
        pair = comm::readSendPair(link, true, {});
        EXPECT_EQ(pair.code, 12);
        EXPECT_TRUE(pair.reason.startsWith(QStringLiteral("「%1」は前回の保存が途中で止まった").arg(link)));
        ASSERT_TRUE(QFile::remove(path));
    }
    for (const QString &other :
         {savenames::markedPath(folder + QStringLiteral("OTHER.DAT"), QStringLiteral("save-Ab12Cd")),
          savenames::markedPath(master, QStringLiteral("save-Ab12")),
          savenames::markedPath(master, QStringLiteral("new-Ab12Cd"))}) {
        SCOPED_TRACE(other.toStdString());
        write(other, "x");
        EXPECT_EQ(comm::readSendPair(master, true, {}).code, 0);
    }
}

// A program holding the master's lock is waited for; one that keeps it for the whole wait refuses
// the send as in use, and its lock file stays its own.
TEST_F(SendPairTest, TheMastersLockIsWaitedForAndKeptByItsHolder)
{
    const QString lockFile = savenames::lockPath(master);
    platform::FileLock editor;
    ASSERT_EQ(editor.acquire(lockFile, 0ms), platform::FileLock::Result::Held);
    comm::SendPair pair = comm::readSendPair(master, true, {100ms, {}});
    EXPECT_EQ(pair.code, 12);
    EXPECT_EQ(pair.reason,
              QStringLiteral("「%1」は他のプログラムが使用中のため、送信できません。").arg(master));
    EXPECT_TRUE(editor.held());
    EXPECT_TRUE(QFile::exists(lockFile));

    // The holder's save puts the new pair in place and goes; the send reads that pair.
    int looks = 0;
    pair = comm::readSendPair(master, true, {10s, [&] {
                                                 if (++looks < 3)
                                                     return;
                                                 write(master, "BBBBB\r\n");
                                                 write(folder + QStringLiteral("ITEM.fld"), "5\r\n");
                                                 editor.release();
                                             }});
    EXPECT_EQ(pair.code, 0) << pair.reason.toStdString();
    EXPECT_EQ(pair.fieldList, QStringLiteral("5"));
    EXPECT_EQ(contentOf(pair), QByteArray("BBBBB\r\n"));
    EXPECT_FALSE(QFile::exists(lockFile));
}

} // namespace
