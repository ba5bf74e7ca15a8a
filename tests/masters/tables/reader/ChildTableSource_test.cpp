#include "DamagedFiles.h"

#include "masters/tables/ChildTableSource.h"
#include "masters/tables/ReaderFrames.h"
#include "masters/tables/TableReaders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace masters::tables;
using namespace readertest;

namespace {

// Everything an import can ask of a source, as text: the listing, then per table its heading and
// its rows, or the text of the step that failed.
QString dump(TableSource &source)
{
    QStringList names;
    QString error;
    if (!source.listTables(names, error))
        return QStringLiteral("listing failed: ") + error;
    QString out = QStringLiteral("tables: ") + names.join(u'|') + u'\n';
    for (const QString &name : names) {
        QList<TableColumn> columns;
        if (!source.readColumns(name, columns, error)) {
            out += name + QStringLiteral(": heading failed: ") + error + u'\n';
            continue;
        }
        out += name + QStringLiteral(":");
        for (const TableColumn &column : columns)
            out += u' ' + column.name + (column.numeric ? QStringLiteral("#") : QString());
        out += u'\n';
        const bool read = source.readRows(
            name,
            [&](const QStringList &values) {
                out += values.join(u'|') + u'\n';
                return true;
            },
            error);
        if (!read)
            out += QStringLiteral("rows failed: ") + error + u'\n';
    }
    return out;
}

QString isolatedDump(const QString &file, const ReaderLimits &limits = {})
{
    return dump(*makeChildTableSource(readerProgram(), file, limits));
}

class SameAsInProcess : public testing::TestWithParam<const char *> {};

INSTANTIATE_TEST_SUITE_P(Workbooks, SameAsInProcess,
                         testing::Values("products.xlsx", "products.xls", "inline.xlsx", "rootlinks.xlsx"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return QString::fromUtf8(info.param).replace(u'.', u'_').toStdString();
                         });

TEST_P(SameAsInProcess, EveryTableHeadingAndRowComesThroughTheReaderUnchanged)
{
    QString error;
    const std::unique_ptr<TableSource> inProcess = openTableReader(workbook(GetParam()), error);
    ASSERT_TRUE(inProcess) << error.toStdString();
    const QString expected = dump(*inProcess);
    ASSERT_GE(expected.count(u'\n'), 2) << expected.toStdString();
    EXPECT_EQ(isolatedDump(workbook(GetParam())).toStdString(), expected.toStdString());
}

TEST(ChildTableSource, ATableThatIsMissingGivesTheReadersOwnText)
{
    const std::unique_ptr<TableSource> source =
        makeChildTableSource(readerProgram(), workbook("products.xlsx"));
    QList<TableColumn> columns;
    QString error;
    EXPECT_FALSE(source->readColumns(QStringLiteral("無い"), columns, error));
    EXPECT_EQ(error, QStringLiteral("シート「無い」がありません。"));
    // The reader lives on for the next request.
    EXPECT_TRUE(source->readColumns(QStringLiteral("商品"), columns, error)) << error.toStdString();
    EXPECT_EQ(columns.size(), 6);
}

// A sheet's heading, its rows' count, first and last row, and a digest of every row.
struct SheetSummary {
    std::string heading;
    qint64 rows = 0;
    std::string first, last;
    QByteArray digest;
    std::string error;
};

SheetSummary summary(TableSource &source, const QString &sheet)
{
    SheetSummary out;
    QList<TableColumn> columns;
    QString error;
    if (!source.readColumns(sheet, columns, error)) {
        out.error = error.toStdString();
        return out;
    }
    for (const TableColumn &column : columns)
        out.heading += column.name.toStdString() + (column.numeric ? "# " : " ");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const bool read = source.readRows(
        sheet,
        [&](const QStringList &values) {
            const QByteArray row = values.join(u'|').toUtf8();
            hash.addData(row + '\n');
            if (++out.rows == 1)
                out.first = row.toStdString();
            out.last = row.toStdString();
            return true;
        },
        error);
    out.error = read ? std::string() : error.toStdString();
    out.digest = hash.result().toHex();
    return out;
}

// Sheets stored column by column are gathered and sorted in the reader, within its memory limit:
// 60,000 cells naming one long shared string, and 65,000 rows of 19 columns read whole, as the
// same cells in row order do.
TEST(ChildTableSource, SheetsStoredColumnByColumnReadWholeUnderTheReadersLimit)
{
    const QString text = QStringLiteral("あいうえお").repeated(240);
    const auto shared = makeChildTableSource(readerProgram(), workbook("column-order-shared.xls"));
    QList<TableColumn> columns;
    QString error;
    ASSERT_TRUE(shared->readColumns(QStringLiteral("S"), columns, error)) << error.toStdString();
    EXPECT_EQ(columns, (QList<TableColumn>{{QStringLiteral("コード"), false},
                                           {QStringLiteral("品名"), false},
                                           {QStringLiteral("備考"), false}}));
    int rows = 0;
    int unlike = 0;
    EXPECT_TRUE(shared->readRows(
        QStringLiteral("S"),
        [&](const QStringList &values) {
            ++rows;
            unlike += values == QStringList{text, text, text} ? 0 : 1;
            return true;
        },
        error))
        << error.toStdString();
    EXPECT_EQ(rows, 20000);
    EXPECT_EQ(unlike, 0);

    const auto byColumns = makeChildTableSource(readerProgram(), workbook("column-order-large.xls"));
    const SheetSummary got = summary(*byColumns, QStringLiteral("S"));
    QString openError;
    const std::unique_ptr<TableSource> byRows = openTableReader(workbook("row-order-large.xls"), openError);
    ASSERT_TRUE(byRows) << openError.toStdString();
    const SheetSummary expected = summary(*byRows, QStringLiteral("S"));
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(expected.error, "");
    EXPECT_EQ(expected.rows, 64999);
    EXPECT_EQ(got.heading, expected.heading);
    EXPECT_EQ(got.rows, expected.rows);
    EXPECT_EQ(got.first, expected.first);
    EXPECT_EQ(got.last, expected.last);
    EXPECT_EQ(got.digest, expected.digest);
    EXPECT_EQ(got.last, "64999|品名00|64999.5|64999.75|65000|65000.25|65000.5|65000.75|65001|65001.25|品名09|"
                        "65001.75|65002|65002.25|65002.5|65002.75|65003|65003.25|65003.5");
}

// The rows of the faulty reader's goods table, as dump() writes them.
const char GoodRows[] = "1|品1|1.5\n2|品2|1.5\n3|品3|1.5\n";

TEST(ChildTableSource, ARunStoppedByTheImportEndsTheReaderAndTheNextRequestGetsANewOne)
{
    const QString file = caseFile(QStringLiteral("good.fake"), {});
    const std::unique_ptr<TableSource> source = makeChildTableSource(faultyReader(), file);
    QString error;
    int rows = 0;
    EXPECT_TRUE(source->readRows(
        QStringLiteral("Goods"), [&](const QStringList &) { return ++rows < 1; }, error));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(dump(*source).toStdString(), std::string("tables: Goods|Empty\nGoods: code# name price#\n") +
                                               GoodRows +
                                               "Empty: heading failed: テーブル「Empty」がありません。\n");
}

struct FaultCase {
    const char *mode;
    ReaderLimits limits;
    const char *dump;
    // The failure is seen within this time (and, for a time limit, not before it).
    qint64 atLeastMs;
    qint64 withinMs;
};

ReaderLimits limits(qint64 memoryMiB, int listMs, int columnsMs, int rowStallMs)
{
    return {memoryMiB * 1024 * 1024, listMs, columnsMs, rowStallMs};
}

const std::string Failure = ReaderFailureText.toStdString();

class ReaderFaults : public testing::TestWithParam<FaultCase> {};

INSTANTIATE_TEST_SUITE_P(
    Modes, ReaderFaults,
    testing::Values(
        // The limits: time for each kind of request, and memory.
        FaultCase{"hang-list", limits(512, 1000, 30000, 30000), "listing failed: ", 1000, 5000},
        FaultCase{"spin-rows", limits(512, 30000, 30000, 1000),
                  "tables: Goods|Empty\nGoods: code# name price#\nrows failed: ", 1000, 8000},
        FaultCase{"stall-rows", limits(512, 30000, 30000, 1000),
                  "tables: Goods|Empty\nGoods: code# name price#\nrows failed: ", 1000, 8000},
        FaultCase{"grow-list", limits(128, 60000, 60000, 60000), "listing failed: ", 0, 20000},
        // Deaths and replies that are no replies.
        FaultCase{"crash-columns", {}, "tables: Goods|Empty\nGoods: heading failed: ", 0, 5000},
        FaultCase{"abort-rows", {}, "tables: Goods|Empty\nGoods: code# name price#\nrows failed: ", 0, 5000},
        FaultCase{"exit-rows", {}, "tables: Goods|Empty\nGoods: code# name price#\nrows failed: ", 0, 5000},
        FaultCase{"garbage", {}, "listing failed: ", 0, 5000},
        FaultCase{"huge-frame", {}, "listing failed: ", 0, 5000},
        FaultCase{"short-row", {}, "tables: Goods|Empty\nGoods: code# name price#\nrows failed: ", 0, 5000}),
    [](const testing::TestParamInfo<FaultCase> &info) {
        return QString::fromUtf8(info.param.mode).replace(u'-', u'_').toStdString();
    });

TEST_P(ReaderFaults, EndTheRequestWithTheConnectionMessage)
{
    const FaultCase &c = GetParam();
    const QString file = caseFile(QString::fromUtf8(c.mode) + QStringLiteral(".fake"), {});
    const std::unique_ptr<TableSource> source = makeChildTableSource(faultyReader(), file, c.limits);
    // The caller's events run while the reader is awaited.
    bool timerRan = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { timerRan = true; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    const QString got = dump(*source);
    const qint64 took = clock.elapsed();
    const std::string expected = std::string(c.dump) + Failure;
    EXPECT_EQ(got.toStdString().substr(0, expected.size()), expected);
    EXPECT_GE(took, c.atLeastMs);
    EXPECT_LT(took, c.withinMs);
    if (c.atLeastMs > 0) {
        EXPECT_TRUE(timerRan);
    }
}

TEST(ChildTableSource, NoReaderProgramIsNoSource)
{
    QTemporaryDir empty;
    setReaderFolder(empty.path());
    QString error;
    EXPECT_FALSE(openTableSource(workbook("products.xlsx"), error));
    EXPECT_FALSE(error.isEmpty());
    setReaderFolder(QString());
}

// The damaged files of the attack on the import. Each one kills or stalls the library readers in
// the process that runs them; through the reader the import ends with the connection message.
// (The damaged .xls files of that attack are refused by the reader with its reason: see
// DamagedXlsFiles below.)
struct DamageCase {
    const char *what;
    QString (*make)();
    // Whether the readers die of the file at once in the process that runs them (rather than run
    // past the limits).
    bool killsInProcess;
    ReaderLimits limits;
};

QString damagedXls(quint16 type, int occurrence, int byte, char value)
{
    const QByteArray damaged =
        withRecordLength(fileBytes(workbook("products.xls")), type, occurrence, byte, value);
    return damaged.isEmpty() ? QString() : caseFile(QStringLiteral("damaged.xls"), damaged);
}

QString cutAccess(qsizetype size)
{
    const QString sample = accessSample();
    return sample.isEmpty() ? QString() : caseFile(QStringLiteral("cut.mdb"), fileBytes(sample).left(size));
}

const DamageCase DamageCases[] = {
    // Copies of the database that stopped part way: listing them allocates without end.
    {"mdb_cut_at_206k", [] { return cutAccess(210944); }, false, {}},
    {"mdb_cut_at_222k", [] { return cutAccess(227328); }, false, {}},
};

// Whether the reader program, asked for the file's tables and then for the heading and rows of
// its sheet ("商品" or "Sheet1"), dies by a signal.
bool readingKillsTheReader(const QString &file)
{
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(readerProgram(), {file});
    QByteArray request;
    frames::Writer writer(request);
    writer.bare(frames::Kind::List);
    for (const QString &sheet : {QStringLiteral("商品"), QStringLiteral("Sheet1")}) {
        writer.text(frames::Kind::Columns, sheet);
        writer.text(frames::Kind::Rows, sheet);
    }
    reader.write(request);
    reader.closeWriteChannel();
    return reader.waitForFinished(30000) && reader.exitStatus() == QProcess::CrashExit;
}

class DamagedFiles : public testing::TestWithParam<DamageCase> {};

INSTANTIATE_TEST_SUITE_P(Attack, DamagedFiles, testing::ValuesIn(DamageCases),
                         [](const testing::TestParamInfo<DamageCase> &info) { return info.param.what; });

TEST_P(DamagedFiles, EndTheImportWithTheConnectionMessage)
{
    const DamageCase &c = GetParam();
    if (QByteArray(c.what).startsWith("mdb") && accessSample().isEmpty())
        GTEST_SKIP() << "the Access sample is fetched by scripts/setup: " << HARBROOK_ACCESS_SAMPLE;
    const QString file = c.make();
    ASSERT_FALSE(file.isEmpty());
    if (c.killsInProcess) {
        // The file still takes the library down in the process that runs it: what this test guards
        // against is real.
        EXPECT_TRUE(readingKillsTheReader(file));
    }
    QElapsedTimer clock;
    clock.start();
    const QString got = isolatedDump(file, c.limits);
    EXPECT_TRUE(got.contains(ReaderFailureText)) << got.toStdString();
    // The memory limit usually ends it in 15 to 20 s, but a loaded machine (the whole suite at
    // once, the sanitizers) takes longer; what the operator relies on is that the listing's own
    // limit ends it, never a wait without end.
    EXPECT_LT(clock.elapsed(), c.limits.listMs + 10'000);
}

// A copy of the Access sample stopped at 200,000 bytes still lists its five tables: the one whose rows were
// on the pages cut off is refused with the reader's reason, the others come through as in-process.
TEST(ChildTableSource, ATableOfACutShortDatabaseIsRefusedWithTheReadersReason)
{
    if (accessSample().isEmpty())
        GTEST_SKIP() << "the Access sample is fetched by scripts/setup: " << HARBROOK_ACCESS_SAMPLE;
    const QString file = cutAccess(200000);
    ASSERT_FALSE(file.isEmpty());
    const QString got = isolatedDump(file);
    EXPECT_TRUE(got.contains(QStringLiteral("tables: Fruit|Fruit Salad|Veggie Salad|Muffin/Bread|Dried\n")))
        << got.toStdString();
    EXPECT_TRUE(got.contains(QStringLiteral("Veggie Salad: heading failed: テーブル「Veggie "
                                            "Salad」は途中で切れているため、インポートできません。\n")))
        << got.toStdString();
    QString error;
    const std::unique_ptr<TableSource> inProcess = openTableReader(file, error);
    ASSERT_TRUE(inProcess) << error.toStdString();
    EXPECT_EQ(got.toStdString(), dump(*inProcess).toStdString());
}

// Record lengths that once took the reader down: the damaged sheet is refused with the reason, the
// reader lives on, and the workbook's sound sheets still read.
TEST(DamagedXlsFiles, AreRefusedByTheReaderWithTheReason)
{
    const struct {
        const char *what;
        quint16 type;
        int occurrence, byte;
        char value;
    } cases[] = {
        // The length 10 of the first RK record read as 266.
        {"rk_length", RkRecord, 0, 1, 1},
        // The length 16 of the fifth ROW record read as 0.
        {"row_length", RowRecord, 4, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = damagedXls(c.type, c.occurrence, c.byte, c.value);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_FALSE(readingKillsTheReader(file));
        const QString got = isolatedDump(file);
        EXPECT_TRUE(got.contains(
            QStringLiteral("商品: heading failed: "
                           "シート「商品」を読み込めません。(ブックが壊れているか途中で切れています)\n")))
            << got.toStdString();
        EXPECT_TRUE(got.endsWith(QStringLiteral("価格表: F1 品番 価格#\n|X1|10\n|X2|20\n")))
            << got.toStdString();
    }
}

} // namespace
