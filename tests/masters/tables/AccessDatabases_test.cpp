// The Access reader on databases written by Access itself (tests/data/databases, README there).
// Every expected value comes from an independent reader (the npm package mdb-reader) or, for the
// calculated columns it cannot read, from each column's expression over the row's other values
// and from the stored bytes read by the result type the column's properties name.
#include "masters/tables/SelectTableRules.h"
#include "masters/tables/TableReaders.h"
#include "masters/tables/TableSource.h"
#include "masters/tables/access/AccessPages.h"
#include "tests/masters/tables/TablePrinting.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <mdbtools.h>

#include <ostream>

using namespace masters::tables;

namespace {

QString database(const char *name)
{
    return QStringLiteral(HARBROOK_TEST_DATABASES "/") + QString::fromUtf8(name);
}

struct Table {
    QList<TableColumn> columns;
    QList<QStringList> rows;
};

// The table's columns and rows, or a failure with the reader's text.
testing::AssertionResult readTable(TableSource &source, const QString &name, Table &table)
{
    QString error;
    if (!source.readColumns(name, table.columns, error))
        return testing::AssertionFailure() << error.toStdString();
    table.rows.clear();
    if (!source.readRows(
            name,
            [&](const QStringList &row) {
                table.rows.append(row);
                return true;
            },
            error))
        return testing::AssertionFailure() << error.toStdString();
    return testing::AssertionSuccess();
}

testing::AssertionResult readTable(const QString &path, const QString &name, Table &table)
{
    QString error;
    std::unique_ptr<TableSource> source = openTableReader(path, error);
    if (!source)
        return testing::AssertionFailure() << error.toStdString();
    return readTable(*source, name, table);
}

// Writes bytes as the file name in dir; the path, or empty on failure.
QString writeCopy(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush())
        return {};
    return path;
}

// Column values keyed by the first column (the rows' order is the file's, not a key's).
QMap<QString, QString> byKey(const Table &table, qsizetype column)
{
    QMap<QString, QString> values;
    for (const QStringList &row : table.rows)
        values.insert(row.at(0), row.at(column));
    return values;
}

TEST(AccessDatabases, DatesBefore1900AsAccessHoldsThem)
{
    Table table;
    ASSERT_TRUE(readTable(database("old-dates.accdb"), QStringLiteral("Table1"), table));
    EXPECT_EQ(table.rows,
              (QList<QStringList>{
                  {"1", "1582/10/15"}, {"2", "1582/10/14"}, {"3", "1492/01/10"}, {"4", "1392/01/10"}}));

    // Before 1899/12/30 the time of day counts forward from the day's start: the stored date of
    // each row is the moment Access also wrote to the row's extended date column.
    ASSERT_TRUE(readTable(database("extended-dates.accdb"), QStringLiteral("Table1"), table));
    const QMap<QString, QString> normal = byKey(table, 3);
    const QMap<QString, QString> expected = {{"1", "2020/06/17"},
                                             {"2", "2021/06/14"},
                                             {"3", "2021/06/14 12:45:00"},
                                             {"4", "2021/06/14 1:45:00"},
                                             {"5", ""},
                                             {"6", "2021/06/14 22:45:12"},
                                             {"7", "1765/06/14 12:45:00"},
                                             {"8", "0100/06/14 12:45:00"},
                                             {"9", "1265/06/14 12:45:00"}};
    EXPECT_EQ(normal, expected);

    // A Jet 3 file: dates around the origin, before it with a time, and after the year 4000.
    ASSERT_TRUE(readTable(database("guids-jet3.mdb"), QStringLiteral("Table6"), table));
    const QMap<QString, QString> jet3 = {{"row0", "0:00:00"},
                                         {"row1", "1908/11/18"},
                                         {"row10", "0:00:30"},
                                         {"row11", "4103/12/19 8:18:03"},
                                         {"row12", ""},
                                         {"row13", "1900/02/11 7:47:18"},
                                         {"row14", "1899/09/27 10:19:15"},
                                         {"row15", ""},
                                         {"row16", ""},
                                         {"row17", ""},
                                         {"row18", "1899/12/31 2:24:00"},
                                         {"row19", "1899/12/29 2:24:00"},
                                         {"row2", ""},
                                         {"row20", "2007/03/03 15:13:00"},
                                         {"row21", "5:15:07"},
                                         {"row22", "1999/11/11"},
                                         {"row3", "1899/12/07"},
                                         {"row4", "1805/06/12"},
                                         {"row5", ""},
                                         {"row6", ""},
                                         {"row7", "4374/07/17"},
                                         {"row8", "1668/07/20"},
                                         {"row9", "0:00:30"}};
    EXPECT_EQ(byKey(table, 1), jet3);
    EXPECT_EQ(table.rows.size(), 23);
}

TEST(AccessDatabases, CharactersBeyondTheBasicPlaneAreRead)
{
    Table table;
    ASSERT_TRUE(readTable(database("emoticons.accdb"), QStringLiteral("data"), table));
    // Each row's key is the code point of the character between two "a": U+1F600 to U+1F64F.
    QList<QStringList> expected;
    for (char32_t code = 0x1F600; code <= 0x1F64F; ++code)
        expected.append({QString::number(code), u'a' + QString::fromUcs4(&code, 1) + u'a'});
    EXPECT_EQ(table.rows, expected);
    EXPECT_EQ(table.rows.value(0), (QStringList{QStringLiteral("128512"), QStringLiteral("a😀a")}));
}

class RecordList : public RecordSink {
public:
    bool appendRecord(const QByteArray &record, QString &) override
    {
        records.append(record);
        return true;
    }
    QList<QByteArray> records;
};

TEST(AccessDatabases, TheImportCountsACharacterBeyondTheBasicPlaneAsUnheld)
{
    QString error;
    std::unique_ptr<TableSource> source = openTableReader(database("emoticons.accdb"), error);
    ASSERT_TRUE(source);
    RecordList sink;
    const ImportOutcome outcome =
        importTable(*source, QStringLiteral("data"), FieldAssignment{{1}}, {4}, sink);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.count, 80);
    EXPECT_EQ(outcome.unheldCells, 80);
    ASSERT_FALSE(sink.records.isEmpty());
    // One character, one "?": not the two of a pair decoded as two characters.
    EXPECT_EQ(sink.records.first(), QByteArray("a?a \r\n"));
}

TEST(AccessDatabases, CalculatedColumnsGiveTheirStoredResults)
{
    Table table;
    ASSERT_TRUE(readTable(database("calculated-columns.accdb"), QStringLiteral("Table1"), table));
    const QList<TableColumn> columns = {{"ID", true},         {"FirstName", false},    {"LastName", false},
                                        {"LastFirst", false}, {"City", false},         {"LastFirstLen", true},
                                        {"Salary", true},     {"MonthlySalary", true}, {"IsRich", false},
                                        {"AllNames", false},  {"WeeklySalary", true},  {"SalaryTest", true},
                                        {"BoolTest", false},  {"Popularity", true},    {"DecimalTest", true},
                                        {"FloatTest", true},  {"BigNumTest", true}};
    EXPECT_EQ(table.columns, columns);
    // LastFirst: [LastName] & ", " & [FirstName]; LastFirstLen: Len([LastFirst]); MonthlySalary:
    // [Salary]/12 as currency; IsRich: [Salary]>100000; AllNames: [LastName] & ", " & [FirstName]
    // & "=" & [LastFirst] (a long text); WeeklySalary: [Salary]/52 as decimal; SalaryTest:
    // [Salary]; BoolTest: True; DecimalTest: [Popularity]; FloatTest: [Salary]*0.13/[DecimalTest]
    // as single; BigNumTest: ([Salary]*[MonthlySalary]/[DecimalTest])*34.12342134 as decimal.
    const QList<QStringList> rows = {
        {"1", "Bruce", "Wayne", "Wayne, Bruce", "Gotham", "12", "1000000", "83333.3333", "True",
         "Wayne, Bruce=Wayne, Bruce", "19230.7692307692", "1000000", "True", "50.325", "50.325", "2583.2092",
         "56505085819.42479129657228018"},
        {"2", "Bart", "Simpson", "Simpson, Bart", "Springfield", "13", "-1", "-0.0833", "False",
         "Simpson, Bart=Simpson, Bart", "-0.0192307692307692", "-1", "True", "-36.2222", "-36.2222",
         "0.0035889593", "-0.0784734499180612994241100748"},
        {"3", "John", "Doe", "Doe, John", "Nowhere", "9", "0", "0", "False", "Doe, John=Doe, John", "0", "0",
         "True", "0.0123", "0.0123", "0", "0"},
        {"4", "Test", "User", "User, Test", "Hockessin", "10", "100", "8.3333", "False",
         "User, Test=User, Test", "1.92307692307692", "100", "True", "102030405060.654321",
         "102030405060.654321", "1.27413E-10", "0.000000278701928982421698083"},
    };
    ASSERT_EQ(table.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(table.rows.at(i), rows.at(i)) << "row " << i;
}

TEST(AccessDatabases, LargeNumbersAndExtendedDatesGiveTheirStoredValues)
{
    Table table;
    ASSERT_TRUE(readTable(database("bigint.accdb"), QStringLiteral("Table"), table));
    EXPECT_EQ(table.columns, (QList<TableColumn>{{"ID", true}, {"Numeric", true}}));
    EXPECT_EQ(table.rows, (QList<QStringList>{{"1", "42"}}));

    ASSERT_TRUE(readTable(database("extended-dates.accdb"), QStringLiteral("Table1"), table));
    EXPECT_EQ(table.columns, (QList<TableColumn>{{"ID", true},
                                                 {"Field1", false},
                                                 {"DateExt", false},
                                                 {"DateNormal", false},
                                                 {"DateExtStr", false},
                                                 {"DateNormalCalc", false}}));
    const QMap<QString, QString> extended = {{"1", "2020/06/17"},
                                             {"2", "2021/06/14"},
                                             {"3", "2021/06/14 12:45:00"},
                                             {"4", "2021/06/14 1:45:00"},
                                             {"5", ""},
                                             {"6", "2021/06/14 22:45:12.3456789"},
                                             {"7", "1765/06/14 12:45:00"},
                                             {"8", "0100/06/14 12:45:00.1234567"},
                                             {"9", "1265/06/14 12:45:00"}};
    EXPECT_EQ(byKey(table, 2), extended);
    // DateNormalCalc is the calculated [DateNormal], null where it is (its stored result is empty).
    EXPECT_EQ(byKey(table, 5), byKey(table, 3));
    EXPECT_EQ(byKey(table, 5).value(QStringLiteral("9")), QStringLiteral("1265/06/14 12:45:00"));
}

// Damaged copies of the databases: a column type no version of Access writes, and a calculated
// value whose result runs past its end. The table is refused with the column named, never
// imported with the column blank or a value made up.
TEST(AccessDatabases, AColumnOrAValueThatCannotBeReadRefusesTheTable)
{
    const struct {
        const char *file;
        const char *table;
        QByteArray stored; // the bytes changed, found once in the file
        QByteArray damaged;
        bool columnsRead;
        const char *error;
    } cases[] = {
        // The Large Number column's definition, which starts with its type 0x13.
        {"bigint.accdb", "Table", QByteArray::fromHex("1359060000040000000100090400000300"),
         QByteArray::fromHex("1559060000040000000100090400000300"), false,
         "テーブル「Table」の項目「Numeric」はデータ型「不明な型(0x15)"
         "」を読めないため、インポートできません。"},
        // Row 1's LastFirst: its result's length 14 raised to 127.
        {"calculated-columns.accdb", "Table1", QByteArray::fromHex("0e000000fffe5761796e652c204272756365"),
         QByteArray::fromHex("7f000000fffe5761796e652c204272756365"), true,
         "テーブル「Table1」の項目「LastFirst」の値を読めません。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QFile original(database(c.file));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        const qsizetype at = bytes.indexOf(c.stored);
        ASSERT_GE(at, 0);
        ASSERT_EQ(bytes.indexOf(c.stored, at + 1), -1);
        bytes.replace(at, c.damaged.size(), c.damaged);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = writeCopy(dir, QString::fromUtf8(c.file), bytes);
        ASSERT_FALSE(path.isEmpty());

        QString error;
        std::unique_ptr<TableSource> source = openTableReader(path, error);
        ASSERT_TRUE(source);
        QList<TableColumn> columns;
        EXPECT_EQ(source->readColumns(QString::fromUtf8(c.table), columns, error), c.columnsRead);
        if (!c.columnsRead) {
            EXPECT_EQ(error, QString::fromUtf8(c.error));
        }
        error.clear();
        int rows = 0;
        EXPECT_FALSE(source->readRows(
            QString::fromUtf8(c.table),
            [&](const QStringList &) {
                ++rows;
                return true;
            },
            error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_EQ(rows, 0);
    }
}

QString cutTableText(const QString &table)
{
    return QStringLiteral("テーブル「%1」は途中で切れているため、インポートできません。").arg(table);
}

// Copies of a database as a copy stopped part way, or one written onto a full disk, leaves them: cut at
// every page, and at the sizes given, written into dir. The library reads a page past the end as empty
// and stops at the first it cannot read, as if the table ended there; each table is given as the whole
// file gives it, or refused as cut, never with fewer rows. A list of tables that names none is refused.
void expectEachTableWholeOrRefused(const QString &path, qsizetype pageSize, QList<qsizetype> sizes,
                                   const QTemporaryDir &dir, const QStringList &alsoRead = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QString error;
    QStringList names;
    ASSERT_TRUE(openTableReader(path, error)->listTables(names, error)) << error.toStdString();
    ASSERT_FALSE(names.isEmpty());
    QMap<QString, Table> whole;
    for (const QString &name : names + alsoRead)
        ASSERT_TRUE(readTable(path, name, whole[name]));

    for (qsizetype size = 0; size < bytes.size(); size += pageSize)
        sizes.append(size);
    const QString suffix = QFileInfo(path).suffix();
    int given = 0;
    int refused = 0;
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QString copy =
            writeCopy(dir, QStringLiteral("cut-%1.%2").arg(size).arg(suffix), bytes.left(size));
        ASSERT_FALSE(copy.isEmpty());
        QStringList listed;
        error.clear();
        std::unique_ptr<TableSource> source = openTableReader(copy, error);
        ASSERT_TRUE(source) << error.toStdString();
        if (!source->listTables(listed, error)) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_FALSE(listed.isEmpty());
        for (const QString &name : listed + alsoRead) {
            EXPECT_TRUE(whole.contains(name)) << name.toStdString();
            Table table;
            const testing::AssertionResult read = readTable(*source, name, table);
            if (read) {
                ++given;
                EXPECT_EQ(table.columns, whole[name].columns) << name.toStdString();
                EXPECT_EQ(table.rows, whole[name].rows) << name.toStdString();
            } else {
                ++refused;
                EXPECT_EQ(read.message(), cutTableText(name).toStdString());
            }
        }
    }
    EXPECT_GT(given, 0);
    EXPECT_GT(refused, 0);
}

// (calculated-columns.accdb is not among them: cut before its last page, the library's reading of the
// list of tables allocates without end, which the reader program's memory limit ends.)
TEST(AccessDatabases, ACopyCutShortGivesEachTableWholeOrRefusesIt)
{
    const struct {
        const char *file;
        qsizetype pageSize;
    } cases[] = {{"bigint.accdb", 4096},
                 {"emoticons.accdb", 4096},
                 {"extended-dates.accdb", 4096},
                 {"guids-jet3.mdb", 2048},
                 {"old-dates.accdb", 4096}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        expectEachTableWholeOrRefused(database(c.file), c.pageSize, {}, dir);
    }
}

TEST(AccessDatabases, ACopyOfTheSampleCutShortGivesEachTableWholeOrRefusesIt)
{
    const QString sample = QStringLiteral(HARBROOK_ACCESS_SAMPLE);
    if (!QFile::exists(sample))
        GTEST_SKIP() << "the Access sample is fetched by scripts/setup: " << HARBROOK_ACCESS_SAMPLE;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file's own table of queries, read by name, keeps its memo values on pages after its rows.
    expectEachTableWholeOrRefused(sample, 4096, {150'000, 200'000}, dir, {QStringLiteral("MSysQueries")});

    // The cuts an operator met: "Veggie Salad" at 200,000 bytes and "Fruit Salad" at 150,000 gave none
    // of their rows.
    for (const auto &[size, name] : {std::pair{150'000, "Fruit Salad"}, std::pair{200'000, "Veggie Salad"}}) {
        Table table;
        const testing::AssertionResult read =
            readTable(dir.filePath(QStringLiteral("cut-%1.mdb").arg(size)), QString::fromUtf8(name), table);
        EXPECT_FALSE(read) << name;
        EXPECT_EQ(read.message(), cutTableText(QString::fromUtf8(name)).toStdString());
    }
    // Cut before the first page of the list's rows, the file named no table and said nothing.
    QString error;
    QStringList listed;
    EXPECT_FALSE(
        openTableReader(dir.filePath(QStringLiteral("cut-24576.mdb")), error)->listTables(listed, error));
    EXPECT_EQ(
        error,
        QStringLiteral("Accessファイル「cut-24576.mdb」は途中で切れているため、テーブル一覧を読めません。"));
}

// The one table of bigint.accdb as the library reads it, and the whole pages of its file.
class AccessPages : public testing::Test {
protected:
    void SetUp() override
    {
        mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        ASSERT_NE(mdb, nullptr);
        ASSERT_TRUE(mdb_read_catalog(mdb, MDB_TABLE));
        table = mdb_read_table_by_name(mdb, const_cast<char *>("Table"), MDB_TABLE);
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(mdb_read_columns(table));
        pages = quint32(QFileInfo(path).size() / mdb->fmt->pg_size);
    }
    void TearDown() override
    {
        if (table)
            mdb_free_tabledef(table);
        if (mdb)
            mdb_close(mdb);
    }

    const QString path = database("bigint.accdb");
    MdbHandle *mdb = nullptr;
    MdbTableDef *table = nullptr;
    quint32 pages = 0;
};

// A long text's 12-byte reference (its length and flags, then a page and row) against the whole pages of
// the file: held in the row it leads nowhere, on a page of its own it names that page, and in a chain
// of rows it names the first, each row starting with the page and row of the next.
TEST_F(AccessPages, ALongTextLiesWithinTheFileWhenEveryPageItLeadsToDoes)
{
    mdb_rewind_table(table);
    ASSERT_TRUE(mdb_fetch_row(table));
    // The table's first row read as a row of a chain: it starts with its column count and first value,
    // which as the next link name a page far past the end.
    const quint32 firstRow = table->cur_phys_pg << 8 | (table->cur_row - 1);
    void *page = nullptr;
    int start = 0;
    size_t size = 0;
    ASSERT_EQ(mdb_find_pg_row(mdb, int(firstRow), &page, &start, &size), 0);
    ASSERT_GT(size, 8u);
    const quint32 next = qFromLittleEndian<quint32>(static_cast<const char *>(page) + start);
    ASSERT_LT(firstRow >> 8, pages);
    ASSERT_GE(next >> 8, pages);

    const struct {
        const char *what;
        quint32 lengthAndFlags;
        quint32 pageRow;
        quint32 pageCount;
        bool within;
    } cases[] = {
        {"in the row", 0x80000000 | 5, 0xFFFFFF00, 1, true},
        {"on a page there", 0x40000000 | 5, 9 << 8 | 1, 10, true},
        {"on a page past the end", 0x40000000 | 5, 10 << 8 | 1, 10, false},
        {"a chain from a page past the end", 5000, pages << 8, pages, false},
        {"a chain ending in its first row", 4, firstRow, pages, true},
        {"a chain going on past the end", 100000, firstRow, pages, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray reference(12, '\0');
        qToLittleEndian(c.lengthAndFlags, reference.data());
        qToLittleEndian(c.pageRow, reference.data() + 4);
        EXPECT_EQ(access::longValueWithin(mdb, reference, c.pageCount), c.within);
    }
}

// A table's usage map against the whole pages of the file. The map marks the data pages in itself (kind
// 0: the first page, then a bit a page) or names pages of its own (kind 1), each marking a stretch of
// pages (32,736 of a 4 KiB page); a kind the library does not know is read page by page to the end.
TEST_F(AccessPages, ATableLiesWithinTheFileWhenEveryPageItsMapMarksDoes)
{
    EXPECT_TRUE(access::tablePagesWithin(table, pages));
    // Cut where its definition starts.
    EXPECT_FALSE(access::tablePagesWithin(table, quint32(table->entry->table_pg)));

    // Maps of kind 0 from a first page, and of kind 1 naming pages of their own.
    const auto marking = [](quint32 first, QByteArray bits) {
        QByteArray map(5, '\0');
        qToLittleEndian(first, map.data() + 1);
        return map + bits;
    };
    const auto naming = [](std::initializer_list<quint32> mapPages) {
        QByteArray map(1, '\1');
        for (const quint32 page : mapPages) {
            char bytes[4];
            qToLittleEndian(page, bytes);
            map.append(bytes, 4);
        }
        return map;
    };
    const struct {
        const char *what;
        QByteArray map;
        bool within;
    } cases[] = {
        {"the last page marked, the file's last", marking(pages - 16, QByteArray("\x01\x80", 2)), true},
        {"the last page marked, past the end", marking(pages - 15, QByteArray("\x01\x80", 2)), false},
        {"no page marked", marking(pages, QByteArray(2, '\0')), true},
        {"no page of its own named", naming({0, 0}), true},
        {"a page of its own past the end", naming({0, pages}), false},
        {"a kind the library does not know", QByteArray::fromHex("02ffffffff"), true},
    };
    unsigned char *const ownMap = table->usage_map;
    const size_t ownSize = table->map_sz;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray map = c.map;
        table->usage_map = reinterpret_cast<unsigned char *>(map.data());
        table->map_sz = size_t(map.size());
        EXPECT_EQ(access::tablePagesWithin(table, pages), c.within);
    }
    table->usage_map = ownMap;
    table->map_sz = ownSize;
}

TEST(AccessDatabases, ReplicationIdsAsAccessShowsThem)
{
    Table table;
    ASSERT_TRUE(readTable(database("guids-jet3.mdb"), QStringLiteral("Table13"), table));
    EXPECT_EQ(table.columns, (QList<TableColumn>{{"name", false}, {"data", false}}));
    const QMap<QString, QString> expected = {{"row0", "{8E39276A-BCA8-4AC4-891E-49911D8438DD}"},
                                             {"row1", "{BDBB72AF-4C87-4904-9FEA-DF6DC89BF23D}"},
                                             {"row10", "{0FC49B7B-E656-4228-AEDC-DF8BDF4C4A64}"},
                                             {"row11", "{8405A1EC-027E-49AB-973A-E967509C0CD0}"},
                                             {"row12", "{1AB397E6-85AD-4111-B448-FDB91103528F}"},
                                             {"row13", "{1C349B69-F399-4042-9191-37FD1F6DEB8F}"},
                                             {"row14", "{121F2F33-14BC-4D1B-8296-7A5F31660F87}"},
                                             {"row15", "{443135F7-C3FD-41C5-B0E2-AF68D5937886}"},
                                             {"row16", "{14504634-996D-4B36-A999-5EDA3E89A5D1}"},
                                             {"row17", "{D018A757-5DA6-4189-9E30-485031D4C252}"},
                                             {"row18", "{3C2675AA-67DC-4E8E-8EAD-3016F5353052}"},
                                             {"row19", "{3B121FD3-5241-4304-BCAE-F002E6F8A98E}"},
                                             {"row2", "{CF5001F1-3952-4C98-8586-74F211B0AE92}"},
                                             {"row3", "{7BEC09A4-F370-4F16-AB08-BA5CBFC4267E}"},
                                             {"row4", "{AFD3DDC6-171D-41AC-9BAF-C3E3CA27B74B}"},
                                             {"row5", "{316EAB59-D689-4FBF-82A2-9F82DC2CD76F}"},
                                             {"row6", "{4AD4357B-B8E3-4C7E-A90C-AE37A3BA1567}"},
                                             {"row7", "{A94C6884-DAE4-4366-A1AC-953CDC3A4D42}"},
                                             {"row8", "{13922701-8060-4CE0-9CBE-E34A6198CCF9}"},
                                             {"row9", "{C3ADCB6A-304A-48E0-B734-A338BB5A000E}"}};
    EXPECT_EQ(byKey(table, 1), expected);
    EXPECT_EQ(table.rows.size(), 20);
}

} // namespace
