/*
 * Drives the master-file editor form through its buttons, mouse clicks and key events, then checks
 * the grid it shows and the files it writes. Each test starts from a master of 30 records of 20
 * bytes each, plus its width file. A recording UI answers the file prompts, questions and field
 * dialogs that were queued before the action that raises them. Tests that read the grid call
 * open() first. The grid shows 20 records per page, followed by one entry row. Rows given to
 * shown() and clickCell() and read from form.currentRow() count from 1, while the grid's own rows
 * count from 0.
 */
#include "masters/ui/MasterEdit.h"

#include "common/RegistryKeys.h"
#include "manager/ui/Main.h"
#include "platform/Registry.h"
#include "tests/manager/ui/ManagerTestSupport.h"
#include "tests/support/RecordingUiService.h"

#include "common/ui/NEdit.h"
#include "masters/ui/MasterFld.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using managertest::casePath;
using managertest::readFile;
using managertest::writeFile;
using platform::MsgResult;

namespace {

// Types text key by key, as a keyboard or an input method delivers characters (QTest's own key
// clicks know ASCII only).
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes out as a press and release that carry its text, so the form's width and
    // character checks see every character as it is typed.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class MasterFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        master = casePath("m/items.dat");
        // Key 8 bytes, reference 10 bytes (the kanji are converted below).
        QByteArray file;
        // A line is an 8-byte key such as "K0001   ", a 10-byte reference such as "NAME0001  " and
        // CR LF, so record n starts at byte (n-1)*20.
        for (int i = 1; i <= 30; ++i)
            file += "K" + QByteArray::number(i).rightJustified(4, '0') + "   " + "NAME" +
                    QByteArray::number(i).rightJustified(4, '0') + "  \r\n";
        ASSERT_TRUE(writeFile(master, file));
        // The width file gives the key width, then one width per reference column; its upper-case
        // extension is what the first test opens with.
        ASSERT_TRUE(writeFile(casePath("m/items.FLD"), "8,10\r\n"));
        // The form is shown first so that visibility checks mean something and visualItemRect
        // gives real positions for clicks.
        form.show();
        QApplication::processEvents();
    }
    void open()
    {
        ui.queueFileName(master);
        form.OpenBtn->click();
        // EditFlag is set only by a successful open; when it is not set, the first message box
        // explains why.
        ASSERT_TRUE(form.Model().EditFlag)
            << (ui.messageBoxes().empty() ? "" : ui.messageBoxes()[0].text.toStdString());
        QApplication::processEvents();
    }
    QLineEdit *editor() const
    {
        // Returns null when the current cell has no open editor.
        return qobject_cast<QLineEdit *>(form.MasterGrid->indexWidget(form.MasterGrid->currentIndex()));
    }
    QString shown(int row, int column) const { return form.MasterGrid->item(row - 1, column)->text(); }
    void clickCell(int row, int column)
    {
        const QRect cell = form.MasterGrid->visualItemRect(form.MasterGrid->item(row - 1, column));
        QTest::mouseClick(form.MasterGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    }

    // Declared before form, so it is built before the form and destroyed after it; the form's
    // prompts and messages go through it.
    testsupport::RecordingUi ui;
    TMasterForm form{QStringLiteral("COM1"), 115200};
    QString master;
};

TEST_F(MasterFormTest, OpensAMasterWithAnUpperCaseWidthFileAndShowsItsFirstPage)
{
    EXPECT_FALSE(form.MasterGrid->isVisible());
    EXPECT_FALSE(form.SaveBtn->isEnabled());
    EXPECT_TRUE(form.OpenBtn->isEnabled());
    EXPECT_TRUE(form.ImportBtn->isEnabled());
    open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("マスターファイル（items.dat）編集"));
    EXPECT_TRUE(form.MasterGrid->isVisible());
    EXPECT_EQ(form.MasterGrid->columnCount(), 3);
    EXPECT_EQ(form.MasterGrid->horizontalHeaderItem(0)->text(), QStringLiteral("No"));
    EXPECT_EQ(form.MasterGrid->horizontalHeaderItem(1)->text(), QStringLiteral("検索キー(8桁)"));
    EXPECT_EQ(form.MasterGrid->horizontalHeaderItem(2)->text(), QStringLiteral("参照データ１(10桁)"));
    EXPECT_EQ(shown(1, 0), QStringLiteral("1"));
    EXPECT_EQ(shown(20, 1), QStringLiteral("K0020"));
    EXPECT_EQ(shown(20, 2), QStringLiteral("NAME0020"));
    EXPECT_FALSE(form.NewBtn->isEnabled());
    EXPECT_TRUE(form.SaveBtn->isEnabled());
    ASSERT_NE(editor(), nullptr);
    // Remembered in the settings store.
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(ManagerSettingsKey));
    EXPECT_EQ(registry.ReadString(QStringLiteral("MasterFile")), master);
    // The folder is stored with a trailing slash.
    EXPECT_EQ(registry.ReadString(QStringLiteral("MasterFolder")), casePath("m") + QLatin1Char('/'));
}

TEST_F(MasterFormTest, PagingButtonsMoveThePage)
{
    open();
    form.NextPageBtn->click();
    // Only records 21 to 30 remain, so grid row 11 is the entry row numbered 31 and row 12 is
    // blank.
    EXPECT_EQ(shown(1, 0), QStringLiteral("21"));
    EXPECT_EQ(shown(10, 1), QStringLiteral("K0030"));
    EXPECT_EQ(shown(11, 0), QStringLiteral("31")); // the entry row
    EXPECT_EQ(shown(12, 0), QString());
    form.BackBtn->click();
    // BackBtn steps back one record, from 21 to 20.
    EXPECT_EQ(shown(1, 0), QStringLiteral("20"));
    form.NextBtn->click();
    form.NextBtn->click();
    // Two NextBtn clicks step from record 20 to record 22.
    EXPECT_EQ(shown(1, 1), QStringLiteral("K0022"));
    form.BackPaeBtn->click();
    // BackPaeBtn goes back 20 records, from 22 to 2; the second click stops at record 1 instead of
    // going below it.
    EXPECT_EQ(shown(1, 1), QStringLiteral("K0002"));
    form.BackPaeBtn->click();
    EXPECT_EQ(shown(1, 1), QStringLiteral("K0001"));
}

TEST_F(MasterFormTest, TypingIsCutToTheWidthAndEnterInTheLastColumnWritesTheRow)
{
    open();
    form.NextPageBtn->click();
    clickCell(11, 1); // the entry row
    EXPECT_EQ(form.currentRow(), 11);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), QStringLiteral("NEWKEY123"));
    // The key width of 8 cuts "NEWKEY123" down to "NEWKEY12".
    EXPECT_EQ(editor()->text(), QStringLiteral("NEWKEY12"));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(form.currentColumn(), 2);
    ASSERT_NE(editor(), nullptr);
    typeText(editor(), QStringLiteral("商品名称テスト"));
    // The reference holds 10 bytes, and these characters take two bytes each in Shift JIS, so only
    // the first five fit.
    EXPECT_EQ(editor()->text(), QStringLiteral("商品名称テ"));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(form.Model().recordCount(), 31);
    // Enter in the last column appends record 31 and moves to the new entry row 12, column 1.
    EXPECT_EQ(form.currentRow(), 12);
    EXPECT_EQ(form.currentColumn(), 1);
    EXPECT_EQ(shown(11, 1), QStringLiteral("NEWKEY12"));
    EXPECT_EQ(shown(11, 2), QStringLiteral("商品名称テ"));
    EXPECT_EQ(shown(12, 0), QStringLiteral("32"));
    EXPECT_TRUE(form.Model().ChangeFlag);
}

TEST_F(MasterFormTest, ACellRefusesACharacterAMasterCannotHold)
{
    open();
    clickCell(2, 2);
    ASSERT_NE(editor(), nullptr);
    // The cursor goes to the end so that the X is appended after the shown value.
    editor()->setCursorPosition(int(editor()->text().size()));
    typeText(editor(), QStringLiteral("X"));
    // The emoji arrives as one key press carrying its surrogate pair.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf16(u"\U0001F600"));
    QApplication::sendEvent(editor(), &press);
    // "NAME0002X" is 9 bytes, one under the width, so the emoji is refused for its encoding rather
    // than its length, and exactly one message is shown.
    EXPECT_EQ(editor()->text(), QStringLiteral("NAME0002X"));
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text,
              QString::fromUtf16(u"「\U0001F600」(U+1F600)はシフトJISで表せない文字のため入力できません。"));
}

TEST_F(MasterFormTest, AClickBelowTheEntryRowGoesBackToIt)
{
    open();
    form.NextPageBtn->click();
    clickCell(18, 2);
    // A click below the entry row lands on it: form row 11, which is grid row 10.
    EXPECT_EQ(form.currentRow(), 11);
    EXPECT_EQ(form.MasterGrid->currentRow(), 10);
    clickCell(3, 0); // the number column
    EXPECT_EQ(form.currentRow(), 3);
    // A click in the number column moves the cursor to column 1, the key.
    EXPECT_EQ(form.MasterGrid->currentColumn(), 1);
    // The cursor keys stop at the entry row too.
    clickCell(11, 1);
    QTest::keyClick(form.MasterGrid, Qt::Key_Down);
    EXPECT_EQ(form.currentRow(), 11);
    EXPECT_EQ(form.MasterGrid->currentRow(), 10);
}

TEST_F(MasterFormTest, TheCloseQueryKeepsAChangedMasterOpenOnNo)
{
    open();
    clickCell(2, 2);
    QTest::keyClicks(editor(), QStringLiteral("X"));
    ASSERT_TRUE(form.Model().ChangeFlag);
    ui.queueAnswer(MsgResult::No);
    form.EndBtn->click();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(ui.messageBoxCount(), 1);
    EXPECT_EQ(ui.messageBoxes()[0].text,
              QStringLiteral("データが変更されています。\r\n編集中のデータを破棄してもいいですか？"));
    EXPECT_EQ(ui.messageBoxes()[0].caption, QStringLiteral("マスターファイル編集"));
    ui.queueAnswer(MsgResult::Yes);
    form.EndBtn->click();
    EXPECT_FALSE(form.isVisible());
    // Record 2 starts at byte 20, so its reference field covers bytes 28 to 37 and still holds the
    // original value.
    EXPECT_EQ(readFile(master).mid(20 + 8, 10), QByteArray("NAME0002  ")); // nothing saved
}

TEST_F(MasterFormTest, CloseAsksAndNewStartsWithTheFieldDialog)
{
    open();
    // Nothing was changed, so the form closes without asking.
    form.CloseBtn->click(); // unchanged: no question
    EXPECT_EQ(ui.messageBoxCount(), 0);
    EXPECT_FALSE(form.MasterGrid->isVisible());
    EXPECT_TRUE(form.NewBtn->isEnabled());
    ui.queueForm([](QDialog &dialog) {
        // The queued handler receives the field dialog that NewBtn shows, and sets a key of width
        // 6 and one reference of width 12.
        auto &fields = static_cast<TMasterFldForm &>(dialog);
        fields.KeyFldNE->setText(QStringLiteral("6"));
        fields.FldNE[0]->setText(QStringLiteral("12"));
        fields.EndBtn->click();
    });
    form.NewBtn->click();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("マスターファイル新規作成"));
    EXPECT_EQ(form.Model().MstFld, (std::vector<int>{6, 12}));
    EXPECT_EQ(form.MasterGrid->horizontalHeaderItem(2)->text(), QStringLiteral("参照データ１(12桁)"));
    EXPECT_EQ(shown(1, 0), QStringLiteral("1"));
    // A cancelled field dialog leaves nothing open.
    ui.queueForm([](QDialog &dialog) { static_cast<TMasterFldForm &>(dialog).CancelBtn->click(); });
    form.CloseBtn->click();
    form.NewBtn->click();
    EXPECT_FALSE(form.Model().EditFlag);
    EXPECT_FALSE(form.MasterGrid->isVisible());
}

TEST_F(MasterFormTest, SaveTakesTheEntryRowAndWritesBothFiles)
{
    open();
    form.NextPageBtn->click();
    clickCell(11, 1);
    QTest::keyClicks(editor(), QStringLiteral("K0031"));
    // The reference cell is set directly; typing into it would go through the same width check
    // shown above.
    form.MasterGridSetEditText(11, 2, QStringLiteral("最後"));
    const QString saved = casePath("out/items2.dat");
    ASSERT_TRUE(QDir().mkpath(casePath("out")));
    ui.queueFileName(saved);
    form.SaveBtn->click();
    EXPECT_EQ(ui.messageBoxCount(), 0);
    // The saved file holds 31 records of 20 bytes, and its first 30 are the untouched original.
    EXPECT_EQ(readFile(saved).size(), 31 * 20);
    EXPECT_EQ(readFile(saved).left(30 * 20), readFile(master));
    // The width file is written next to the saved master under a lower-case .fld extension.
    EXPECT_EQ(readFile(casePath("out/items2.fld")), QByteArray("8,10\r\n"));
    EXPECT_FALSE(form.Model().ChangeFlag);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("マスターファイル（items2.dat）編集"));
    EXPECT_EQ(form.MasterFile, saved);
}

TEST(MasterMenu, TheMainMenuOpensTheEditor)
{
    testsupport::RecordingUi ui;
    TMainForm menu;
    // The global points at this local menu and is reset to null before the menu is destroyed at
    // the end of the test.
    MainForm = &menu;
    auto *button = menu.findChild<QPushButton *>(QStringLiteral("MasterBtn"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    bool opened = false;
    ui.queueForm([&](QDialog &dialog) {
        opened = dialog.objectName() == QLatin1String("MasterForm");
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("マスターファイル編集"));
        // The menu stays disabled while the editor is open, and is enabled again once the editor
        // closes.
        EXPECT_FALSE(menu.isEnabled());
        static_cast<TMasterForm &>(dialog).EndBtn->click();
    });
    button->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(menu.isEnabled());
    MainForm = nullptr;
}

} // namespace
