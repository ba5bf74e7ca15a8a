/*
 * Tests RecordStore as a file of fixed-length records. SetUp creates work.dat with 20-byte
 * records, and fill replaces its content through copyIn with numbered records. Checks read
 * work.dat straight from disk and compare whole bytes or the 8-byte keys of each record. The tests
 * cover paged reads, writes in place and at the end, inserts and removes that shift the records
 * behind them, moves spanning several blocks, refused short sources, copyOut through an
 * AtomicFile, and a file size limit that must leave the data as it was.
 */
#include "MasterTestSupport.h"

#include "masters/file/RecordStore.h"
#include "platform/AtomicFile.h"
#include "tests/support/FileSystemFaults.h"

#include <QFile>
#include <gtest/gtest.h>

using masters::RecordStore;
using namespace masterstest;

namespace {

constexpr int Length = 20; // widths {8, 10} and CR LF

class RecordStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.create(casePath("work.dat"), Length)) << store.errorString().toStdString();
    }

    // copyIn replaces what the store held, so fill(4) inside a loop starts each case from four
    // records.
    void fill(int n)
    {
        ASSERT_TRUE(writeFile(casePath("source.dat"), numberedRecords(n)));
        ASSERT_TRUE(store.copyIn(casePath("source.dat"))) << store.errorString().toStdString();
    }
    // Splits the file into 20-byte records and takes the first 8 bytes of each as its key.
    QStringList keys() { return keysOf(readFile(casePath("work.dat")), Length, 8); }
    static QStringList numbered(std::initializer_list<int> numbers)
    {
        QStringList keys;
        for (const int n : numbers)
            keys << (n == 0 ? QString() : QStringLiteral("K%1").arg(n, 4, 10, QLatin1Char('0')));
        return keys;
    }

    RecordStore store;
};

TEST_F(RecordStoreTest, CountsRecordsAndReadsAPageAtAnyPosition)
{
    fill(50);
    EXPECT_EQ(store.count(), 50);
    QByteArray page;
    ASSERT_TRUE(store.readRecords(0, 20, page));
    EXPECT_EQ(page, numberedRecords(20));
    ASSERT_TRUE(store.readRecords(40, 20, page));
    // Twenty are asked for from index 40, but only records 41 to 50 remain, so ten come back.
    EXPECT_EQ(page, numberedRecords(10, 41)); // fewer at the end
    ASSERT_TRUE(store.readRecords(50, 20, page));
    EXPECT_TRUE(page.isEmpty());
}

TEST_F(RecordStoreTest, WritesOneRecordInPlaceOrAtTheEnd)
{
    fill(3);
    const QByteArray record = rawRecord({"NEW", "X"}, {8, 10});
    ASSERT_TRUE(store.writeRecord(1, record));
    // Index 3 equals the count, so the record is appended and the count becomes 4.
    ASSERT_TRUE(store.writeRecord(3, record));
    EXPECT_EQ(store.count(), 4);
    EXPECT_EQ(readFile(casePath("work.dat")), numberedRecords(1) + record + numberedRecords(1, 3) + record);
    EXPECT_FALSE(store.writeRecord(5, record)); // past the end
    // A 10-byte record does not fit the 20-byte length and is refused.
    EXPECT_FALSE(store.writeRecord(0, record.left(10)));
    EXPECT_EQ(store.count(), 4);
}

TEST_F(RecordStoreTest, InsertAndRemoveMoveTheRecordsBehindThePlace)
{
    struct Case {
        const char *name;
        bool insert;
        int index;
        QStringList expected;
    };
    const QString blank;
    const Case cases[] = {
        {"insert first", true, 0, numbered({0, 1, 2, 3, 4})},
        {"insert middle", true, 2, numbered({1, 2, 0, 3, 4})},
        {"insert at the end", true, 4, numbered({1, 2, 3, 4, 0})},
        {"remove first", false, 0, numbered({2, 3, 4})},
        {"remove middle", false, 1, numbered({1, 3, 4})},
        {"remove last", false, 3, numbered({1, 2, 3})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(4);
        const bool done =
            c.insert ? store.insertRecord(c.index, rawRecord({}, {8, 10})) : store.removeRecord(c.index);
        ASSERT_TRUE(done) << store.errorString().toStdString();
        EXPECT_EQ(keys(), c.expected);
        EXPECT_EQ(store.count(), c.expected.size());
        EXPECT_EQ(QFile(casePath("work.dat")).size(), c.expected.size() * Length);
    }
    // After the last case three records remain, so index 3 is past the end for a remove and 5 for
    // an insert.
    EXPECT_FALSE(store.removeRecord(3));
    EXPECT_FALSE(store.insertRecord(5, rawRecord({}, {8, 10})));
}

// More than one block of records behind the place: every block boundary must move whole.
TEST_F(RecordStoreTest, MovesSpanningSeveralBlocksKeepEveryRecord)
{
    // Twice the records per block plus 7, so the records behind index 3 span more than two blocks
    // with a part block at the end.
    const int n = static_cast<int>(masters::RecordStoreBlock / Length) * 2 + 7;
    fill(n);
    const QByteArray original = readFile(casePath("work.dat"));
    const QByteArray record = rawRecord({"INSERTED", "X"}, {8, 10});
    ASSERT_TRUE(store.insertRecord(3, record));
    QByteArray expected = original;
    expected.insert(3 * Length, record);
    EXPECT_TRUE(readFile(casePath("work.dat")) == expected);
    ASSERT_TRUE(store.removeRecord(3));
    EXPECT_TRUE(readFile(casePath("work.dat")) == original);
}

TEST_F(RecordStoreTest, CopyInRefusesALastRecordCutShort)
{
    fill(5);
    // Three whole records followed by 5 bytes make the last record short.
    ASSERT_TRUE(writeFile(casePath("short.dat"), numberedRecords(3) + "K0004"));
    EXPECT_FALSE(store.copyIn(casePath("short.dat")));
    EXPECT_FALSE(store.copyIn(casePath("missing.dat")));
    EXPECT_FALSE(store.copyIn(casePath(""))); // a folder
    ASSERT_TRUE(writeFile(casePath("empty.dat"), QByteArray()));
    // An empty source is accepted and leaves zero records.
    EXPECT_TRUE(store.copyIn(casePath("empty.dat")));
    EXPECT_EQ(store.count(), 0);
}

TEST_F(RecordStoreTest, CopyOutWritesEveryByteAndAFullDiskKeepsTheTarget)
{
    fill(100);
    const QString target = casePath("out.dat");
    {
        platform::AtomicFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(store.copyOut(file));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(readFile(target), numberedRecords(100));

    // Ten records make 200 bytes against a 100-byte limit, so copyOut fails and the uncommitted
    // AtomicFile leaves the earlier target of 100 records.
    ASSERT_TRUE(store.truncate(10));
    const testsupport::FileSizeLimit limit(5 * Length);
    ASSERT_TRUE(limit.active());
    platform::AtomicFile file(target);
    ASSERT_TRUE(file.open());
    const bool written = store.copyOut(file) && file.commit();
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(target), numberedRecords(100));
}

TEST_F(RecordStoreTest, AFullDiskRefusesAnInsertAndKeepsTheRecords)
{
    fill(5);
    const QByteArray before = readFile(casePath("work.dat"));
    {
        // The limit equals the current 100 bytes, so any growth fails while the five records stay
        // as they were.
        const testsupport::FileSizeLimit limit(5 * Length);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(store.insertRecord(0, rawRecord({"X"}, {8, 10})));
        EXPECT_FALSE(store.writeRecord(5, rawRecord({"X"}, {8, 10})));
    }
    EXPECT_EQ(store.count(), 5);
    EXPECT_EQ(readFile(casePath("work.dat")), before);
}

TEST_F(RecordStoreTest, AClosedStoreRefusesEverything)
{
    fill(2);
    store.close();
    QByteArray page;
    EXPECT_FALSE(store.readRecords(0, 20, page));
    EXPECT_FALSE(store.writeRecord(0, rawRecord({}, {8, 10})));
    EXPECT_FALSE(store.insertRecord(0, rawRecord({}, {8, 10})));
    EXPECT_FALSE(store.removeRecord(0));
    // A closed store reports no records.
    EXPECT_EQ(store.count(), 0);
}

} // namespace
