// A receive into the receive folder killed at any of its file calls, one beside a writer that is
// still at work, and a receive folder on a file system that keeps no modes.
#include "comm/YmRxStore.h"
#include "tests/platform/CallFaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace calls = testsupport::calls;

namespace {

const QByteArray OldContent = "OLD LINE\r\n";
const QByteArray Received = "RECEIVED LINE 1\r\nRECEIVED LINE 2\r\n";

class ReceiverStoreCutShort : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir(Dir.path()).mkpath("in"));
        ASSERT_TRUE(QDir(Dir.path()).mkpath("received"));
        put(source(), Received);
    }
    void TearDown() override { calls::reset(); }

    QString folder() const { return Dir.filePath("in"); }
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
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder()));
        if (old != "<missing>")
            put(target(name), old);
    }
    bool store(const QString &name, bool append, comm::StoreFailure *failure = nullptr) const
    {
        comm::ReceiveFolder in(folder());
        return append ? in.append(name, source(), failure) : in.replace(name, source(), failure);
    }

    QTemporaryDir Dir;
};

} // namespace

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
