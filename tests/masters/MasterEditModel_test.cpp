/*
 * Exercises MasterEditModel, the editor of fixed-length master records held in a working copy. It
 * covers paging through 20-row pages, moving the current cell, entering rows through the grid's
 * edit and key handlers, inserting and deleting records, cutting cells to their field widths, and
 * opening and saving masters together with their width files. The fixture builds masters of
 * numbered records with the MasterTestSupport helpers and answers for the operator through a
 * RecordingUiService, whose shown boxes and queued answers the tests inspect. It reads the working
 * copy back in 20-record pages to compare keys. The failing-save cases use permissions, a
 * file-size limit, a small file system and a child running as another user, and they check both
 * the reported reason and that the old files survive.
 */
#include "MasterTestSupport.h"

#include "masters/MasterEditModel.h"
#include "masters/file/WidthFile.h"
#include "platform/PrivateFolder.h"
#include "tests/support/FileSystemFaults.h"
#include "tests/support/RecordingUiService.h"
#include "tests/support/StoppedChild.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using masters::MasterEditModel;
using platform::MsgResult;
using namespace masterstest;

namespace {

// An 8-byte key and a 10-byte reference; with CR LF that makes the 20-byte Length, 8 + 10 + 2.
const std::vector<int> Widths{8, 10};
constexpr int Length = 20;

class MasterEditModelTest : public testing::Test {
protected:
    // Opens a master of n numbered records with its width file.
    void openNumbered(int n)
    {
        // openNumbered may run more than once in a test; each call overwrites the same path and
        // reopens it.
        master = casePath("m/master.dat");
        ASSERT_TRUE(writeFile(master, numberedRecords(n)));
        ASSERT_TRUE(writeFile(casePath("m/master.fld"), "8,10\r\n"));
        // With the width file written beside the master, the empty width question is never needed.
        ASSERT_TRUE(model.openFile(master, {})) << boxes();
    }
    // Types a whole row into the model as the grid does.
    void typeRow(int row, const QString &key, const QString &reference)
    {
        // Each cell is clicked before its text is set, in the order the grid would send these
        // calls.
        model.MasterGridClick(row, 1);
        model.MasterGridSetEditText(row, 1, key);
        model.MasterGridClick(row, 2);
        model.MasterGridSetEditText(row, 2, reference);
    }
    QStringList keys() const
    {
        QByteArray all;
        QByteArray page;
        // Reads the whole working copy 20 records at a time, e.g. 45 records as pages starting at
        // 0, 20 and 40; const_cast is there because store() gives a const reference and
        // readRecords is not const.
        for (qint64 at = 0; at < model.recordCount(); at += 20) {
            EXPECT_TRUE(const_cast<masters::RecordStore &>(model.store()).readRecords(at, 20, page));
            all += page;
        }
        return keysOf(all, Length, 8);
    }
    static QStringList numbered(int from, int to)
    {
        QStringList list;
        for (int i = from; i <= to; ++i)
            list << QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
        return list;
    }
    std::string boxes() const
    {
        // Joins the caption and text of every box shown, so that a failed assertion prints why the
        // model refused.
        std::string all;
        for (const testsupport::UiEvent &box : ui.messageBoxes())
            all += box.caption.toStdString() + ": " + box.text.toStdString() + "\n";
        return all;
    }

    testsupport::RecordingUiService ui;
    MasterEditModel model{ui};
    QString master;
};

TEST_F(MasterEditModelTest, PagingMovesTheTopRecordAsTheButtonsSay)
{
    openNumbered(50);
    struct Step {
        void (MasterEditModel::*button)();
        qint64 top;
        int lines;
        bool endPage;
    };
    // With 50 records and 20 rows a page: next page goes 1→21, then 41, where only 10 remain and
    // EndPage is set, and a further next page stays; next goes 41→42 (9 lines); back page goes
    // 42→22, back goes 22→21, back page goes 21→1, then back page and back stay at 1, and next
    // goes to 2.
    const Step steps[] = {
        {&MasterEditModel::NextPageBtnClick, 21, 20, false},
        {&MasterEditModel::NextPageBtnClick, 41, 10, true},
        {&MasterEditModel::NextPageBtnClick, 41, 10, true}, // the page reached the end
        {&MasterEditModel::NextBtnClick, 42, 9, true},
        {&MasterEditModel::BackPaeBtnClick, 22, 20, false},
        {&MasterEditModel::BackBtnClick, 21, 20, false},
        {&MasterEditModel::BackPaeBtnClick, 1, 20, false},
        {&MasterEditModel::BackPaeBtnClick, 1, 20, false},
        {&MasterEditModel::BackBtnClick, 1, 20, false},
        {&MasterEditModel::NextBtnClick, 2, 20, false},
    };
    EXPECT_EQ(model.DTop, 1);
    EXPECT_EQ(model.DLineCnt, 20);
    EXPECT_FALSE(model.EndPage);
    int n = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        (model.*step.button)();
        EXPECT_EQ(model.DTop, step.top);
        EXPECT_EQ(model.DLineCnt, step.lines);
        EXPECT_EQ(model.EndPage, step.endPage);
        // Row 1 always shows the top record, so its key and its number both follow DTop.
        EXPECT_EQ(model.cell(1, 1), QStringLiteral("K%1").arg(step.top, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(model.numberText(1), QString::number(step.top));
    }
    EXPECT_EQ(ui.messageBoxCount(), 0) << boxes();
}

TEST_F(MasterEditModelTest, EndPageHoldsOnceTwentyRecordsRemainAndDownStopsAtTheLastRecord)
{
    openNumbered(40);
    // With 40 records the second page already shows the last 20, so EndPage is set at 21 and there
    // is no row left for the entry row.
    model.NextPageBtnClick();
    EXPECT_EQ(model.DTop, 21);
    EXPECT_EQ(model.DLineCnt, 20);
    EXPECT_TRUE(model.EndPage);
    EXPECT_FALSE(model.hasEntryRow());
    model.NextPageBtnClick();
    EXPECT_EQ(model.DTop, 21);
    // Thirty single steps overshoot on purpose: next stops when the top is the last record,
    // leaving one record row, then the entry row numbered 41, then nothing.
    for (int i = 0; i < 30; ++i)
        model.NextBtnClick();
    EXPECT_EQ(model.DTop, 40); // the first row holds the last record
    EXPECT_EQ(model.DLineCnt, 1);
    EXPECT_EQ(model.numberText(2), QStringLiteral("41")); // the entry row
    EXPECT_EQ(model.numberText(3), QString());
}

TEST_F(MasterEditModelTest, TheCurrentCellStaysWithinTheRecordsAndTheEntryRow)
{
    openNumbered(3);
    // With 3 records the rows are 1 to 3 plus entry row 4, so row 15 is pulled back to 4; then row
    // 0 becomes 1 and column 9 becomes 2.
    model.MasterGridClick(15, 2);
    EXPECT_EQ(model.TmpRow, 4);
    EXPECT_EQ(model.TmpCol, 2);
    model.MasterGridClick(0, 9);
    EXPECT_EQ(model.TmpRow, 1);
    EXPECT_EQ(model.TmpCol, 2);
    // Text typed below the entry row reaches no cell.
    EXPECT_EQ(model.MasterGridSetEditText(10, 1, QStringLiteral("X")), QString());
    EXPECT_FALSE(model.ChangeFlag);
    // A page with fewer rows takes the current row back.
    openNumbered(25);
    model.MasterGridClick(20, 1);
    model.NextPageBtnClick();
    EXPECT_EQ(model.TmpRow, 6);
}

TEST_F(MasterEditModelTest, EnterWalksTheColumnsAndWritesARowInTheLastOne)
{
    ASSERT_TRUE(model.newFile(Widths));
    EXPECT_EQ(model.numberText(1), QStringLiteral("1"));
    model.MasterGridKeyPress(); // an empty cell: nothing
    EXPECT_EQ(model.TmpCol, 1);
    // Each pass: Enter with a key in column 1 moves to column 2, and Enter there writes the row as
    // record i and goes back to column 1.
    for (int i = 1; i <= 21; ++i) {
        const int row = model.TmpRow;
        model.MasterGridSetEditText(row, 1, QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')));
        model.MasterGridKeyPress();
        EXPECT_EQ(model.TmpCol, 2);
        model.MasterGridSetEditText(row, 2, QStringLiteral("R"));
        model.MasterGridKeyPress();
        EXPECT_EQ(model.TmpCol, 1);
        EXPECT_EQ(model.recordCount(), i);
    }
    // Rows 1 to 20 filled, then Enter in row 20 scrolled the page by one record, twice.
    EXPECT_EQ(model.DTop, 3);
    // After record 21 the page shows records 3 to 21 (19 lines), and row 20 is the new entry row.
    EXPECT_EQ(model.TmpRow, 20);
    EXPECT_EQ(model.DLineCnt, 19);
    EXPECT_EQ(keys(), numbered(1, 21));
    EXPECT_TRUE(model.ChangeFlag);
}

TEST_F(MasterEditModelTest, EnterInTheLastColumnWithoutAKeyOnlyReturnsToTheFirstColumn)
{
    ASSERT_TRUE(model.newFile(Widths));
    // A reference alone, with no key, makes no record, so the count stays 0.
    model.MasterGridClick(1, 2);
    model.MasterGridSetEditText(1, 2, QStringLiteral("R"));
    model.MasterGridKeyPress();
    EXPECT_EQ(model.TmpCol, 1);
    EXPECT_EQ(model.TmpRow, 1);
    EXPECT_EQ(model.recordCount(), 0);
}

TEST_F(MasterEditModelTest, APartlyFilledEntryRowBlocksLeavingThePage)
{
    openNumbered(25);
    model.NextPageBtnClick();
    model.MasterGridClick(6, 2);
    // Page two of 25 records shows records 21 to 25 in rows 1 to 5, with the entry row at 6;
    // filling only its reference leaves it incomplete.
    model.MasterGridSetEditText(6, 2, QStringLiteral("REF"));
    model.BackPaeBtnClick();
    model.BackBtnClick();
    model.InsBtnClick();
    // Each of the four ways out (back page, back, insert, prepareSend) shows the same error naming
    // No26 and leaves the page and the count as they were.
    EXPECT_FALSE(model.prepareSend());
    EXPECT_EQ(model.DTop, 21);
    EXPECT_EQ(model.recordCount(), 25);
    const std::vector<testsupport::UiEvent> shown = ui.messageBoxes();
    ASSERT_EQ(shown.size(), 4u);
    for (const testsupport::UiEvent &box : shown) {
        EXPECT_EQ(box.text, QStringLiteral("No26の参照キーを入力してください。"));
        EXPECT_EQ(box.caption, QStringLiteral("入力エラー"));
        EXPECT_EQ(box.style.icon, platform::MsgIcon::Exclamation);
    }
    EXPECT_EQ(model.TmpCol, 1); // on the empty cell
    // Completed, it becomes a record on the way out.
    model.MasterGridSetEditText(6, 1, QStringLiteral("K0026"));
    // Once the key is filled in, leaving the page writes row 6 as record 26 before moving to the
    // top.
    model.BackPaeBtnClick();
    EXPECT_EQ(model.DTop, 1);
    EXPECT_EQ(keys(), numbered(1, 26));
}

TEST_F(MasterEditModelTest, InsertPutsABlankRecordBeforeTheCurrentRow)
{
    struct Case {
        const char *name;
        int records;
        int top; // pages forward with "下"
        int row;
        bool entryRowFilled;
        QStringList expected;
    };
    const QString blank;
    const QString added = QStringLiteral("NEW");
    const QStringList k = numbered(1, 25);
    // Each case lists the keys after an insert at the clicked row. Row 6 of five records is the
    // entry row, so inserting there adds a blank after the last record. In the written-entry-row
    // cases NEW already became record 6, and the blank goes before the clicked row as usual.
    const Case cases[] = {
        {"first", 5, 1, 1, false, {blank, k[0], k[1], k[2], k[3], k[4]}},
        {"middle", 5, 1, 3, false, {k[0], k[1], blank, k[2], k[3], k[4]}},
        {"last", 5, 1, 5, false, {k[0], k[1], k[2], k[3], blank, k[4]}},
        {"empty entry row", 5, 1, 6, false, {k[0], k[1], k[2], k[3], k[4], blank}},
        {"middle with the entry row written", 5, 1, 3, true, {k[0], k[1], blank, k[2], k[3], k[4], added}},
        {"entry row written, at it", 5, 1, 6, true, {k[0], k[1], k[2], k[3], k[4], blank, added}},
        {"row 20", 25, 1, 20, false, k.mid(0, 19) + QStringList{blank} + k.mid(19)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass rewrites and reopens the master, so no case sees the edits of the one before.
        openNumbered(c.records);
        if (c.entryRowFilled)
            typeRow(c.records + 1, added, QStringLiteral("R"));
        model.MasterGridClick(c.row, 1);
        model.InsBtnClick();
        EXPECT_EQ(keys(), c.expected);
        EXPECT_TRUE(model.ChangeFlag);
        EXPECT_EQ(model.cell(c.row, 1), QString());
        // A page holds at most 20 record rows; the row 20 case ends with 26 records but shows 20.
        EXPECT_EQ(model.DLineCnt, std::min(20, static_cast<int>(c.expected.size())));
    }
    // Row 20's record went to the next page.
    model.NextPageBtnClick();
    EXPECT_EQ(model.cell(1, 1), k[19]);
    EXPECT_EQ(ui.messageBoxCount(), 0) << boxes();
}

TEST_F(MasterEditModelTest, InsertOnAnEmptyCopyTakesTheEntryRowFirst)
{
    ASSERT_TRUE(model.newFile(Widths));
    // With no records the first insert only takes the empty entry row, which adds nothing; the
    // second takes A/B as record 1 and puts a blank before it.
    model.InsBtnClick();
    EXPECT_EQ(model.recordCount(), 0);
    typeRow(1, QStringLiteral("A"), QStringLiteral("B"));
    model.InsBtnClick();
    EXPECT_EQ(keys(), (QStringList{QString(), QStringLiteral("A")}));
}

TEST_F(MasterEditModelTest, DeleteRemovesTheChosenRecord)
{
    struct Case {
        const char *name;
        int records;
        int row;
        bool entryRowFilled;
        QStringList expected;
    };
    const QStringList k = numbered(1, 5);
    const QString added = QStringLiteral("NEW");
    // When the entry row is written first, NEW becomes record 6 and outlives the delete.
    const Case cases[] = {
        {"first", 5, 1, false, {k[1], k[2], k[3], k[4]}},
        {"middle", 5, 3, false, {k[0], k[1], k[3], k[4]}},
        {"last", 5, 5, false, {k[0], k[1], k[2], k[3]}},
        {"last with the entry row written", 5, 5, true, {k[0], k[1], k[2], k[3], added}},
        {"middle with the entry row written", 5, 2, true, {k[0], k[2], k[3], k[4], added}},
        {"the only one", 1, 1, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openNumbered(c.records);
        if (c.entryRowFilled)
            typeRow(c.records + 1, added, QStringLiteral("R"));
        model.MasterGridClick(c.row, 1);
        // The Yes is queued before the click because DelBtnClick asks through a message box, and
        // the recording service returns the queued answer.
        ui.queueAnswer(MsgResult::Yes);
        model.DelBtnClick();
        EXPECT_EQ(keys(), c.expected);
        // All cases fit on one page, so the line count equals the records left, which is 0 for the
        // only record.
        EXPECT_EQ(model.DLineCnt, c.expected.size());
        EXPECT_TRUE(model.ChangeFlag);
        ASSERT_FALSE(ui.messageBoxes().empty());
        // The question names the record number, which equals the clicked row here because every
        // case is on the first page.
        EXPECT_EQ(ui.messageBoxes().back().text,
                  QStringLiteral("ﾚｺｰﾄﾞNo%1を削除してもいいですか？").arg(c.row));
        // Cleared so that the next case's back() sees its own question.
        ui.clear();
    }
}

TEST_F(MasterEditModelTest, DeleteAskedNoOrOnTheEntryRowKeepsEveryRecord)
{
    openNumbered(5);
    model.MasterGridClick(2, 1);
    ui.queueAnswer(MsgResult::No);
    model.DelBtnClick();
    EXPECT_EQ(keys(), numbered(1, 5));
    EXPECT_FALSE(model.ChangeFlag);
    // Row 6 is the entry row with no record behind it, so the delete returns without asking, and
    // the only box is the earlier question.
    model.MasterGridClick(6, 1);
    model.DelBtnClick();
    EXPECT_EQ(ui.messageBoxCount(), 1); // no question for a row without a record
    EXPECT_EQ(model.recordCount(), 5);
}

TEST_F(MasterEditModelTest, DeletingInTheMiddleAndTheLastPagesRecord)
{
    openNumbered(50);
    model.NextPageBtnClick();
    model.MasterGridClick(5, 1); // record 25
    ui.queueAnswer(MsgResult::Yes);
    model.DelBtnClick();
    EXPECT_EQ(keys(), numbered(1, 24) + numbered(26, 50));
    // The records after the deleted one move up, so row 5 now shows K0026.
    EXPECT_EQ(model.cell(5, 1), QStringLiteral("K0026"));

    // With 41 records the third page holds only record 41; deleting it leaves 40, and the page
    // falls back to show records 21 to 40.
    openNumbered(41);
    model.NextPageBtnClick();
    model.NextPageBtnClick();
    ASSERT_EQ(model.DTop, 41);
    model.MasterGridClick(1, 1);
    ui.queueAnswer(MsgResult::Yes);
    model.DelBtnClick();
    EXPECT_EQ(model.DTop, 21);
    EXPECT_EQ(model.DLineCnt, 20);
    EXPECT_EQ(model.cell(20, 1), QStringLiteral("K0040"));
}

TEST_F(MasterEditModelTest, ACellIsCutToItsWidthAtACharacterBoundary)
{
    ASSERT_TRUE(model.newFile({5, 4}));
    // Each cell is cut to its width in bytes of the file's encoding without splitting a character,
    // and the returned text is what stays in the cell.
    EXPECT_EQ(model.MasterGridSetEditText(1, 1, QStringLiteral("商品コード")), QStringLiteral("商品"));
    EXPECT_EQ(model.MasterGridSetEditText(1, 2, QStringLiteral("ABCDE")), QStringLiteral("ABCD"));
    model.MasterGridClick(1, 2);
    // Enter in the last column writes row 1, so the page holds one 11-byte record: the key padded
    // with blanks to 5, the reference's 4 bytes, then CR LF.
    model.MasterGridKeyPress();
    QByteArray page;
    ASSERT_TRUE(const_cast<masters::RecordStore &>(model.store()).readRecords(0, 1, page));
    EXPECT_EQ(page, QByteArray("\x8f\xa4\x95\x69 ABCD\r\n"));
}

// Records with bytes a round trip through wide text would change: extension characters (NEC and
// IBM), a tab, a lone lead byte at a field's end.
QByteArray oddRecord(int i)
{
    const QByteArray key = "K" + QByteArray::number(i).rightJustified(3, '0');
    // Keys run K000 to K044, and i % 5 picks one of five kinds of field, so every kind repeats on
    // every page.
    switch (i % 5) {
    case 0:
        return rawRecord({key, "\x87\x40\x87\x8d\xfa\x40"}, {8, 10}); // ① ㈱ and an IBM kanji
    case 1:
        return rawRecord({key, "\xed\x40\xee\xfc"}, {8, 10}); // NEC-selected IBM extensions
    case 2:
        return rawRecord({key + "\t", "A\tB"}, {8, 10});
    case 3:
        return rawRecord({key, "ABCDEFGHI\x82"}, {8, 10}); // cut inside a character
    default:
        return rawRecord({key, "\x81\x60\x81\x5f"}, {8, 10}); // wave dash, backslash-like
    }
}

TEST_F(MasterEditModelTest, UntouchedRecordsStayByteIdentical)
{
    master = casePath("m/odd.dat");
    QByteArray original;
    for (int i = 0; i < 45; ++i)
        original += oddRecord(i);
    ASSERT_TRUE(writeFile(master, original));
    ASSERT_TRUE(writeFile(casePath("m/odd.fld"), "8,10\r\n"));
    ASSERT_TRUE(model.openFile(master, {}));
    // The paging visits tops 21, 41, 42, 22, 2, 22 and 21, loading each page into the grid without
    // changing a cell.
    model.NextPageBtnClick();
    model.NextPageBtnClick();
    model.NextBtnClick();
    model.BackPaeBtnClick();
    model.BackPaeBtnClick();
    model.NextPageBtnClick();
    model.BackBtnClick();
    ASSERT_EQ(model.DTop, 21);
    model.MasterGridClick(3, 2); // record 23
    model.MasterGridSetEditText(3, 2, QStringLiteral("変更"));
    model.NextPageBtnClick();
    model.BackPaeBtnClick();
    model.BackPaeBtnClick();
    ASSERT_TRUE(model.saveFile(master)) << boxes();

    const QByteArray saved = readFile(master);
    ASSERT_EQ(saved.size(), original.size());
    QByteArray expected = original;
    // Record 23 is index 22 and starts at byte 22 × 20 = 440; only its reference changes, and its
    // key keeps the tab it had, since 22 % 5 is 2.
    expected.replace(22 * Length, Length, rawRecord({"K022\t", "\x95\xcf\x8d\x58"}, {8, 10}));
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(saved.mid(i * Length, Length), expected.mid(i * Length, Length)) << "record " << i + 1;
    // A successful save clears ChangeFlag and rewrites the width file with the same bytes.
    EXPECT_FALSE(model.ChangeFlag);
    EXPECT_EQ(readFile(casePath("m/odd.fld")), QByteArray("8,10\r\n"));
}

// Within an edited row, a cell the operator left alone keeps its bytes, whatever they are.
TEST_F(MasterEditModelTest, AnEditedRowKeepsTheBytesOfItsOtherCells)
{
    const QByteArray cells[] = {
        "ABC\x82",  // a lone lead byte at the field's end
        "\xed\x40", // NEC-selected IBM extension (read back as FA5C)
        "\xfa\x4a", // IBM extension with an NEC duplicate (8754)
        "\xee\xf9", // NEC-selected IBM not-sign (81CA)
        "A\x80",    // bytes no character starts with
        "A\xa0",
        "A\xfd",
        "AB\t",             // a trailing tab
        "\x81\x20Z",        // a lead byte without its trail byte
        "ABCDEFGHIJ",       // plain text filling the field
        "\xb1\xb2\xb3",     // half-width katakana
        "\x8a\xbf\x8e\x9a", // kanji
        "\x87\x40",         // circled one
        "\xfa\x40",         // small roman numeral one
        "\x81\x60",         // wave dash
        "\\~",              // backslash and tilde bytes
        "A\tB",             // a tab inside
        "  A",              // leading blanks
    };
    master = casePath("m/cells.dat");
    QByteArray original;
    int n = 0;
    for (const QByteArray &cell : cells)
        original += rawRecord({"K" + QByteArray::number(++n).rightJustified(3, '0'), cell}, {8, 10});
    ASSERT_TRUE(writeFile(master, original));
    ASSERT_TRUE(writeFile(casePath("m/cells.fld"), "8,10\r\n"));
    ASSERT_TRUE(model.openFile(master, {}));
    // Only the keys are edited; clicking the next row moves on from the row just edited, and
    // WriteData is called before the save for the last one.
    for (int row = 1; row <= n; ++row) {
        model.MasterGridClick(row, 1);
        model.MasterGridSetEditText(row, 1, QStringLiteral("X%1").arg(row));
    }
    ASSERT_TRUE(model.WriteData(0));
    ASSERT_TRUE(model.saveFile(master)) << boxes();

    const QByteArray saved = readFile(master);
    ASSERT_EQ(saved.size(), original.size());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cells[i].toHex(' ').toStdString());
        // Keys are compared as text padded to 8 bytes, and the other 12 bytes (the 10-byte
        // reference and CR LF) are compared in hex, so a failure prints the bytes.
        EXPECT_EQ(saved.mid(i * Length, 8),
                  QByteArray("X" + QByteArray::number(i + 1)).leftJustified(8, ' '));
        EXPECT_EQ(saved.mid(i * Length + 8, 12).toHex(' '), original.mid(i * Length + 8, 12).toHex(' '));
    }
}

TEST_F(MasterEditModelTest, OpenRefusesNamesBadWidthFilesAndCutRecords)
{
    struct Case {
        const char *name;
        QByteArray data;
        QByteArray widths; // empty: no width file
        const char16_t *text;
        const char16_t *caption;
    };
    // A .PD4 name is refused by its name alone. Two width lists are refused as bad field data. Two
    // records plus 5 bytes make 45, not a multiple of 20. In third.dat the 18 T's and LF LF fill
    // the third 20-byte record, which does not end in CR LF.
    const Case cases[] = {
        {"prog.PD4", "x", "1\r\n", u"prog.PD4\r\nのファイルは指定できません。", u"マスターファイルを開く"},
        {"bad.dat", numberedRecords(2), "4,0,2\r\n", u"フィールドデータが異常です。",
         u"フィールド情報エラー"},
        {"seven.dat", numberedRecords(2), "1,1,1,1,1,1,14\r\n", u"フィールドデータが異常です。",
         u"フィールド情報エラー"},
        {"cut.dat", numberedRecords(2) + "K0003", "8,10\r\n",
         u"ファイルアクセスができません\r\n「%1」の大きさがレコード長の倍数ではありません。",
         u"ファイルエラー"},
        // Lines ended by LF alone that happen to fill whole records: 20 lines of 19 bytes.
        {"lf.dat", QByteArray(18, 'L').append('\n').repeated(20), "8,10\r\n",
         u"ﾚｺｰﾄﾞNo1が改行(CR LF)で終わっていません。", u"ファイルエラー"},
        {"third.dat", numberedRecords(2) + QByteArray(18, 'T') + "\n\n" + numberedRecords(2), "8,10\r\n",
         u"ﾚｺｰﾄﾞNo3が改行(CR LF)で終わっていません。", u"ファイルエラー"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = casePath(QStringLiteral("m/") + QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(path, c.data));
        if (!c.widths.isEmpty()) {
            ASSERT_TRUE(writeFile(masters::widthFilePath(path), c.widths));
        }
        ui.clear();
        // The width question gives valid widths, so each refusal comes from the files themselves.
        EXPECT_FALSE(model.openFile(path, [] { return std::vector<int>{8, 10}; }));
        EXPECT_FALSE(model.EditFlag);
        ASSERT_EQ(ui.messageBoxCount(), 1);
        // Only the cut case contains %1, which is replaced with the path; the other texts pass
        // through unchanged.
        EXPECT_EQ(ui.messageBoxes()[0].text, QString::fromUtf16(c.text).replace(QStringLiteral("%1"), path));
        EXPECT_EQ(ui.messageBoxes()[0].caption, QString::fromUtf16(c.caption));
    }
    // The working copy itself is no master to open.
    ui.clear();
    EXPECT_FALSE(model.openFile(model.TmpMst, {}));
    EXPECT_EQ(ui.messageBoxCount(), 1);
}

TEST_F(MasterEditModelTest, OpenWithoutAWidthFileAsksForTheWidths)
{
    master = casePath("m/plain.dat");
    ASSERT_TRUE(writeFile(master, numberedRecords(3)));
    // A width question that returns nothing cancels the open; the second open counts its
    // questions, and there is one because there is no width file.
    EXPECT_FALSE(model.openFile(master, [] { return std::nullopt; }));
    EXPECT_FALSE(model.EditFlag);
    int asked = 0;
    ASSERT_TRUE(model.openFile(master, [&] {
        ++asked;
        return std::vector<int>{8, 10};
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(model.DLineCnt, 3);
    EXPECT_EQ(model.cell(3, 2), QStringLiteral("R0003"));
    EXPECT_EQ(model.MstFileName, master);
}

TEST_F(MasterEditModelTest, SaveWritesTheMasterAndItsWidthFile)
{
    ASSERT_TRUE(model.newFile({4, 3, 2}));
    EXPECT_FALSE(model.prepareSend()); // nothing to save or send yet
    typeRow(1, QStringLiteral("ｱｲｳ"), QStringLiteral("AB"));
    model.MasterGridSetEditText(1, 3, QStringLiteral("Z"));
    ASSERT_TRUE(model.prepareSend()); // the entry row was taken
    const QString path = casePath("out/new.dat");
    ASSERT_TRUE(QDir().mkpath(casePath("out")));
    ASSERT_TRUE(model.saveFile(path)) << boxes();
    // Each field is padded with blanks to its width (4, 3 and 2), then CR LF, 11 bytes in all.
    EXPECT_EQ(readFile(path), QByteArray("\xb1\xb2\xb3 AB Z \r\n"));
    EXPECT_EQ(readFile(casePath("out/new.fld")), QByteArray("4,3,2\r\n"));
    EXPECT_EQ(model.BhtName, QString()); // no master name when the send was prepared
    ASSERT_TRUE(model.prepareSend());
    // Once the master has a name, prepareSend sets BhtName to that file name in upper case,
    // new.dat giving NEW.DAT.
    EXPECT_EQ(model.BhtName, QStringLiteral("NEW.DAT"));
    // Refused names and the working copy itself.
    EXPECT_FALSE(model.saveFile(casePath("out/new.FLD")));
    EXPECT_FALSE(model.saveFile(model.TmpMst));
    // The first refusal carries the save caption; the second names the working copy's file name.
    ASSERT_EQ(ui.messageBoxCount(), 2);
    EXPECT_EQ(ui.messageBoxes()[0].caption, QStringLiteral("マスターファイル保存"));
    EXPECT_EQ(ui.messageBoxes()[1].text,
              QFileInfo(model.TmpMst).fileName() + QStringLiteral("\r\nのファイル名は指定できません。"));
}

class FailingSave : public MasterEditModelTest {
protected:
    void SetUp() override
    {
        // After setup the copy holds 101 records: a blank inserted at the top, K0001, then record
        // 2 with its key changed to CHANGED.
        openNumbered(100);
        oldMaster = readFile(master);
        typeRow(2, QStringLiteral("CHANGED"), QStringLiteral("X"));
        ASSERT_TRUE(model.takeEntryRow());
        model.MasterGridClick(1, 1);
        model.InsBtnClick();
        ASSERT_TRUE(model.ChangeFlag);
    }
    // The reason under "ファイルアクセスができません" begins with head and ends with tail.
    void expectOldFilesAndOpenCopy(const QString &head, const QString &tail = {})
    {
        EXPECT_EQ(readFile(master), oldMaster);
        EXPECT_EQ(readFile(casePath("m/master.fld")), QByteArray("8,10\r\n"));
        EXPECT_TRUE(model.EditFlag);
        EXPECT_TRUE(model.ChangeFlag);
        EXPECT_EQ(model.recordCount(), 101);
        ASSERT_FALSE(ui.messageBoxes().empty());
        const QString text = ui.messageBoxes().back().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("ファイルアクセスができません\r\n") + head) &&
                    text.endsWith(tail))
            << text.toStdString();
        EXPECT_EQ(ui.messageBoxes().back().style.icon, platform::MsgIcon::Stop);
        // Only the two original files remain, so a failed save leaves no temporary or lock file in
        // the folder.
        EXPECT_EQ(QDir(casePath("m")).entryList(QDir::Files), (QStringList{"master.dat", "master.fld"}));
    }
    QByteArray oldMaster;
};

TEST_F(FailingSave, AReadOnlyMasterOrWidthFileKeepsBoth)
{
    // Read-only permission on the master stops the first save; the master is then made writable
    // again so that the second save fails on the width file instead.
    ASSERT_TRUE(QFile::setPermissions(master, QFile::ReadOwner | QFile::ReadGroup));
    EXPECT_FALSE(model.saveFile(master));
    expectOldFilesAndOpenCopy("「" + master + "」は読み取り専用のため、上書きできません。");
    ASSERT_TRUE(QFile::setPermissions(master, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(casePath("m/master.fld"), QFile::ReadOwner));
    EXPECT_FALSE(model.saveFile(master));
    expectOldFilesAndOpenCopy("「" + casePath("m/master.fld") + "」は読み取り専用のため、上書きできません。");
    // Saved elsewhere, the edits are all there.
    ASSERT_TRUE(model.saveFile(casePath("elsewhere.dat")));
    // The first three keys show both the insert at row 1 and the key edit, which is now in row 3.
    EXPECT_EQ(keysOf(readFile(casePath("elsewhere.dat")), Length, 8).mid(0, 3),
              (QStringList{QString(), QStringLiteral("K0001"), QStringLiteral("CHANGED")}));
}

TEST_F(FailingSave, AFullDeviceKeepsTheOldFiles)
{
    {
        // The limit lets a file grow only 5 bytes past the old 100 records (2000 bytes), while the
        // new master needs 101 × 20 = 2020; the scope lifts the limit before the checks.
        const testsupport::FileSizeLimit limit(oldMaster.size() + 5);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(model.saveFile(master));
    }
    // The new master is what grew too large: named as the master the operator knows, not by its
    // hidden name.
    expectOldFilesAndOpenCopy("「" + master + "」はファイルの大きさの上限を超えるため、書き込めません。");
    // A 16 KiB file system holding 300 records (6000 bytes) plus 4 KiB of filler leaves too little
    // room for the new master; the rest of the test is skipped where it cannot be mounted.
    testsupport::SmallFileSystem small(16 * 1024);
    if (!small.mounted())
        GTEST_SKIP() << small.why().toStdString();
    ASSERT_TRUE(writeFile(small.filePath("master.dat"), numberedRecords(300)));
    ASSERT_TRUE(writeFile(small.filePath("master.fld"), "8,10\r\n"));
    ASSERT_TRUE(writeFile(small.filePath("filler"), QByteArray(4 * 1024, 'x')));
    ui.clear();
    EXPECT_FALSE(model.saveFile(small.filePath("master.dat")));
    ASSERT_EQ(ui.messageBoxCount(), 1);
    EXPECT_EQ(ui.messageBoxes()[0].text,
              QStringLiteral("ファイルアクセスができません\r\n") +
                  QStringLiteral("ディスクの空き容量が足りないため、フォルダー「") + small.path() +
                  QStringLiteral("」に書き込めません。"));
    // The files on the small device keep their old bytes, and the edits remain unsaved.
    EXPECT_EQ(readFile(small.filePath("master.dat")), numberedRecords(300));
    EXPECT_EQ(readFile(small.filePath("master.fld")), QByteArray("8,10\r\n"));
    EXPECT_TRUE(model.ChangeFlag);
}

// The reason under "ファイルアクセスができません" for what stops a save before it writes anything.
TEST_F(MasterEditModelTest, ASaveThatCannotBeginSaysWhy)
{
    ASSERT_TRUE(model.newFile(Widths));
    typeRow(1, QStringLiteral("K1"), QStringLiteral("R1"));
    ASSERT_TRUE(model.takeEntryRow());
    ASSERT_TRUE(QDir().mkpath(casePath("m")));
    // Four n's fewer than 256, plus .dat, make a 256-character name, one more than the 255-byte
    // name limit of common Linux file systems.
    const QString tooLong = casePath("m/" + QString(256 - 4, QLatin1Char('n')) + ".dat");
    const QString notThere = casePath("gone/master.dat");
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {tooLong, "「" + tooLong + "」は名前が長すぎます。"},
        // The lock file is the first thing a save makes, and its folder is what is missing.
        {notThere, "「" + casePath("gone") + "」が見つかりません。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ui.clear();
        EXPECT_FALSE(model.saveFile(c.path));
        ASSERT_EQ(ui.messageBoxCount(), 1);
        EXPECT_EQ(ui.messageBoxes()[0].text, QStringLiteral("ファイルアクセスができません\r\n") + c.reason);
        EXPECT_EQ(ui.messageBoxes()[0].caption, QStringLiteral("ファイルエラー"));
        EXPECT_TRUE(model.ChangeFlag);
    }
    // Neither refusal leaves anything in the folder, not even a hidden file.
    EXPECT_EQ(QDir(casePath("m")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// Root may write anywhere: the save runs as another user, in a child, into a folder of root's.
TEST_F(MasterEditModelTest, ASaveIntoAFolderTheOperatorMayNotWriteSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a child as another user";
    ASSERT_TRUE(model.newFile(Widths));
    typeRow(1, QStringLiteral("K1"), QStringLiteral("R1"));
    ASSERT_TRUE(model.takeEntryRow());
    const QString folder = casePath("root");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Readable for everyone, writable for root alone.
    for (const QString &at : {testsupport::caseFolder(), folder})
        ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0755), 0);
    int pipe[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe), 0);
    // The child changes user and tries the save; the parent learns the outcome only from the pipe
    // and the exit code.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // The working copy stays open across the change of user.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const bool saved = model.saveFile(folder + QStringLiteral("/master.dat"));
        const QByteArray text = ui.messageBoxes().empty() ? QByteArray() : ui.messageBoxes()[0].text.toUtf8();
        // Exit 0 means the save failed and the whole message went through the pipe; 1 means it
        // saved, 2 that the user change failed, 3 that the write was short.
        const bool sent = ::write(pipe[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(saved ? 1 : sent ? 0 : 3);
    }
    ::close(pipe[1]);
    QByteArray text;
    char buffer[4096];
    // The parent closed its write end, so the reads end when the child exits, and the whole
    // message is in hand before waitpid.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(QString::fromUtf8(text), QStringLiteral("ファイルアクセスができません\r\n「") + folder +
                                           QStringLiteral("」へのアクセスが許可されていません。"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(MasterEditModelTest, TheWorkingCopiesOfEditorsThatWereKilledGoWhenTheNextStarts)
{
    // An editor in a child, killed with its master open.
    testsupport::StoppedChild child([] {
        static testsupport::RecordingUiService local;
        static MasterEditModel killed(local);
        // The child's working copy path comes back to the parent through child.report().
        return killed.newFile(Widths) ? killed.TmpMst : QString();
    });
    ASSERT_TRUE(child.started());
    const QString killedCopy = child.report();
    // While it runs, its copy stays.
    {
        testsupport::RecordingUiService local;
        MasterEditModel other(local);
        // A second editor gets a copy of its own and leaves the running child's copy alone.
        EXPECT_NE(other.TmpMst, killedCopy);
        EXPECT_TRUE(QFileInfo::exists(killedCopy));
    }
    child.kill();
    ASSERT_TRUE(QFileInfo::exists(killedCopy));
    testsupport::RecordingUiService local;
    // Building an editor after the kill removes the dead editor's copy, while the fixture's own
    // model, still alive, keeps its copy.
    MasterEditModel next(local);
    EXPECT_FALSE(QFileInfo::exists(killedCopy));
    EXPECT_TRUE(QFileInfo::exists(next.TmpMst));
    EXPECT_TRUE(QFileInfo::exists(model.TmpMst)) << "the copy of a running editor stays";
}

TEST_F(MasterEditModelTest, ClosingEmptiesTheWorkingCopyAndTheEditorRemovesIt)
{
    QString working;
    {
        testsupport::RecordingUiService local;
        MasterEditModel other(local);
        working = other.TmpMst;
        // A working copy is made when the editor is constructed, in the user's temp folder, with a
        // name starting Mst.
        ASSERT_TRUE(working.startsWith(platform::userTempFolder() + QStringLiteral("/Mst")));
        master = casePath("m/master.dat");
        ASSERT_TRUE(writeFile(master, numberedRecords(10)));
        ASSERT_TRUE(writeFile(casePath("m/master.fld"), "8,10\r\n"));
        ASSERT_TRUE(other.openFile(master, {}));
        EXPECT_EQ(QFile(working).size(), 10 * Length);
        // closeFile cuts the copy to 0 bytes but keeps the file; the copy goes only when the
        // editor is destroyed at the end of this block.
        other.closeFile();
        EXPECT_FALSE(other.EditFlag);
        EXPECT_EQ(QFile(working).size(), 0);
        other.NextBtnClick(); // works on nothing
        other.InsBtnClick();
        EXPECT_EQ(local.messageBoxCount(), 0);
    }
    EXPECT_FALSE(QFile::exists(working));
}

} // namespace
