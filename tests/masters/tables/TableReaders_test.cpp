/*
 * Tests the Excel readers (xlsx and xls workbooks made at build time) and the choice of reader by
 * file extension, all through the TableSource that openTableReader returns. Each test opens a
 * source, then reads by sheet name: listTables, readColumns and readRows, with any failure text
 * left in the QString passed in. For a missing, empty or foreign file of a known kind,
 * openTableReader still returns a source, and the failure only shows at the first read. The
 * Workbooks suite runs the same expectations over both workbook kinds. The memory tests compare
 * the process's peak resident size before and after a read.
 */
#include "masters/tables/SelectTableRules.h"
#include "masters/tables/TableReaders.h"
#include "masters/tables/TableSource.h"
#include "tests/masters/tables/TablePrinting.h"

#include "platform/Cp932.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <sys/resource.h>

using namespace masters::tables;

namespace {

// Made by scripts/make-test-workbooks at build time.
QString workbook(const char *name)
{
    // HARBROOK_TEST_WORKBOOKS is a compile definition naming the directory; the file name is taken
    // as UTF-8 so Japanese names survive.
    return QStringLiteral(HARBROOK_TEST_WORKBOOKS "/") + QString::fromUtf8(name);
}

// Collects every row readRows hands over, returning true each time so reading never stops early;
// ok carries readRows' own result, and the rows gathered before a failure are still returned.
QList<QStringList> allRows(TableSource &source, const QString &table, QString &error, bool &ok)
{
    QList<QStringList> rows;
    ok = source.readRows(
        table,
        [&](const QStringList &row) {
            rows.append(row);
            return true;
        },
        error);
    return rows;
}

// trueText and falseText are the texts a boolean cell is expected to render as; booleansNumeric
// says whether the boolean column 在庫 should be typed numeric (false for both kinds here).
struct WorkbookCase {
    const char *file;
    const char *trueText;
    const char *falseText;
    bool booleansNumeric;
};

// Every test opens a new source on the parameter's file, so no state carries from one test to the
// next.
class Workbooks : public testing::TestWithParam<WorkbookCase> {
protected:
    std::unique_ptr<TableSource> open(QString &error)
    {
        return openTableReader(workbook(GetParam().file), error);
    }
};

// The name generator keeps the text after the first '.', so "products.xlsx" gives "xlsx" and
// "products.xls" gives "xls"; these suffixes must stay distinct and valid as test names.
INSTANTIATE_TEST_SUITE_P(Kinds, Workbooks,
                         testing::Values(WorkbookCase{"products.xlsx", "True", "False", false},
                                         WorkbookCase{"products.xls", "True", "False", false}),
                         [](const testing::TestParamInfo<WorkbookCase> &info) {
                             return std::string(QString::fromUtf8(info.param.file).section(u'.', 1).toUtf8());
                         });

TEST_P(Workbooks, ListsTheSheetsByTheirPlainNames)
{
    QString error;
    auto source = open(error);
    ASSERT_TRUE(source);
    QStringList names;
    ASSERT_TRUE(source->listTables(names, error)) << error.toStdString();
    // Sheets come in workbook order, including the sheet with no cells.
    EXPECT_EQ(names, (QStringList{QStringLiteral("商品"), QStringLiteral("空白"), QStringLiteral("価格表")}));
}

TEST_P(Workbooks, TakesTheFirstRowForNamesAndANumberOnlyColumnAsNumeric)
{
    QString error;
    auto source = open(error);
    ASSERT_TRUE(source);
    QList<TableColumn> columns;
    ASSERT_TRUE(source->readColumns(QStringLiteral("商品"), columns, error)) << error.toStdString();
    // Names come from the first row. A column is numeric only if all of its values are numbers, so
    // 入荷日 (dates) and 備考 ("産地直送" next to "12") are text.
    const QList<TableColumn> expected = {{QStringLiteral("コード"), true},
                                         {QStringLiteral("品名"), false},
                                         {QStringLiteral("単価"), true},
                                         {QStringLiteral("入荷日"), false},
                                         {QStringLiteral("在庫"), GetParam().booleansNumeric},
                                         // numbers and text mixed
                                         {QStringLiteral("備考"), false}};
    EXPECT_EQ(columns, expected);
}

TEST_P(Workbooks, RendersEachValueAsItsTextAndSkipsEmptyRows)
{
    QString error;
    auto source = open(error);
    ASSERT_TRUE(source);
    bool ok = false;
    const QList<QStringList> rows = allRows(*source, QStringLiteral("商品"), error, ok);
    ASSERT_TRUE(ok) << error.toStdString();
    const QString yes = QString::fromLatin1(GetParam().trueText);
    const QString no = QString::fromLatin1(GetParam().falseText);
    // The empty row in the sheet does not appear. Dates render as yyyy/MM/dd, a time of day as
    // h:mm:ss without a leading zero on the hour, a large number in exponent form ("1E20"), and an
    // empty cell as "".
    const QList<QStringList> expected = {
        {"101", "りんご", "150", "2024/01/05", yes, "産地直送"},
        {"102", "ﾊﾞﾅﾅ", "98.5", "2024/02/29 13:45:30", no, "12"},
        {"-3", "表示価格（税込）", "0.1", "9:05:00", "", ""},
        {"4901234567890", "", "1E20", "", yes, "A-1"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows.at(i), expected.at(i)) << "row " << i;
}

// The first column has no header cell, so it is named by its 1-based position, "F1".
TEST_P(Workbooks, NamesUnnamedColumnsByPositionAndReadsAnEmptySheet)
{
    QString error;
    auto source = open(error);
    ASSERT_TRUE(source);
    QList<TableColumn> columns;
    ASSERT_TRUE(source->readColumns(QStringLiteral("価格表"), columns, error)) << error.toStdString();
    EXPECT_EQ(columns, (QList<TableColumn>{{QStringLiteral("F1"), false},
                                           {QStringLiteral("品番"), false},
                                           {QStringLiteral("価格"), true}}));
    bool ok = false;
    EXPECT_EQ(allRows(*source, QStringLiteral("価格表"), error, ok),
              (QList<QStringList>{{"", "X1", "10"}, {"", "X2", "20"}}));
    EXPECT_TRUE(ok);

    // A sheet with no cells gives no columns and no rows, and is still a success.
    ASSERT_TRUE(source->readColumns(QStringLiteral("空白"), columns, error)) << error.toStdString();
    EXPECT_TRUE(columns.isEmpty());
    EXPECT_TRUE(allRows(*source, QStringLiteral("空白"), error, ok).isEmpty());
    EXPECT_TRUE(ok);
}

TEST_P(Workbooks, StopsWhenTheImportSaysSo)
{
    QString error;
    auto source = open(error);
    ASSERT_TRUE(source);
    // The callback returns false on the second row. readRows still returns true, because a stop
    // asked for is not a failure, and seen staying at 2 shows no further row was delivered.
    int seen = 0;
    EXPECT_TRUE(source->readRows(
        QStringLiteral("商品"), [&](const QStringList &) { return ++seen < 2; }, error));
    EXPECT_EQ(seen, 2);
}

TEST_P(Workbooks, ImportsTheSheetIntoFixedWidthRecords)
{
    struct Sink : RecordSink {
        QByteArray data;
        bool appendRecord(const QByteArray &record, QString &) override
        {
            data += record;
            return true;
        }
    } sink;
    QString error;
    auto source = open(error);
    ASSERT_TRUE(source);
    // Key from the code (numeric), then the name and the remark (text).
    const ImportOutcome outcome = importTable(*source, QStringLiteral("商品"), {{0, 1, 5}}, {6, 8, 4}, sink);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.count, 4);
    // Encodes the expected Japanese text to CP932, the byte form the records carry.
    const auto sjis = [](const char *text) { return platform::cp932::encode(QString::fromUtf8(text)); };
    const QByteArray expected = "000101" + sjis("りんご  ") + sjis("産地") + "\r\n" + //
                                "000102" + sjis("ﾊﾞﾅﾅ    ") + "12  \r\n" +            //
                                "-00003" + sjis("表示価格") + "    \r\n" +            //
                                "490123"
                                "        "
                                "A-1 \r\n";
    EXPECT_EQ(sink.data, expected);
}

TEST_P(Workbooks, ReportsAMissingSheet)
{
    QString error;
    auto source = open(error);
    ASSERT_TRUE(source);
    QList<TableColumn> columns;
    // The refusal must name the sheet that was asked for.
    EXPECT_FALSE(source->readColumns(QStringLiteral("ない"), columns, error));
    EXPECT_TRUE(error.contains(QStringLiteral("ない"))) << error.toStdString();
}

// Formats built on General's name in Japanese, Chinese and Korean, and a date code escaped by "!",
// show numbers, not dates, in both kinds of workbook.
TEST(TableReaders, ReadQuantitiesUnderGeneralsNameInOtherLanguagesAsNumbers)
{
    // The same sheet is checked in both workbook kinds.
    for (const char *file : {"general-ja.xlsx", "general-ja.xls"}) {
        SCOPED_TRACE(file);
        QString error;
        auto source = openTableReader(workbook(file), error);
        ASSERT_TRUE(source);
        const QString sheet = QStringLiteral("数量");
        QList<TableColumn> columns;
        ASSERT_TRUE(source->readColumns(sheet, columns, error)) << error.toStdString();
        EXPECT_EQ(columns, (QList<TableColumn>{{QStringLiteral("数量"), true},
                                               {QStringLiteral("概数"), true},
                                               {QStringLiteral("件数"), true},
                                               {QStringLiteral("通用"), true},
                                               {QStringLiteral("표준"), true},
                                               {QStringLiteral("日数"), true}}));
        bool ok = false;
        const QList<QStringList> rows = allRows(*source, sheet, error, ok);
        ASSERT_EQ(rows.size(), 4);
        // Each row holds one value in all six columns (QStringList(6, v) repeats it). "43831"
        // shows that the date code escaped by "!" yields the plain serial number, not a date.
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(rows.at(r), QStringList(6, QStringList{"5", "120", "43831", "45000.25"}.at(r))) << r;
        EXPECT_TRUE(ok) << error.toStdString();
    }
}

// Text written inline in the cells (rich runs, character references, a phonetic guide that is not
// part of the text, a row of nothing else) arrives at its column next to shared strings and numbers.
TEST(TableReaders, DeliverTextWrittenInlineInTheCells)
{
    QString error;
    auto source = openTableReader(workbook("inline.xlsx"), error);
    ASSERT_TRUE(source);
    const QString sheet = QStringLiteral("混在");
    QList<TableColumn> columns;
    ASSERT_TRUE(source->readColumns(sheet, columns, error)) << error.toStdString();
    EXPECT_EQ(columns, (QList<TableColumn>{{QStringLiteral("コード"), true},
                                           {QStringLiteral("品名"), false},
                                           {QStringLiteral("単価"), true},
                                           {QStringLiteral("備考"), false}}));
    bool ok = false;
    const QList<QStringList> rows = allRows(*source, sheet, error, ok);
    ASSERT_TRUE(ok) << error.toStdString();
    // Rich runs are joined into one text, a character reference is decoded ("&"), and the phonetic
    // guide is left out. The third row holds inline text alone. \U00020BB7 lies beyond the basic
    // plane and must arrive as one character.
    const QList<QStringList> expected = {
        {"101", "赤い りんご", "150", "産地直送"},
        {"102", "ﾊﾞﾅﾅ & 梨", "", ""},
        {"", "表示価格（税込）", "", "A-1"},
        {"103", "\U00020BB7野家", "7", ""},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows.at(i), expected.at(i)) << "row " << i;

    // A stop asked for on a row of inline text alone holds.
    int seen = 0;
    // The stop comes on the third row, the one of inline text only, and it must still end the
    // reading there.
    EXPECT_TRUE(source->readRows(
        sheet, [&](const QStringList &) { return ++seen < 3; }, error));
    EXPECT_EQ(seen, 3);

    // Text cells all inline, as openpyxl writes them.
    ASSERT_TRUE(source->readColumns(QStringLiteral("品目"), columns, error)) << error.toStdString();
    EXPECT_EQ(columns, (QList<TableColumn>{{QStringLiteral("品番"), true}, {QStringLiteral("品名"), false}}));
    EXPECT_EQ(allRows(*source, QStringLiteral("品目"), error, ok), (QList<QStringList>{{"1", "りんご"}}));
    EXPECT_TRUE(ok) << error.toStdString();
}

// openpyxl links its sheet parts from the archive's root.
TEST(TableReaders, ReadASheetLinkedFromTheArchiveRoot)
{
    QString error;
    auto source = openTableReader(workbook("rootlinks.xlsx"), error);
    ASSERT_TRUE(source);
    QStringList names;
    ASSERT_TRUE(source->listTables(names, error)) << error.toStdString();
    EXPECT_EQ(names, QStringList{QStringLiteral("商品")});
    bool ok = false;
    EXPECT_EQ(allRows(*source, QStringLiteral("商品"), error, ok), (QList<QStringList>{{"101", "りんご"}}));
    EXPECT_TRUE(ok) << error.toStdString();
}

// Cached results of classic and dynamic arrays (anchor and spilled cells), boolean and text
// formulas arrive as values.
TEST(TableReaders, DeliverTheCachedResultsOfEveryKindOfFormula)
{
    QString error;
    auto source = openTableReader(workbook("arrays.xlsx"), error);
    ASSERT_TRUE(source);
    const QString sheet = QStringLiteral("配列");
    QList<TableColumn> columns;
    ASSERT_TRUE(source->readColumns(sheet, columns, error)) << error.toStdString();
    EXPECT_EQ(columns, (QList<TableColumn>{{QStringLiteral("コード"), true},
                                           {QStringLiteral("倍"), true},
                                           {QStringLiteral("判定"), false},
                                           {QStringLiteral("名"), false},
                                           {QStringLiteral("連番"), true}}));
    bool ok = false;
    // Only the spilled 連番 array reaches the third row, so the other cells of that row are empty.
    // Boolean results render as True/False.
    EXPECT_EQ(allRows(*source, sheet, error, ok),
              (QList<QStringList>{
                  {"1", "2", "False", "x1", "1"}, {"2", "4", "True", "x2", "2"}, {"", "", "", "", "3"}}));
    EXPECT_TRUE(ok) << error.toStdString();
}

TEST(TableReaders, CountDaysFromTheWorkbooksOwnDateOrigin)
{
    QString error;
    auto source = openTableReader(workbook("dates1904.xlsx"), error);
    ASSERT_TRUE(source);
    bool ok = false;
    // With the 1904 origin, the same stored days must give the same dates shown for products.xlsx.
    EXPECT_EQ(allRows(*source, QStringLiteral("日付"), error, ok),
              (QList<QStringList>{{"1", "2024/01/05"}, {"2", "2024/02/29 13:45:30"}, {"3", "9:05:00"}}));
    EXPECT_TRUE(ok) << error.toStdString();
}

// ru_maxrss is the peak resident size of the whole process, in KiB on Linux. It never falls, so a
// difference taken around a read only bounds how far that read raised the peak.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A sheet part of 256 MiB (260 KB in the file) is read through to its last row without being held.
TEST(TableReaders, StreamASheetPartWhateverItInflatesTo)
{
    const long before = peakKiB();
    QString error;
    auto source = openTableReader(workbook("padded.xlsx"), error);
    ASSERT_TRUE(source);
    bool ok = false;
    EXPECT_EQ(allRows(*source, QStringLiteral("S"), error, ok), (QList<QStringList>{{"7"}}));
    EXPECT_TRUE(ok) << error.toStdString();
    // 64 MiB is a quarter of the part's inflated size, so the part cannot have been held whole.
    EXPECT_LT(peakKiB() - before, 64 * 1024);
}

// Shared strings of 192 MiB of text (260 KB in the file) are refused once text and index reach
// their bound, and the text is never copied into a larger allocation on the way there.
TEST(TableReaders, RefuseSharedStringsPastTheirBoundWithinItsMemory)
{
    const long before = peakKiB();
    QString error;
    auto source = openTableReader(workbook("strings-bomb.xlsx"), error);
    ASSERT_TRUE(source);
    QStringList names;
    EXPECT_TRUE(source->listTables(names, error)) << error.toStdString();
    QList<TableColumn> columns;
    EXPECT_FALSE(source->readColumns(QStringLiteral("S"), columns, error));
    EXPECT_EQ(error,
              QStringLiteral(
                  "Excelファイル「strings-bomb.xlsx」を読み込めません。(共有文字列が128MBを超えています)"));
    // The bound sits at the 192 MiB of text: refusing at the 128 MB limit without a growing copy
    // keeps the peak below it.
    EXPECT_LT(peakKiB() - before, 192 * 1024);
}

// Damaged workbooks are refused with a message naming the sheet (or the file, when the fault is
// in a part of the whole workbook), never read as something else and never a crash.
TEST(TableReaders, RefuseDamagedWorkbooks)
{
    // listed is false when the fault lies in a part that listing already reads, so listTables
    // itself fails.
    const struct {
        const char *file;
        bool listed; // the fault shows only when the sheet is read
        const char *error;
    } cases[] = {
        {"index", true, "シート「S」を読み込めません。(セルA3の共有文字列の番号「x」が正しくありません)"},
        {"index-range", true,
         "シート「S」を読み込めません。(セルB3の共有文字列の番号「1」が正しくありません)"},
        {"twice", true, "シート「S」を読み込めません。(同じ名前のシートが2枚あります)"},
        {"styles-link", true, "シート「S」を読み込めません。(ワークシートではありません)"},
        {"no-part", true, "シート「S」を読み込めません。(ワークシートではありません)"},
        {"row-number", true,
         "シート「S」を読み込めません。(行番号「99999999999999999999」が正しくありません)"},
        {"ends-in-tag", true,
         "シート「S」を読み込めません。(「xl/worksheets/sheet1.xml」のXMLが正しくありません(246バイト目: "
         "タグが途中で終わっています))"},
        {"cell-reference", true,
         "シート「S」を読み込めません。(「xl/worksheets/sheet1.xml」のXMLが正しくありません(277バイト目: "
         "文字を表さない文字参照があります))"},
        {"string-reference", true,
         "Excelファイル「damaged-string-reference.xlsx」を読み込めません。(「xl/sharedStrings.xml」のXMLが"
         "正しくありません(119バイト目: 使えない文字か記号があります))"},
        {"name-reference", false,
         "Excelファイル「damaged-name-reference.xlsx」を読み込めません。(「xl/workbook.xml」のXMLが正しく"
         "ありません(213バイト目: 文字を表さない文字参照があります))"},
        {"long-text", true, "シート「S」を読み込めません。(セルB3の文字列が長すぎます)"},
        // The directory's size is a bound on the bytes inflated, not taken on trust.
        {"understated", true,
         "シート「S」を読み込めません。(ZIP内の「xl/worksheets/"
         "sheet1.xml」が記録された大きさを超えています)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        // Each case reads the file damaged-<name>.xlsx.
        auto source = openTableReader(workbook((std::string("damaged-") + c.file + ".xlsx").c_str()), error);
        ASSERT_TRUE(source);
        QStringList names;
        ASSERT_EQ(source->listTables(names, error), c.listed) << error.toStdString();
        if (c.listed) {
            QList<TableColumn> columns;
            EXPECT_FALSE(source->readColumns(QStringLiteral("S"), columns, error));
            // ok starts true so that the check below proves readRows set it to false.
            bool ok = true;
            EXPECT_TRUE(allRows(*source, QStringLiteral("S"), error, ok).isEmpty());
            EXPECT_FALSE(ok);
        }
        // The text compared is the last one written: readRows' when the sheet was listed,
        // otherwise listTables'.
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << error.toStdString();
    }
}

// A workbook of chart sheets alone lists no sheet to import, and says why rather than show nothing.
TEST(TableReaders, RefuseAWorkbookWithNoWorksheet)
{
    for (const char *file : {"damaged-chart.xlsx", "chart-only.xls"}) {
        SCOPED_TRACE(file);
        QString error;
        auto source = openTableReader(workbook(file), error);
        ASSERT_TRUE(source);
        QStringList names;
        EXPECT_FALSE(source->listTables(names, error));
        EXPECT_EQ(error, QStringLiteral("Excelファイル「%1」を読み込めません。(ワークシートがありません)")
                             .arg(QString::fromUtf8(file)));
    }
}

// Files of each kind that are missing, empty or not of their kind fail with a text, not a crash.
TEST(TableReaders, ReportBrokenFilesAsErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each kind gets an empty file, a short line of text, and 4096 bytes of 0xFF.
    for (const char *suffix : {"xlsx", "xls", "mdb", "accdb"}) {
        for (const QByteArray &content :
             {QByteArray(), QByteArray("not a workbook\r\n"), QByteArray(4096, '\xff')}) {
            SCOPED_TRACE(std::string(suffix) + " of " + std::to_string(content.size()) + " bytes");
            const QString path = dir.filePath(QStringLiteral("broken.") + QString::fromLatin1(suffix));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(content), content.size());
            file.close();
            QString error;
            auto source = openTableReader(path, error);
            ASSERT_TRUE(source);
            QStringList names;
            EXPECT_FALSE(source->listTables(names, error));
            EXPECT_FALSE(error.isEmpty());
        }
        QString error;
        // A missing file still gives a source; the error from listing must name the file.
        auto missing =
            openTableReader(dir.filePath(QStringLiteral("missing.") + QString::fromLatin1(suffix)), error);
        ASSERT_TRUE(missing);
        QStringList names;
        EXPECT_FALSE(missing->listTables(names, error));
        EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << error.toStdString();
    }
}

TEST(TableReaders, ChosenByExtensionInAnyCase)
{
    // Extensions match in any case, .mde also counts as Access, and a bare "xls" with no dot
    // chooses no kind.
    EXPECT_EQ(sourceKindOf(QStringLiteral("/d/a.MDB")), SourceKind::Access);
    EXPECT_EQ(sourceKindOf(QStringLiteral("/d/a.mde")), SourceKind::Access);
    EXPECT_EQ(sourceKindOf(QStringLiteral("/d/a.AccDb")), SourceKind::Access);
    EXPECT_EQ(sourceKindOf(QStringLiteral("/d/a.Xls")), SourceKind::Excel);
    EXPECT_EQ(sourceKindOf(QStringLiteral("/d/a.xlsx")), SourceKind::Excel);
    EXPECT_EQ(sourceKindOf(QStringLiteral("/d/a.csv")), SourceKind::None);
    EXPECT_EQ(sourceKindOf(QStringLiteral("/d/xls")), SourceKind::None);
    QString error;
    // For a path of no known kind, openTableReader gives no source and asks for an Access or Excel
    // source instead.
    EXPECT_FALSE(openTableReader(QStringLiteral("/d/a.csv"), error));
    EXPECT_EQ(error, QStringLiteral("アクセスまたはエクセルのデータソースを指定してください。"));
}

} // namespace
