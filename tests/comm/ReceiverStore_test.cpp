/*
 * Tests how comm::ReceiveFolder stores a received temporary file into a named target, by replace
 * or by append, and how comm::withReceiveDate puts a date into a name. Each test gets a fresh
 * temporary folder from the ReceiverStore fixture, writes a source and an old target with put,
 * runs one or more stores, then checks the bytes with get and the folder's names with entries. The
 * failure tests check two things: that the store reports false, and that the target and the folder
 * are left exactly as they were. The final-flush test makes writes fail with EFBIG by lowering the
 * process's file size limit.
 */
#include "comm/YmRxStore.h"
#include "tests/support/FileSystemFaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Every TEST_F gets its own Dir, so names such as T.DAT and tmp never carry over from one test to
// the next.
class ReceiverStore : public testing::Test {
protected:
    QString path(const QString &name) const { return Dir.filePath(name); }

    // These ASSERTs end only this helper when they fail, not the calling test; the test then fails
    // on its own later checks.
    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // An unreadable or absent file reads as "<missing>", so an expected-bytes comparison fails
    // visibly instead of matching an empty file.
    QByteArray get(const QString &name) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll();
    }

    // Names in the folder, to show that no temporary file is left behind.
    QStringList entries() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir Dir;
};

} // namespace

// With the date 2026-12-10, every whole YYMMDD becomes 261210, twice in a row if it is written
// twice. 2031-01-05 shows zero-padded month and day, giving 310105. YYMMD is one letter short, so
// it stays as written.
TEST(ReceiverStoreName, TodayReplacesEveryYymmdd)
{
    const QDate day(2026, 12, 10);
    EXPECT_EQ(comm::withReceiveDate("DYYMMDD.DAT", day), QString("D261210.DAT"));
    EXPECT_EQ(comm::withReceiveDate("YYMMDDYYMMDD", day), QString("261210261210"));
    EXPECT_EQ(comm::withReceiveDate("YYMMDD.DAT", QDate(2031, 1, 5)), QString("310105.DAT"));
    EXPECT_EQ(comm::withReceiveDate("YYMMD.DAT", day), QString("YYMMD.DAT"));
}

TEST_F(ReceiverStore, ReplaceTakesTheNewContentWhole)
{
    put("tmp", "NEW\r\n");
    put("T.DAT", "OLD CONTENT THAT IS LONGER\r\n");
    comm::ReceiveFolder folder(Dir.path());
    ASSERT_TRUE(folder.replace("T.DAT", path("tmp")));
    EXPECT_EQ(get("T.DAT"), QByteArray("NEW\r\n"));

    // The target name does not exist here, so replace has to create it. The source tmp is still
    // listed afterwards, so the store reads its source without removing it.
    ASSERT_TRUE(folder.replace("NEW.DAT", path("tmp")));
    EXPECT_EQ(get("NEW.DAT"), QByteArray("NEW\r\n"));
    EXPECT_EQ(entries(), QStringList({"NEW.DAT", "T.DAT", "tmp"}));
}

TEST_F(ReceiverStore, AppendKeepsTheOldLinesFirst)
{
    put("tmp", "B\r\n");
    put("T.DAT", "A\r\n");
    comm::ReceiveFolder folder(Dir.path());
    ASSERT_TRUE(folder.append("T.DAT", path("tmp")));
    // The same source is appended twice; the second append still finds it and adds it again.
    ASSERT_TRUE(folder.append("T.DAT", path("tmp")));
    EXPECT_EQ(get("T.DAT"), QByteArray("A\r\nB\r\nB\r\n"));

    ASSERT_TRUE(folder.append("NEW.DAT", path("tmp")));
    EXPECT_EQ(get("NEW.DAT"), QByteArray("B\r\n"));
}

TEST_F(ReceiverStore, LargeContentIsCopiedExactly)
{
    QByteArray big;
    // Casting i*7 to char runs through every byte value, including 0, CR and LF. A copy that
    // stopped at a null or rewrote line ends would change the result.
    for (int i = 0; i < 200000; ++i)
        big += static_cast<char>(i * 7);
    put("tmp", big);
    put("T.DAT", "OLD");
    ASSERT_TRUE(comm::ReceiveFolder(Dir.path()).append("T.DAT", path("tmp")));
    EXPECT_EQ(get("T.DAT"), "OLD" + big);
}

TEST_F(ReceiverStore, FailureLeavesTheTargetAsItWas)
{
    put("T.DAT", "OLD\r\n");
    // The received content cannot be read.
    comm::ReceiveFolder folder(Dir.path());
    // With no source to read, both kinds of store fail before the target is opened for writing.
    EXPECT_FALSE(folder.replace("T.DAT", path("missing")));
    EXPECT_FALSE(folder.append("T.DAT", path("missing")));
    EXPECT_EQ(get("T.DAT"), QByteArray("OLD\r\n"));
    EXPECT_EQ(entries(), QStringList({"T.DAT"}));

    // The target cannot be written: its folder is missing, or it is a folder.
    put("tmp", "NEW\r\n");
    // A target whose folder does not exist. SUB.DAT below is a folder standing at the target's
    // name.
    EXPECT_FALSE(comm::ReceiveFolder(path("nofolder")).replace("T.DAT", path("tmp")));
    ASSERT_TRUE(QDir(Dir.path()).mkdir("SUB.DAT"));
    EXPECT_FALSE(folder.replace("SUB.DAT", path("tmp")));
    EXPECT_FALSE(folder.append("SUB.DAT", path("tmp")));
    EXPECT_TRUE(QFileInfo(path("SUB.DAT")).isDir());
}

// Without root: a file size limit fails the final flush of content that waited in the buffer.
TEST_F(ReceiverStore, FailedFinalFlushLeavesTheTargetAsItWas)
{
    // Replace: new content of 5000 bytes against a limit of 3000. Append: the old 3000 bytes fit
    // under 4000, but old plus received makes 5000, which does not.
    const struct {
        const char *what;
        bool append;
        qsizetype old;
        qsizetype received;
        qint64 limit;
    } cases[] = {
        {"replace", false, 100, 5000, 3000},
        {"append", true, 3000, 2000, 4000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray old = testsupport::numberedBytes(c.old, 1);
        put("T.DAT", old);
        put("tmp", testsupport::numberedBytes(c.received, 2));
        comm::StoreFailure failure;
        bool stored = true;
        {
            // The limit is lifted at the end of this block, so the get and put that come after it
            // are not cut short.
            testsupport::FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.active());
            comm::ReceiveFolder folder(Dir.path());
            stored = c.append ? folder.append("T.DAT", path("tmp"), &failure)
                              : folder.replace("T.DAT", path("tmp"), &failure);
        }
        EXPECT_FALSE(stored);
        // The reason for the failure has to carry the system's text for EFBIG, not just a bare
        // false.
        EXPECT_NE(failure.detail.indexOf(QString::fromLocal8Bit(std::strerror(EFBIG))), -1)
            << qPrintable(failure.detail);
        EXPECT_EQ(get("T.DAT"), old);
        // Only the two files the test made are listed, so no partial or temporary copy of the
        // target remains.
        EXPECT_EQ(entries(), QStringList({"T.DAT", "tmp"}));
    }
}
