// The job page's field editing and the barcode reading settings dialog, driven through their
// controls under the offscreen platform.

#include "jobs/ui/SetBarCode.h"
#include "jobs/ui/SetGyoumu.h"

#include "common/ui/ListCombo.h"
#include "common/ui/NEdit.h"
#include "jobs/LetterCodes.h"
#include "tests/support/RecordingUiService.h"
#include "tests/support/TestIsolation.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using platform::MsgResult;

namespace {

// Types text key by key; characters beyond ASCII arrive as committed input-method text.
void typeText(QWidget *edit, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, char(c.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

// A shown job editor with a new set already open on the job page, which is row 1 of the selector.
// The fields of the first job and of its first data item are therefore live. RecordingUi counts
// beeps, records message boxes and hands out queued answers and dialog handlers.
class JobEditTest : public testing::Test {
protected:
    void SetUp() override
    {
        form->show();
        // The window is made active so that setFocus and hasFocus work under the offscreen
        // platform. The focus-leave checks in the tests rely on this.
        QApplication::setActiveWindow(form.get());
        form->NewTBtn->click();
        form->DspList->setCurrentRow(1);
        // setCurrentRow alone does not switch the page, because the form acts on the itemClicked
        // signal. The signal is emitted here as a click would emit it.
        emit form->DspList->itemClicked(form->DspList->currentItem());
    }

    // The job shown on the page, which is the set's job at index TmpGyNo. It is returned by
    // reference, so a test sees what the editor wrote.
    TGyData &job() { return form->Set().GyData[form->Set().TmpGyNo]; }
    TKoData &dataItem(int i) { return job().DaKoDa[i]; }
    // Chooses an entry of a combo box as the operator does.
    static void choose(QComboBox *box, int index)
    {
        // QComboBox emits activated only on user interaction, not from setCurrentIndex, so it is
        // emitted here to run the form's handlers.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Select all, erase, then type: every keystroke passes the edit's own checks, which setText
    // would bypass.
    static void retype(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        typeText(edit, text);
    }
    // Returns an empty string when no box was shown, so a missing box fails the comparison instead
    // of reading past the end.
    std::string lastBox() const
    {
        const auto boxes = ui.messageBoxes();
        return boxes.empty() ? std::string() : boxes.back().text.toStdString();
    }

    testsupport::RecordingUi ui;
    // Declared after ui, so the recording service is built before the form and destroyed after it.
    std::unique_ptr<TSetGyForm> form =
        std::make_unique<TSetGyForm>(QStringLiteral("/nonexistent/"), QStringLiteral("COM1"), 115200);
};

TEST_F(JobEditTest, TheJobNameKeepsToFifteenBytes)
{
    // 14 ASCII letters take 14 bytes, one short of the 15-byte limit.
    form->GNameSE->setFocus();
    form->GNameSE->selectAll();
    QTest::keyClick(form->GNameSE, Qt::Key_Backspace);
    typeText(form->GNameSE, QStringLiteral("ABCDEFGHIJKLMN"));
    EXPECT_EQ(ui.beepCount(), 0);
    // Cleared so the check below can show that a refused character leaves the change flag alone.
    form->ChangeFlag = false;
    // A double-byte character at 14 bytes would make 16.
    typeText(form->GNameSE, QStringLiteral("入"));
    // The refusal beeps once and keeps the text and the caret at 14 as they were.
    EXPECT_EQ(ui.beepCount(), 1);
    EXPECT_EQ(form->GNameSE->text().toStdString(), "ABCDEFGHIJKLMN");
    EXPECT_EQ(form->GNameSE->cursorPosition(), 14);
    EXPECT_FALSE(form->ChangeFlag);
    form->GNameSE->end(false);
    // A half-width katakana is one byte in Shift JIS, so 14 + 1 = 15 bytes fits exactly.
    typeText(form->GNameSE, QStringLiteral("ｶ"));
    EXPECT_EQ(job().GyName.toStdString(), "ABCDEFGHIJKLMNｶ");
    // The accepted name reaches the job record, the job menu's first entry and the page title,
    // which appends ">入力" to it.
    EXPECT_EQ(form->GMenuList->item(0)->text().toStdString(), "ABCDEFGHIJKLMNｶ");
    EXPECT_EQ(form->TitleLabel->text().toStdString(), "ABCDEFGHIJKLMNｶ>入力");
    EXPECT_TRUE(form->ChangeFlag);
}

TEST_F(JobEditTest, TheJobNameRefusesACharacterAJobFileCannotHold)
{
    retype(form->GNameSE, QStringLiteral("NYUKA"));
    form->ChangeFlag = false;
    // U+D55C is a Hangul syllable with no Shift JIS code. It is refused with a message box that
    // names the character and its code point, not with a beep.
    typeText(form->GNameSE, QString::fromUtf16(u"\uD55C"));
    EXPECT_EQ(form->GNameSE->text(), QStringLiteral("NYUKA"));
    EXPECT_FALSE(form->ChangeFlag);
    EXPECT_EQ(lastBox(), "「한」(U+D55C)はシフトJISで表せない文字のため入力できません。");
}

TEST_F(JobEditTest, ARefusedWordLeavesTheCaretWhereItBegan)
{
    // Each case reaches its edit through a pointer to member. The stored text is 4 bytes short of
    // overflowing: job name 12 + 4 = 16 > 15, item name 17 + 4 = 21 > 20.
    const struct {
        const char *what;
        QLineEdit *TSetGyForm::*edit;
        const char *stored; // a word of four bytes more does not fit
    } cases[] = {
        {"job name", &TSetGyForm::GNameSE, "ABCDEFGHIJKL"},
        {"item name", &TSetGyForm::KNameSE, "ABCDEFGHIJKLMNOPQ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The ->* operator applies the case's member pointer to the form.
        QLineEdit *edit = form.get()->*c.edit;
        const QString stored = QString::fromUtf8(c.stored);
        retype(edit, stored);
        ASSERT_EQ(edit->text(), stored);
        const int beeps = ui.beepCount();
        // The caret is placed mid-text at 4 to show that it is restored, not moved to the end.
        edit->setCursorPosition(4);
        // What an input method sends: the composition at the caret, then the word at once.
        QInputMethodEvent composing(QStringLiteral("かくにん"), {});
        QApplication::sendEvent(edit, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("確認"));
        QApplication::sendEvent(edit, &commit);
        // The committed two-character word (4 bytes) is refused whole, not cut to what fits, and
        // the preedit leaves nothing behind.
        EXPECT_EQ(edit->text(), stored);
        EXPECT_EQ(edit->cursorPosition(), 4);
        EXPECT_EQ(ui.beepCount(), beeps + 1);
        // The next character goes where the word would have.
        typeText(edit, QStringLiteral("ｶ"));
        // One byte fits in both cases: 12 + 1 = 13 and 17 + 1 = 18.
        EXPECT_EQ(edit->text(), stored.left(4) + QStringLiteral("ｶ") + stored.mid(4));
        EXPECT_EQ(edit->cursorPosition(), 5);
    }
    // Only the job name case writes GyName. The item name case writes the data item.
    EXPECT_EQ(job().GyName.toStdString(), "ABCDｶEFGHIJKL");
}

TEST_F(JobEditTest, FileNamesAreTypedInEightThreeAndRefusedByExtension)
{
    retype(form->FNameSE, QStringLiteral("abc.ex"));
    // Typed letters are upper-cased, and six characters are accepted without a beep.
    EXPECT_EQ(form->FNameSE->text().toStdString(), "ABC.EX");
    EXPECT_EQ(ui.beepCount(), 0);
    // Typing E would make ABC.EXE. That extension is refused, so the text and the record keep
    // ABC.EX and the caret stays at 6.
    QTest::keyClick(form->FNameSE, Qt::Key_E);
    EXPECT_EQ(form->FNameSE->text().toStdString(), "ABC.EX");
    EXPECT_EQ(job().FName.toStdString(), "ABC.EX");
    EXPECT_EQ(form->FNameSE->cursorPosition(), 6);
    EXPECT_EQ(ui.beepCount(), 1);
    QTest::keyClick(form->FNameSE, Qt::Key_Backspace);
    QTest::keyClick(form->FNameSE, Qt::Key_Backspace);
    // The two backspaces leave "ABC.", and typing dat gives the accepted ABC.DAT.
    typeText(form->FNameSE, QStringLiteral("dat"));
    EXPECT_EQ(job().FName.toStdString(), "ABC.DAT");
    QTest::keyClick(form->FNameSE, Qt::Key_X); // a fourth extension character
    EXPECT_EQ(job().FName.toStdString(), "ABC.DAT");
    EXPECT_EQ(ui.beepCount(), 2);

    // A paste runs through the same rules.
    form->FNameSE->selectAll();
    // Pasting over the selection tries to replace the whole name. It is refused as a whole, so the
    // record keeps ABC.DAT and a third beep sounds.
    QApplication::clipboard()->setText(QStringLiteral("1bad.dat"));
    form->FNameSE->paste();
    EXPECT_EQ(job().FName.toStdString(), "ABC.DAT");
    EXPECT_EQ(ui.beepCount(), 3);
}

TEST_F(JobEditTest, ItemFieldsWriteTheItemAndTheirConsequences)
{
    TKoData &item = dataItem(0);
    // The item name is limited to 20 bytes and names the list's row.
    retype(form->KNameSE, QStringLiteral("商品コード１２３４５６"));
    EXPECT_EQ(item.KName.toStdString(), "商品コード１２３４５");
    EXPECT_EQ(form->DataList->item(0)->text(), item.KName);
    EXPECT_EQ(ui.beepCount(), 1);

    // A barcode item changed to a number type leaves barcode input.
    choose(form->KDInpCB, 2);
    EXPECT_EQ(item.KDInpMode, 2);
    EXPECT_TRUE(form->SetBarCode->isVisible());
    // Changing to type a while in barcode input shows a box, sets the input mode back to 0 and
    // hides the barcode button.
    choose(form->KDTypeCB, DataTypeIndex(u'a'));
    EXPECT_EQ(lastBox(), "バーコード入力できないデータ形式です。\r\n入力方法を変更します。");
    EXPECT_EQ(item.KDInpMode, 0);
    EXPECT_EQ(form->KDInpCB->currentIndex(), 0);
    EXPECT_FALSE(form->SetBarCode->isVisible());
    // Barcode input is refused outright while the type is a, and the box returns to index 0.
    choose(form->KDInpCB, 2);
    EXPECT_EQ(lastBox(), "バーコード入力に設定できません");
    EXPECT_EQ(item.KDInpMode, 0);
    EXPECT_EQ(form->KDInpCB->currentIndex(), 0);

    // An amount of length 8 cannot be shown double width.
    choose(form->KDTypeCB, DataTypeIndex(u'c'));
    // A precondition: the item starts at size 0, normal width.
    ASSERT_EQ(item.KDSize, 0);
    form->KDLenNE->setFocus();
    retype(form->KDLenNE, QStringLiteral("8"));
    EXPECT_EQ(item.KDLen, 8);
    form->ChangeFlag = false;
    // Index 1 of the size box is double width. With a length of 8 it is refused under its own
    // caption, the box goes back to 0 and ChangeFlag stays false.
    choose(form->KDSizeCB, 1);
    EXPECT_EQ(lastBox(), "データ保存桁数を７以下にしてください");
    EXPECT_EQ(ui.messageBoxes().back().caption.toStdString(), "横倍表示設定エラー");
    EXPECT_EQ(item.KDSize, 0);
    EXPECT_EQ(form->KDSizeCB->currentIndex(), 0);
    EXPECT_FALSE(form->ChangeFlag);
    retype(form->KDLenNE, QStringLiteral("7"));
    choose(form->KDSizeCB, 1);
    EXPECT_EQ(item.KDSize, 1);
    // While double width is set, the length may not exceed 7. The typed 9 is refused, and both the
    // edit and the record stay at 7.
    retype(form->KDLenNE, QStringLiteral("9"));
    EXPECT_EQ(form->KDLenNE->text().toStdString(), "7");
    EXPECT_EQ(item.KDLen, 7);
}

TEST_F(JobEditTest, LimitsOfASignedReal)
{
    choose(form->KDTypeCB, DataTypeIndex(u'b'));
    TKoData &item = dataItem(0);
    retype(form->KDMaxNE, QStringLiteral("5"));
    // A stored limit carries an explicit sign, so typing 5 stores "+5".
    EXPECT_EQ(item.KDMax.toStdString(), "+5");
    // The minus key toggles the sign.
    form->KDMaxNE->setFocus();
    QTest::keyClick(form->KDMaxNE, Qt::Key_Minus);
    ASSERT_EQ(item.KDMax.toStdString(), "-5");
    retype(form->KDMinNE, QStringLiteral("-7"));
    EXPECT_EQ(item.KDMin.toStdString(), "-7");
    EXPECT_TRUE(ui.messageBoxes().empty());
    // -3 is above -5: refused, the edit shows the stored minimum again.
    retype(form->KDMinNE, QStringLiteral("-3"));
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_NE(item.KDMin.toStdString(), "-3");
    // After the refusal the edit shows the record's minimum again, not the typed -3.
    EXPECT_EQ(form->KDMinNE->text(), item.KDMin);
    EXPECT_EQ(lastBox(), "入力最小値を入力最大値以下にしてください。");
    EXPECT_EQ(ui.messageBoxes().back().caption.toStdString(), "入力最小値エラー");
}

TEST_F(JobEditTest, ADateDefaultIsCheckedOnLeavingItsEdit)
{
    choose(form->KDTypeCB, DataTypeIndex(u'W'));
    // Index 1 of the default box shows the text default edit, here under the date type W.
    choose(form->DefaultCB, 1);
    ASSERT_TRUE(form->DefaultDatSE->isVisible());
    form->DefaultDatSE->setFocus();
    // The x is refused with one beep, and the record holds what was typed before it, 2024/1/1.
    typeText(form->DefaultDatSE, QStringLiteral("2024/1/1x"));
    EXPECT_EQ(dataItem(0).KDefDat.toStdString(), "2024/1/1");
    EXPECT_EQ(ui.beepCount(), 1);
    // Moving focus away runs the date check. 2024/1/1 is refused with a box, and focus is put back
    // on the edit.
    form->KDNextCB->setFocus();
    EXPECT_EQ(lastBox(), "デフォルト値を再入力してください。");
    EXPECT_EQ(ui.messageBoxes().back().caption.toStdString(), "デフォルト値入力エラー");
    EXPECT_TRUE(form->DefaultDatSE->hasFocus());
    retype(form->DefaultDatSE, QStringLiteral("2024/01/01"));
    const size_t boxes = ui.messageBoxes().size();
    form->KDNextCB->setFocus();
    // The zero-padded 2024/01/01 passes, so leaving the edit adds no box.
    EXPECT_EQ(ui.messageBoxes().size(), boxes);
    EXPECT_EQ(dataItem(0).KDefDat.toStdString(), "2024/01/01");
}

TEST_F(JobEditTest, ATypeChangeToANumberDropsADefaultThatIsNoNumber)
{
    choose(form->DefaultCB, 1);
    retype(form->DefaultDatSE, QStringLiteral("ABC"));
    ASSERT_EQ(dataItem(0).KDefDat.toStdString(), "ABC");
    // ABC is not a number, so changing to type a clears it from the record and leaves the number
    // default edit empty.
    choose(form->KDTypeCB, DataTypeIndex(u'a'));
    EXPECT_EQ(dataItem(0).KDefDat.toStdString(), "");
    EXPECT_EQ(form->DefaultDatNE->text().toStdString(), "");
}

TEST_F(JobEditTest, MasterUseAsksBeforeItsReferenceIsDropped)
{
    TSetData &set = form->Set();
    // One master in the set, used once, so the drop below can be seen taking the use count from 1
    // to 0.
    set.MstNum = 1;
    set.MstDat[0].UseCount = 1;
    form->UseMasterChk->click();
    EXPECT_TRUE(dataItem(0).KMstFlag);
    EXPECT_TRUE(form->SetMasterBtn->isEnabled());
    // A master reference is set directly, so that unchecking has something to drop.
    dataItem(0).KMFNo = 1;
    // With the answer No, the box stays checked and the reference stays 1.
    ui.queueAnswer(MsgResult::No);
    form->UseMasterChk->click();
    EXPECT_EQ(lastBox(), "設定したデータを破棄してもいいですか？");
    EXPECT_TRUE(form->UseMasterChk->isChecked());
    EXPECT_EQ(dataItem(0).KMFNo, 1);
    // With the answer Yes, the flag and the reference are cleared, the master's use count falls to
    // 0 and the master button is disabled.
    ui.queueAnswer(MsgResult::Yes);
    form->UseMasterChk->click();
    EXPECT_FALSE(dataItem(0).KMstFlag);
    EXPECT_EQ(dataItem(0).KMFNo, 0);
    EXPECT_EQ(set.MstDat[0].UseCount, 0);
    EXPECT_FALSE(form->SetMasterBtn->isEnabled());
}

TEST_F(JobEditTest, AModeBJobShowsItsTotalOnlyWithASaveFile)
{
    choose(form->GModeCB, GyModeIndex(u'B'));
    // Mode B gives the job two data items.
    EXPECT_EQ(job().DaCount, 2);
    EXPECT_EQ(form->DataList->count(), 2);
    EXPECT_FALSE(form->DspTotalChk->isVisible());
    retype(form->FNameSE, QStringLiteral("a.dat"));
    // The total check box appears once the job has a save file name, and it hides again when the
    // name is erased.
    EXPECT_TRUE(form->DspTotalChk->isVisible());
    form->DspTotalChk->click();
    EXPECT_TRUE(job().DspTotal);
    // Only erasing happens here, since nothing is typed after the backspace.
    retype(form->FNameSE, QString());
    EXPECT_FALSE(form->DspTotalChk->isVisible());
    EXPECT_FALSE(form->DaNewBtn->isEnabled()); // mode B keeps its two data items
}

// The dialog as the operator fills it: ITF with its check digit read and removed, a data check
// against a number, a distribution into the next item.
TEST_F(JobEditTest, TheBarcodeDialogWritesTheItemOnConfirmOnly)
{
    TGyData &j = job();
    // A second data item named ロット, which is the target of the distribution chosen below.
    InitKoData(j.DaKoDa[1], QStringLiteral("ロット"), u'A');
    j.DaCount = 2;
    // Item 0 is put into barcode input so that the barcode button is shown.
    choose(form->KDInpCB, 2);
    form->ChangeFlag = false;
    // A copy of the item, used to compare what the cancel keeps and what the confirm writes.
    const TKoData before = j.DaKoDa[0];

    // Cancelled after a change: asked, and the item stays.
    ui.queueForm([&](QDialog &dialog) {
        auto &bar = static_cast<TSetBarCodeForm &>(dialog);
        EXPECT_EQ(bar.windowTitle().toStdString(), "バーゴード読取設定");
        // End stays disabled until something in the dialog changes.
        EXPECT_FALSE(bar.EndBtn->isEnabled());
        bar.SymbologyChk[jobs::SymQr]->click();
        EXPECT_TRUE(bar.EndBtn->isEnabled());
        // The answer is queued before Cancel, for the discard question that Cancel asks.
        ui.queueAnswer(MsgResult::Yes);
        bar.CancelBtn->click();
    });
    form->SetBarCode->click();
    EXPECT_EQ(lastBox(), "変更したデータを破棄してもいいですか？");
    EXPECT_EQ(j.DaKoDa[0].KBar, before.KBar);
    EXPECT_FALSE(form->ChangeFlag);

    ui.queueForm([&](QDialog &dialog) {
        auto &bar = static_cast<TSetBarCodeForm &>(dialog);
        QApplication::setActiveWindow(&bar);
        bar.SymbologyChk[jobs::SymItf]->click();
        // Choosing ITF enables its check digit group. Deleting the check digit is offered only
        // once reading the check digit is on.
        EXPECT_TRUE(bar.CheckDigitGroup[0]->isEnabled());
        EXPECT_FALSE(bar.DelCDChk->isEnabled());
        bar.CheckDigitRead[0]->click();
        EXPECT_TRUE(bar.DelCDChk->isEnabled());
        bar.DelCDChk->click();
        retype(bar.BarMaxNE, QStringLiteral("5"));
        // A maximum of 5 under a minimum of 10 makes End refuse with a box and put focus on the
        // maximum.
        retype(bar.BarMinNE, QStringLiteral("10"));
        bar.EndBtn->click();
        EXPECT_EQ(lastBox(), "読取最大/最小桁数を再入力してください。");
        EXPECT_TRUE(bar.BarMaxNE->hasFocus());
        retype(bar.BarMaxNE, QStringLiteral("20"));
        bar.BarDatChk->click();
        // Comparison type 1 is stored as KBCmpID '1'. While its compare data is empty, End is
        // refused.
        choose(bar.ChkDatTypeCB, 1);
        bar.EndBtn->click();
        EXPECT_EQ(lastBox(), "バーコードデータチェックの比較指定データを入力してください。");
        // "-0012.5": after -0 the characters 0, 1 and 2 are each refused, which makes 3 beeps, and
        // then .5 is accepted.
        retype(bar.ChkDataSE, QStringLiteral("-0012.5"));
        // Behind "-0" only the point may follow.
        EXPECT_EQ(bar.ChkDataSE->text().toStdString(), "-0.5");
        EXPECT_EQ(ui.beepCount(), 3);
        bar.BFWDatChk->click();
        // Index 1 of the count box gives two distribution entries. The first entry's destination
        // is fixed at item 0, and the second entry is sent to item 1 (ロット), from position 5 with
        // length 6.
        choose(bar.FWKNumCB, 1);
        EXPECT_FALSE(bar.FWDstCB[0]->isEnabled());
        choose(bar.FWDstCB[1], 1);
        retype(bar.FWTopNE[1], QStringLiteral("5"));
        retype(bar.FWLengthNE[1], QStringLiteral("6"));
        bar.EndBtn->click();
        EXPECT_FALSE(bar.isVisible());
    });
    form->SetBarCode->click();
    const TKoData &item = j.DaKoDa[0];
    // ITF is stored as the letter i.
    EXPECT_EQ(item.KBar.toStdString(), "i");
    EXPECT_TRUE(item.KBItfDelCD);
    EXPECT_EQ(item.KBMax, 20);
    EXPECT_EQ(item.KBMin, 10);
    EXPECT_TRUE(item.KBDatChk);
    EXPECT_EQ(item.KBCmpID, QChar(u'1'));
    EXPECT_EQ(item.KBChkStr.toStdString(), "-0.5");
    EXPECT_TRUE(item.FWDatChk);
    EXPECT_EQ(item.FWCount, 2);
    EXPECT_EQ(item.FWDstKo[0], 0);
    EXPECT_EQ(item.FWDstKo[1], 1);
    EXPECT_EQ(item.FWTop[1], 5);
    EXPECT_EQ(item.FWLength[1], 6);
    EXPECT_EQ(item.KName, before.KName); // nothing else of the item
    EXPECT_EQ(item.KDLen, before.KDLen);
    // Confirming marks the set changed, while the earlier cancel did not.
    EXPECT_TRUE(form->ChangeFlag);

    // Opened again it shows what it stored.
    ui.queueForm([&](QDialog &dialog) {
        auto &bar = static_cast<TSetBarCodeForm &>(dialog);
        EXPECT_TRUE(bar.SymbologyChk[jobs::SymItf]->isChecked());
        EXPECT_TRUE(bar.CheckDigitRead[0]->isChecked());
        EXPECT_TRUE(bar.DelCDChk->isChecked());
        EXPECT_EQ(bar.FWDstCB[1]->currentText().toStdString(), "ロット");
        EXPECT_EQ(bar.ChkDataSE->text().toStdString(), "-0.5");
        bar.CancelBtn->click();
    });
    form->SetBarCode->click();
    // No queued handler is left, so each of the three clicks opened the dialog.
    EXPECT_EQ(ui.pendingForms(), 0);
}

} // namespace
