// A receive into the receive folder killed at any of its file calls, one beside a writer that is
// still at work, and a receive folder on a file system that keeps no modes nor makes unnamed files.
#include "comm/YmRxStore.h"
#include "tests/platform/CallFaults.h"
#include "tests/platform/FatFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace calls = testsupport::calls;

namespace {

const QByteArray OldContent = "OLD LINE\r\n";
const QByteArray Received = "RECEIVED LINE 1\r\nRECEIVED LINE 2\r\n";

// A receive of name, by replace or append, over old ("<missing>" for none).
struct KilledReceive {
    const char *what;
    QString name;
    bool append;
    QByteArray old;
};

class ReceiverStoreCutShort : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir(Dir.path()).mkpath("in"));
        ASSERT_TRUE(QDir(Dir.path()).mkpath("received"));
        Folder = Dir.filePath("in");
        put(source(), Received);
    }
    void TearDown() override { calls::reset(); }

    QString folder() const { return Folder; }
    QString source() const { return Dir.filePath("received/part"); }
    QString target(const QString &name) const { return folder() + "/" + name; }

    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray get(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The folder holds name alone (or nothing, for a missing old file), with old as its content.
    void startWith(const QString &name, const QByteArray &old)
    {
        for (const QString &entry : calls::entriesOf(folder()))
            ASSERT_TRUE(QFile::remove(target(entry))) << qPrintable(entry);
        if (old != "<missing>")
            put(target(name), old);
    }
    bool store(const QString &name, bool append, comm::StoreFailure *failure = nullptr) const
    {
        comm::ReceiveFolder in(folder());
        return append ? in.append(name, source(), failure) : in.replace(name, source(), failure);
    }

    // Kills the receive at each step in turn until one runs to its end: each time the old file or
    // the whole new one is at the name, and beside it at most a hidden file of its own, which the
    // next receive of that name removes.
    void expectEveryKillLeavesTheOldOrTheNewFile(const KilledReceive &c)
    {
        const QByteArray whole = c.append && c.old != "<missing>" ? c.old + Received : Received;
        int kills = 0;
        bool sawOld = false;
        bool sawNew = false;
        bool sawHidden = false;
        for (int step = 1;; ++step) {
            SCOPED_TRACE("killed at step " + std::to_string(step));
            startWith(c.name, c.old);
            const calls::Outcome outcome = calls::runEndingAt(step, [&] { return store(c.name, c.append); });
            if (outcome == calls::Outcome::Succeeded)
                break;
            ASSERT_EQ(outcome, calls::Outcome::Ended) << "the receive failed";
            ++kills;
            const QByteArray left = get(target(c.name));
            EXPECT_TRUE(left == c.old || left == whole) << left.constData();
            sawOld = sawOld || left == c.old;
            sawNew = sawNew || left == whole;
            for (const QString &entry : calls::entriesOf(folder())) {
                if (entry == c.name)
                    continue;
                EXPECT_TRUE(calls::isHiddenNewFileOf(entry, c.name)) << qPrintable(entry);
                sawHidden = true;
            }

            ASSERT_TRUE(store(c.name, c.append)) << "the next receive";
            EXPECT_EQ(calls::entriesOf(folder()).join(u' ').toStdString(), c.name.toStdString());
            const QByteArray before = left == "<missing>" ? QByteArray() : left;
            EXPECT_EQ(get(target(c.name)), c.append ? before + Received : Received);
        }
        EXPECT_GT(kills, 10);
        EXPECT_TRUE(sawOld);
        EXPECT_TRUE(sawNew);
        EXPECT_TRUE(sawHidden) << "no kill left a hidden file for the next receive to remove";
        EXPECT_EQ(get(target(c.name)), whole);
        EXPECT_EQ(calls::entriesOf(folder()).join(u' ').toStdString(), c.name.toStdString());
    }

    // Whether another open of the file holds a lock on it.
    static bool lockedByAnother(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        const bool locked = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        if (fd >= 0)
            ::close(fd);
        return locked;
    }

    QTemporaryDir Dir;
    QString Folder;
};

} // namespace

// Killed before or after any of its file calls, a receive leaves beside the name nothing that a
// program collecting the folder would take for data, with unnamed files or without.
TEST_F(ReceiverStoreCutShort, AKillAtAnyCallLeavesTheOldOrTheNewFileAndNothingVisible)
{
    const QString longName = QString(246, u'L') + ".DAT";
    const QString longWideName = QString(80, QChar(0x53d7)) + ".DAT"; // 3 bytes each in UTF-8
    const KilledReceive cases[] = {
        {"a replace", "STOCK.DAT", false, OldContent},
        {"an append", "STOCK.DAT", true, OldContent},
        {"a first receive of the name", "STOCK.DAT", false, "<missing>"},
        {"a name near the longest", longName, false, OldContent},
        {"a long name of wide characters", longWideName, true, OldContent},
    };
    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "unnamed files" : "no unnamed files");
        calls::refuseUnnamedFiles(!unnamedFiles);
        for (const KilledReceive &c : cases) {
            SCOPED_TRACE(c.what);
            expectEveryKillLeavesTheOldOrTheNewFile(c);
        }
    }
}

// A receive of the same name meanwhile leaves a writer's hidden file alone, whenever that writer
// stopped, and waits while the writer has its turn at the file: the writer then ends as if alone,
// its file in place and nothing beside it.
TEST_F(ReceiverStoreCutShort, AReceiveMeanwhileLeavesTheFileOfAWriterStillAtWork)
{
    calls::refuseUnnamedFiles(true);
    int heldHidden = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("stopped at step " + std::to_string(step));
        startWith("STOCK.DAT", OldContent);
        calls::StoppedWriter writer(step, [&] { return store("STOCK.DAT", false); });
        if (!writer.stopped())
            break;
        const QStringList hidden = calls::entriesOf(folder()).filter(".harbrook-tmp-");
        const bool writerDone = get(target("STOCK.DAT")) == Received;

        put(Dir.filePath("received/other"), "OTHER\r\n");
        // A writer that holds the old file for its turn is waited for.
        const bool writersTurn = lockedByAnother(target("STOCK.DAT"));
        auto other = std::async(std::launch::async, [&] {
            return comm::ReceiveFolder(folder()).replace("STOCK.DAT", Dir.filePath("received/other"));
        });
        if (!writersTurn) {
            ASSERT_TRUE(other.get());
        }
        if (!hidden.isEmpty() && calls::entriesOf(folder()).filter(".harbrook-tmp-") == hidden)
            ++heldHidden;

        EXPECT_TRUE(writer.resume()) << "the writer's receive failed";
        if (writersTurn) {
            ASSERT_TRUE(other.get());
        }
        // The later of the two receives holds the name.
        EXPECT_EQ(get(target("STOCK.DAT")), writerDone || writersTurn ? QByteArray("OTHER\r\n") : Received);
        EXPECT_EQ(calls::entriesOf(folder()).join(u' ').toStdString(), "STOCK.DAT");
    }
    EXPECT_GT(heldHidden, 3) << "the writer was seldom stopped while it held its hidden file";
}

// A file system that refuses a change of mode (FAT through FUSE, some shares) takes every receive;
// one that could keep the mode and did not fails it, the old file kept.
TEST_F(ReceiverStoreCutShort, ARefusedModeFailsOnlyWhereTheFileSystemKeepsModes)
{
    const struct {
        int error;
        bool stored;
    } cases[] = {{ENOSYS, true}, {ENOTSUP, true}, {EPERM, true}, {EIO, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        for (const bool append : {false, true}) {
            SCOPED_TRACE(append ? "append" : "replace");
            startWith("STOCK.DAT", OldContent);
            calls::refuseModes(c.error);
            comm::StoreFailure failure;
            EXPECT_EQ(store("STOCK.DAT", append, &failure), c.stored) << qPrintable(failure.detail);
            EXPECT_EQ(store("STOCK.DAT", append, &failure), c.stored) << qPrintable(failure.detail);
            const QByteArray expected = !c.stored ? OldContent
                                        : append  ? OldContent + Received + Received
                                                  : Received;
            EXPECT_EQ(get(target("STOCK.DAT")), expected);
            EXPECT_EQ(calls::entriesOf(folder()).join(u' ').toStdString(), "STOCK.DAT");
            calls::refuseModes(0);
        }
    }
}

namespace {

// A receive folder on FAT through FUSE.
class ReceiverStoreOnFat : public ReceiverStoreCutShort {
protected:
    void SetUp() override
    {
        ReceiverStoreCutShort::SetUp();
        if (HasFatalFailure())
            return;
        Fat = std::make_unique<testsupport::FatFolder>(Dir.path());
        if (!Fat->mounted())
            GTEST_SKIP() << qPrintable(Fat->why());
        Folder = Fat->path();
    }

    std::unique_ptr<testsupport::FatFolder> Fat;
};

} // namespace

// Every receive of a name is stored there, the second and later ones too.
TEST_F(ReceiverStoreOnFat, EveryReceiveOfANameIsStored)
{
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "replace");
        startWith("STOCK.DAT", "<missing>");
        for (int round = 1; round <= 3; ++round) {
            comm::StoreFailure failure;
            EXPECT_TRUE(store("STOCK.DAT", append, &failure)) << round << ": " << qPrintable(failure.detail);
        }
        EXPECT_EQ(get(target("STOCK.DAT")), append ? Received + Received + Received : Received);
        EXPECT_EQ(calls::entriesOf(folder()).join(u' ').toStdString(), "STOCK.DAT");
    }
}

// Killed anywhere, a receive there leaves at most a hidden file of its own, which the next removes.
TEST_F(ReceiverStoreOnFat, AKillAtAnyCallLeavesTheOldOrTheNewFileAndNothingVisible)
{
    const KilledReceive cases[] = {
        {"a replace", "STOCK.DAT", false, OldContent},
        {"an append", "STOCK.DAT", true, OldContent},
        {"a first receive of the name", "STOCK.DAT", false, "<missing>"},
    };
    for (const KilledReceive &c : cases) {
        SCOPED_TRACE(c.what);
        expectEveryKillLeavesTheOldOrTheNewFile(c);
    }
}
