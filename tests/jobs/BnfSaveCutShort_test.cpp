// The job settings file's save killed at any of its file calls, and a save on a file system that
// keeps no modes nor makes unnamed files.
#include "jobs/BnfFile.h"
#include "tests/platform/CallFaults.h"
#include "tests/platform/FatFolder.h"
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
        Folder = testsupport::caseFolder() + "/jobs";
        ASSERT_TRUE(QDir().mkpath(folder()));
    }
    void TearDown() override { calls::reset(); }

    QString folder() const { return Folder; }
    QString path() const { return folder() + "/JOB.BNF"; }
    void startWith(const QByteArray &old) const
    {
        for (const QString &entry : calls::entriesOf(folder()))
            ASSERT_TRUE(QFile::remove(folder() + "/" + entry)) << qPrintable(entry);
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

    // Kills the save at each step in turn until one runs to its end: each time the old file or the
    // whole new one is there, and beside it at most a hidden file of its own, which the next save
    // removes.
    void expectEveryKillLeavesTheOldOrTheNewFile(const QByteArray &old)
    {
        int kills = 0;
        bool sawNew = false;
        bool sawHidden = false;
        for (int step = 1;; ++step) {
            SCOPED_TRACE("killed at step " + std::to_string(step));
            startWith(old);
            const calls::Outcome outcome = calls::runEndingAt(step, [&] { return save(); });
            if (outcome == calls::Outcome::Succeeded)
                break;
            ASSERT_EQ(outcome, calls::Outcome::Ended) << "the save failed";
            ++kills;
            EXPECT_TRUE(onDisk() == old || onDisk() == saved) << onDisk().left(40).constData();
            sawNew = sawNew || onDisk() == saved;
            for (const QString &entry : calls::entriesOf(folder())) {
                if (entry == "JOB.BNF")
                    continue;
                EXPECT_TRUE(calls::isHiddenNewFileOf(entry, "JOB.BNF")) << qPrintable(entry);
                sawHidden = true;
            }

            ASSERT_TRUE(save()) << "the next save";
            EXPECT_EQ(calls::entriesOf(folder()).join(u' ').toStdString(), "JOB.BNF");
            EXPECT_EQ(onDisk(), saved);
        }
        EXPECT_GT(kills, 10);
        EXPECT_TRUE(sawNew);
        EXPECT_TRUE(sawHidden) << "no kill left a hidden file for the next save to remove";
        EXPECT_EQ(onDisk(), saved);
        EXPECT_EQ(calls::entriesOf(folder()).join(u' ').toStdString(), "JOB.BNF");
    }

    QString Folder;
    std::unique_ptr<TSetData> set = std::make_unique<TSetData>();
    QByteArray saved;
};

} // namespace

// Killed before or after any of its file calls, a save leaves beside the job file no name anyone
// would take for one, with unnamed files or without.
TEST_F(BnfSaveCutShort, AKillAtAnyCallLeavesTheOldOrTheNewFileAndNothingVisible)
{
    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "unnamed files" : "no unnamed files");
        calls::refuseUnnamedFiles(!unnamedFiles);
        for (const QByteArray &old : {OldContent, QByteArray("<missing>")}) {
            SCOPED_TRACE(old == "<missing>" ? "a first save" : "a save over the old file");
            expectEveryKillLeavesTheOldOrTheNewFile(old);
        }
    }
}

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

namespace {

// A job file on FAT through FUSE.
class BnfSaveOnFat : public BnfSaveCutShort {
protected:
    void SetUp() override
    {
        BnfSaveCutShort::SetUp();
        if (HasFatalFailure())
            return;
        Fat = std::make_unique<testsupport::FatFolder>(testsupport::caseFolder());
        if (!Fat->mounted())
            GTEST_SKIP() << qPrintable(Fat->why());
        Folder = Fat->path();
    }

    std::unique_ptr<testsupport::FatFolder> Fat;
};

} // namespace

// Every save of the file is written there, the second and later ones too.
TEST_F(BnfSaveOnFat, EverySaveIsWritten)
{
    startWith("<missing>");
    for (int round = 1; round <= 3; ++round)
        EXPECT_TRUE(save()) << round;
    EXPECT_EQ(onDisk(), saved);
    EXPECT_EQ(calls::entriesOf(folder()).join(u' ').toStdString(), "JOB.BNF");
}

// Killed anywhere, a save there leaves at most a hidden file of its own, which the next removes.
TEST_F(BnfSaveOnFat, AKillAtAnyCallLeavesTheOldOrTheNewFileAndNothingVisible)
{
    expectEveryKillLeavesTheOldOrTheNewFile(OldContent);
}
