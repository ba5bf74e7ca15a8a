// The job settings file's save killed at any of its file calls, and a save on a file system that
// keeps no modes.
#include "jobs/BnfFile.h"
#include "tests/platform/CallFaults.h"
#include "tests/support/TestIsolation.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>

namespace calls = testsupport::calls;

namespace {

const QByteArray OldContent = "old job settings\r\n";
const AddInKnown noAddIns = [](const QString &) { return false; };

class BnfSaveCutShort : public testing::Test {
protected:
    void SetUp() override
    {
        InitSetData(*set);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_EQ(SaveBnf(buffer, *set, {}, noAddIns), BnfResult::Ok);
        saved = buffer.data();
    }
    void TearDown() override { calls::reset(); }

    QString folder() const { return testsupport::caseFolder() + "/jobs"; }
    QString path() const { return folder() + "/JOB.BNF"; }
    void startWith(const QByteArray &old) const
    {
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder()));
        if (old == "<missing>")
            return;
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    QByteArray onDisk() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    bool save() const { return SaveBnf(path(), *set, {}, noAddIns) == BnfResult::Ok; }

    std::unique_ptr<TSetData> set = std::make_unique<TSetData>();
    QByteArray saved;
};

} // namespace

// A file system that refuses a change of mode (FAT through FUSE, some shares) takes every save; one
// that could keep the mode and did not fails it, the old file kept.
TEST_F(BnfSaveCutShort, ARefusedModeFailsOnlyWhereTheFileSystemKeepsModes)
{
    const struct {
        int error;
        bool saves;
    } cases[] = {{ENOSYS, true}, {ENOTSUP, true}, {EPERM, true}, {EIO, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        startWith(OldContent);
        calls::refuseModes(c.error);
        EXPECT_EQ(save(), c.saves);
        EXPECT_EQ(save(), c.saves);
        EXPECT_EQ(onDisk(), c.saves ? saved : OldContent);
        EXPECT_EQ(calls::entriesOf(folder()).join(u' ').toStdString(), "JOB.BNF");
    }
}
