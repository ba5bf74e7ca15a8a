/*
 * Drives the job settings editor window through its tool buttons, page selector and edits. The
 * tests cover which buttons work when it is closed or open, the New, Open, Save and Close flows,
 * the validation done before a save, the layout viewer, and receiving a set from a simulated
 * terminal. Saved files are compared with the bytes the set codec writes for a freshly initialised
 * set, and remembered file names are read back from the registry. RecordingUi supplies queued file
 * names, answers and dialog handlers, and records the message boxes.
 */
#include "jobs/ui/SetGyoumu.h"

#include "JobsUiTestSupport.h"
#include "common/RegistryKeys.h"
#include "common/ui/ListCombo.h"
#include "common/ui/NEdit.h"
#include "platform/Registry.h"
#include "tests/support/FileSystemFaults.h"
#include "tests/support/RecordingUiService.h"
#include "tests/support/TestIsolation.h"

#include "jobs/LetterCodes.h"
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using platform::MsgResult;

namespace {

using jobsuitest::casePath;
using jobsuitest::readFile;

// What the codec writes for a new set with these base page values (by default the page's defaults).
QByteArray newSetBytes(const BasePageValues &base = BasePageValues())
{
    // SaveBnf must report Ok. A failure marks the test failed, but the buffer's bytes are still
    // returned.
    auto set = std::make_unique<TSetData>();
    InitSetData(*set);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(SaveBnf(buffer, *set, base, [](const QString &) { return false; }), BnfResult::Ok);
    return buffer.data();
}

// Returns nullopt when the manager settings key cannot be opened read-only, and otherwise the
// stored string.
std::optional<QString> stored(const QString &name)
{
    platform::TRegistry registry;
    if (!registry.OpenKeyReadOnly(ManagerSettingsKey))
        return std::nullopt;
    return registry.ReadString(name);
}

class SetGyoumuTest : public testing::Test {
protected:
    testsupport::RecordingUi ui;
    std::unique_ptr<TSetGyForm> form =
        std::make_unique<TSetGyForm>(QStringLiteral("/nonexistent/"), QStringLiteral("COM1"), 115200);

    // An ASSERT inside a void helper returns only from the helper. The message names the button
    // that was disabled.
    void press(QToolButton *button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        button->click();
    }
    std::vector<testsupport::UiEvent> boxes() const { return ui.messageBoxes(); }
    // A click on the page selector's entry.
    void showPage(int row)
    {
        form->DspList->setCurrentRow(row);
        emit form->DspList->itemClicked(form->DspList->currentItem());
    }
    // The base page shown and marked in the selector, with the tool buttons of that page.
    void expectBasePage()
    {
        EXPECT_EQ(form->DspList->currentRow(), 0);
        // Exactly one entry is selected, and it is entry 0, so a cleared or doubled selection
        // fails here.
        ASSERT_EQ(form->DspList->selectedItems().size(), 1);
        EXPECT_EQ(form->DspList->selectedItems().front(), form->DspList->item(0));
        EXPECT_EQ(form->PageControl1->currentWidget(), form->SetBase);
        EXPECT_TRUE(form->PageControl1->isVisible());
        EXPECT_FALSE(form->GMenuList->isVisible());
        EXPECT_FALSE(form->GamenPanel->isVisible());
        EXPECT_FALSE(form->GyNewBtn->isEnabled());
        EXPECT_FALSE(form->SDataTBtn->isEnabled());
        EXPECT_TRUE(form->SaveTBtn->isEnabled());
    }
};

TEST_F(SetGyoumuTest, ItOpensClosedWithOnlyNewOpenReceiveAndEnd)
{
    EXPECT_EQ(form->windowTitle().toStdString(), "業務設定");
    EXPECT_FALSE(form->EditFlag);
    form->show();
    EXPECT_FALSE(form->PageControl1->isVisible());
    EXPECT_FALSE(form->DspList->isVisible());
    // While closed, only these four buttons work, and every button in the list below is disabled.
    for (QToolButton *b : {form->NewTBtn, form->OpenTBtn, form->RGDatTBtn, form->EndTBtn})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    for (QToolButton *b : {form->SaveTBtn, form->SDataTBtn, form->SGDatTBtn, form->CloseTBtn, form->GyNewBtn,
                           form->GyDelBtn, form->GrNewBtn, form->GrDelBtn, form->DaNewBtn, form->DaDelBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    const struct {
        QToolButton *button;
        const char *caption;
    } captions[] = {
        {form->NewTBtn, "新規作成"},        {form->OpenTBtn, "開く"},
        {form->SaveTBtn, "保存"},           {form->SDataTBtn, "送信ﾃﾞｰﾀﾚｲｱｳﾄ表示"},
        {form->SGDatTBtn, "業務設定送信"},  {form->RGDatTBtn, "業務設定受信"},
        {form->CloseTBtn, "閉じる"},        {form->EndTBtn, "終了"},
        {form->GyNewBtn, "業務追加"},       {form->GyDelBtn, "業務削除"},
        {form->GrNewBtn, "ｸﾞﾙｰﾌﾟ項目追加"}, {form->GrDelBtn, "ｸﾞﾙｰﾌﾟ項目削除"},
        {form->DaNewBtn, "ﾃﾞｰﾀ項目追加"},   {form->DaDelBtn, "ﾃﾞｰﾀ項目削除"},
    };
    for (const auto &c : captions)
        EXPECT_EQ(c.button->text().toStdString(), c.caption);
}

TEST_F(SetGyoumuTest, NewThenSaveWritesTheNewSetAndRemembersIt)
{
    form->show();
    press(form->NewTBtn);
    EXPECT_TRUE(form->EditFlag);
    EXPECT_EQ(form->windowTitle().toStdString(), "業務設定(新規作成)");
    EXPECT_TRUE(form->PageControl1->isVisible());
    EXPECT_EQ(form->basePageValues().APOffTime.toStdString(), "30");

    // The queued name answers the save dialog. A name without an extension is saved as abc.bnf.
    ui.queueFileName(casePath("abc"));
    press(form->SaveTBtn);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(readFile(casePath("abc.bnf")), newSetBytes());
    EXPECT_EQ(form->BnfFile, casePath("abc.bnf"));
    EXPECT_EQ(stored("BnfFile"), casePath("abc.bnf"));
    // The folder is remembered with a trailing "/".
    EXPECT_EQ(stored("BnfFolder"), testsupport::caseFolder() + "/");
    EXPECT_EQ(form->windowTitle().toStdString(), "業務設定(abc.bnf)");
    ASSERT_EQ(ui.events().back().kind, testsupport::UiEvent::Kind::SaveDialog);
    EXPECT_EQ(ui.events().back().caption.toStdString(), "業務設定ファイルを保存");

    // The next save proposes the same file; a name in BNF letters of any case stays as it is.
    ui.queueFileName(casePath("ABC.BnF"));
    press(form->SaveTBtn);
    // The event's text is the name the dialog proposed, which is the file saved before.
    EXPECT_EQ(ui.events().back().text, casePath("abc.bnf"));
    EXPECT_EQ(readFile(casePath("ABC.BnF")), newSetBytes());
    // Only the name as typed exists, so the save did not rewrite the letters' case.
    EXPECT_FALSE(QFile::exists(casePath("ABC.bnf")));
}

// A new set is shown on the page the operator had chosen, the first time and over an open set.
TEST_F(SetGyoumuTest, NewLeavesThePageSelectorWhereItIs)
{
    form->show();
    EXPECT_EQ(form->DspList->currentRow(), 0);
    press(form->NewTBtn);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->SetBase);
    const struct {
        int row;
        QWidget *page;
        bool jobMenu;
    } cases[] = {{1, form->SetGyoumu, true}, {0, form->SetBase, false}, {1, form->SetGyoumu, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        form->DspList->setCurrentRow(c.row);
        emit form->DspList->itemClicked(form->DspList->currentItem());
        // New over an open set asks whether to discard it, and Yes lets it proceed.
        ui.queueAnswer(MsgResult::Yes);
        press(form->NewTBtn);
        EXPECT_EQ(form->DspList->currentRow(), c.row);
        EXPECT_EQ(form->PageControl1->currentWidget(), c.page);
        EXPECT_EQ(form->GMenuList->isVisible(), c.jobMenu);
        EXPECT_EQ(form->GyNewBtn->isEnabled(), c.jobMenu);
    }
}

TEST_F(SetGyoumuTest, AReplacedExtensionAsksBeforeOverwritingThatFile)
{
    ASSERT_TRUE(QFile(casePath("kept.bnf")).open(QIODevice::WriteOnly));
    form->show();
    press(form->NewTBtn);
    // The .txt is replaced by .bnf, which already exists, so an overwrite question comes. No
    // leaves the empty file as it was and remembers no file.
    ui.queueFileName(casePath("kept.txt"));
    ui.queueAnswer(MsgResult::No);
    press(form->SaveTBtn);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text.toStdString(), "kept.bnf は既に存在します。\r\n上書きしますか？");
    EXPECT_EQ(readFile(casePath("kept.bnf")), QByteArray());
    EXPECT_TRUE(form->BnfFile.isEmpty());

    ui.clear();
    ui.queueFileName(casePath("kept.txt"));
    ui.queueAnswer(MsgResult::Yes);
    press(form->SaveTBtn);
    EXPECT_EQ(readFile(casePath("kept.bnf")), newSetBytes());
}

TEST_F(SetGyoumuTest, AFailedSaveLeavesTheEditorsStateAlone)
{
    form->show();
    press(form->NewTBtn);
    ui.queueFileName(casePath("first.bnf"));
    press(form->SaveTBtn);
    form->ChangeFlag = true;
    const QString title = form->windowTitle();

    ui.clear();
    // The folder does not exist, so the save fails. The remembered file, the change flag and the
    // title all stay as they were after the first save.
    ui.queueFileName(casePath("no/such/folder/second.bnf"));
    press(form->SaveTBtn);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text.toStdString(), "フォルダまたはファイル名を変更してください。");
    EXPECT_EQ(boxes()[0].caption.toStdString(), "ファイル エラー");
    EXPECT_EQ(form->BnfFile, casePath("first.bnf"));
    EXPECT_EQ(stored("BnfFile"), casePath("first.bnf"));
    EXPECT_TRUE(form->ChangeFlag);
    EXPECT_EQ(form->windowTitle(), title);
}

// A refused set shows the failing page and control, one box, and is neither saved nor asked about.
TEST_F(SetGyoumuTest, ValidationStopsASaveAtTheFirstFailingControl)
{
    form->show();
    QApplication::setActiveWindow(form.get());
    press(form->NewTBtn);
    // Two fields are made to fail on different pages: the job name on the job page and the
    // power-off time on the base page.
    form->Set().GyData[0].GyName.clear();
    form->APOffTimeNE->clear();
    form->DspList->setCurrentRow(1);
    emit form->DspList->itemClicked(form->DspList->currentItem());
    ASSERT_TRUE(form->GNameSE->text().isEmpty());
    ui.queueFileName(casePath("never.bnf"));
    press(form->SaveTBtn);
    ASSERT_EQ(boxes().size(), 1u);
    // The base page's field fails first, whatever page is shown.
    EXPECT_EQ(boxes()[0].caption.toStdString(), "入力エラー");
    EXPECT_EQ(boxes()[0].style.icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->SetBase);
    EXPECT_TRUE(form->APOffTimeNE->hasFocus());
    // The queued name was not taken, so validation stopped the save before its dialog appeared.
    EXPECT_EQ(ui.pendingFileNames(), 1) << "the save dialog was shown";

    ui.clear();
    form->APOffTimeNE->setText(QStringLiteral("30"));
    ui.queueFileName(casePath("never.bnf"));
    press(form->SaveTBtn);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text.toStdString(), "業務名を入力してください。");
    EXPECT_EQ(form->PageControl1->currentWidget(), form->SetGyoumu);
    EXPECT_TRUE(form->GNameSE->hasFocus());
    EXPECT_FALSE(QFile::exists(casePath("never.bnf")));
}

TEST_F(SetGyoumuTest, TheLayoutViewerNeedsTheJobsFileName)
{
    form->show();
    press(form->NewTBtn);
    form->DspList->setCurrentRow(1);
    emit form->DspList->itemClicked(form->DspList->currentItem());
    // The edit shows a name the record does not have: the record decides.
    form->FNameSE->setText(QStringLiteral("SHOWN.DAT"));
    press(form->SDataTBtn);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text.toStdString(),
              "この業務のファイル名が未入力なので\r\nデータ登録/送信ができません。");
    EXPECT_EQ(boxes()[0].caption.toStdString(), "送信データレイアウト表示");

    ui.clear();
    // Only the record's name is set here, so the viewer opens although the edit still shows
    // SHOWN.DAT.
    form->Set().GyData[0].FName = QStringLiteral("SALES.DAT");
    std::string shownCaption;
    // The handler rejects the viewer at once, after noting its object name.
    ui.queueForm([&](QDialog &viewer) {
        shownCaption = viewer.objectName().toStdString();
        viewer.reject();
    });
    press(form->SDataTBtn);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(shownCaption, "SendDataForm");
}

TEST_F(SetGyoumuTest, TheJobPageShowsWhatTheJobsModeUses)
{
    form->show();
    QApplication::setActiveWindow(form.get());
    press(form->NewTBtn);
    form->DspList->setCurrentRow(1);
    emit form->DspList->itemClicked(form->DspList->currentItem());
    EXPECT_TRUE(form->SaveGroup->isVisible());
    EXPECT_TRUE(form->KoNameGroup->isVisible());
    EXPECT_FALSE(form->RcvProtoPanel->isVisible());
    EXPECT_EQ(form->KNameSE->text().toStdString(), "新しいデータ項目");

    // Enter moves along the page's chain.
    form->GNameSE->setFocus();
    QTest::keyClick(form->GNameSE, Qt::Key_Return);
    EXPECT_TRUE(form->GModeCB->hasFocus());

    TGyData &job = form->Set().GyData[0];
    // The record is changed directly to mode R with a lower-case receive file name.
    job.GyMode = GyModeIndex(QLatin1Char('R'));
    job.RName = QStringLiteral("master.dat");
    // Clicking the job's menu entry reloads the page from the record, so the edit shows MASTER.DAT
    // upper-cased.
    emit form->GMenuList->itemClicked(form->GMenuList->item(0));
    EXPECT_FALSE(form->SaveGroup->isVisible());
    EXPECT_FALSE(form->KoNameGroup->isVisible());
    EXPECT_TRUE(form->RcvProtoPanel->isVisible());
    EXPECT_EQ(form->RNameSE->text().toStdString(), "MASTER.DAT");
    // Only collecting jobs have items to add.
    EXPECT_FALSE(form->DaNewBtn->isEnabled());
    EXPECT_FALSE(form->SDataTBtn->isEnabled());
}

// A disk that fills while the set is written over its old file.
TEST_F(SetGyoumuTest, ASaveThatCannotBeCompletedKeepsTheOldFileByteForByte)
{
    form->show();
    press(form->NewTBtn);
    ui.queueFileName(casePath("set.bnf"));
    press(form->SaveTBtn);
    const QByteArray before = readFile(casePath("set.bnf"));
    ASSERT_FALSE(before.isEmpty());
    form->APOffTimeNE->setText(QStringLiteral("45"));
    form->ChangeFlag = true;

    ui.clear();
    ui.queueFileName(casePath("set.bnf"));
    {
        // The size limit of half the old file holds only inside this block, so the checks after it
        // read the file without the limit.
        const testsupport::FileSizeLimit full(before.size() / 2);
        ASSERT_TRUE(full.active());
        press(form->SaveTBtn);
    }
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption.toStdString(), "ファイル エラー");
    EXPECT_EQ(readFile(casePath("set.bnf")), before);
    EXPECT_TRUE(form->ChangeFlag);
    // Only set.bnf may match set.bnf*, so no temporary file was left behind.
    EXPECT_EQ(QDir(testsupport::caseFolder())
                  .entryList({QStringLiteral("set.bnf*")}, QDir::Files)
                  .join(u' ')
                  .toStdString(),
              "set.bnf")
        << "a temporary file was left beside the set";
}

TEST_F(SetGyoumuTest, OpenTakesJobSettingsFilesOnly)
{
    ASSERT_TRUE(QFile(casePath("x.txt")).open(QIODevice::WriteOnly));
    form->show();
    ui.queueFileName(casePath("x.txt"));
    press(form->OpenTBtn);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text.toStdString(), "業務データではありません。");
    EXPECT_EQ(boxes()[0].caption.toStdString(), "ファイル エラー");
    EXPECT_EQ(boxes()[0].style.icon, platform::MsgIcon::Exclamation);
    EXPECT_FALSE(form->EditFlag);
}

// The reader reports a file counting more jobs than it holds without a message of its own.
TEST_F(SetGyoumuTest, AFileWithoutItsJobsIsReportedAndNotOpened)
{
    QFile file(casePath("short.bnf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first 502 bytes of a new set are written, so the file ends before the jobs its
    // count promises.
    file.write(newSetBytes().left(502));
    file.close();
    form->show();
    ui.queueFileName(casePath("short.bnf"));
    press(form->OpenTBtn);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text.toStdString(), "業務データに異常があります。。");
    EXPECT_EQ(boxes()[0].caption.toStdString(), "業務データエラー");
    EXPECT_FALSE(form->EditFlag);
    EXPECT_FALSE(form->PageControl1->isVisible());
}

TEST_F(SetGyoumuTest, OpenReadsASavedSetWithItsBasePage)
{
    form->show();
    press(form->NewTBtn);
    form->APOffTimeNE->setText(QStringLiteral("45"));
    form->SubMenuChk->setChecked(false);
    ui.queueFileName(casePath("set.BNF"));
    press(form->SaveTBtn);

    // A second editor, so that the open dialog's starting name can only come from the registry.
    TSetGyForm other(QStringLiteral("/nonexistent/"), QStringLiteral("COM1"), 115200);
    other.show();
    ui.clear();
    ui.queueFileName(casePath("set.BNF"));
    press(other.OpenTBtn);
    EXPECT_TRUE(boxes().empty());
    // The dialog starts at the set remembered by the first editor.
    EXPECT_EQ(ui.events().front().text, casePath("set.BNF"));
    EXPECT_TRUE(other.EditFlag);
    EXPECT_FALSE(other.ChangeFlag);
    EXPECT_EQ(other.windowTitle().toStdString(), "業務設定(set.BNF)");
    EXPECT_EQ(other.basePageValues().APOffTime.toStdString(), "45");
    EXPECT_FALSE(other.basePageValues().SubMenu);
}

// An opened set is shown from its base page whichever page was shown before, and the selector marks
// it, even after the operator cleared its selection (Ctrl and a click on the selected entry).
TEST_F(SetGyoumuTest, OpenShowsTheBasePageWhicheverPageWasShown)
{
    form->show();
    press(form->NewTBtn);
    ui.queueFileName(casePath("set.BNF"));
    press(form->SaveTBtn);
    // Each page is tried with its selection kept and with it cleared, which makes four opens.
    for (const int row : {1, 0}) {
        for (const bool cleared : {false, true}) {
            SCOPED_TRACE(testing::Message() << "row " << row << (cleared ? ", selection cleared" : ""));
            showPage(row);
            if (cleared) {
                // A Ctrl-click on the selected entry deselects it, which the ASSERT below
                // confirms.
                QTest::mouseClick(form->DspList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  form->DspList->visualItemRect(form->DspList->item(row)).center());
                ASSERT_TRUE(form->DspList->selectedItems().isEmpty());
            }
            // Yes discards the open set, and the queued name answers the open dialog.
            ui.queueAnswer(MsgResult::Yes);
            ui.queueFileName(casePath("set.BNF"));
            press(form->OpenTBtn);
            ASSERT_TRUE(form->EditFlag);
            expectBasePage();
        }
    }
}

// A set received from the terminal is shown from its base page, also when the job page was shown.
TEST_F(SetGyoumuTest, AReceivedSetIsShownFromItsBasePage)
{
    BasePageValues sent;
    // A power-off time of 45 tells the received set apart from a new set's default of 30.
    sent.APOffTime = QStringLiteral("45");
    const QString outbox = casePath("outbox");
    ASSERT_TRUE(QDir().mkpath(outbox));
    QFile file(QDir(outbox).filePath(QStringLiteral("CNF800.BNF")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(newSetBytes(sent)), newSetBytes(sent).size());
    file.close();
    // The terminal lives until the end of the test and serves COM1, the editor's port.
    const jobsuitest::SendingTerminal terminal(outbox);
    ASSERT_TRUE(terminal.ready());

    form->show();
    press(form->NewTBtn);
    showPage(1);
    ASSERT_TRUE(form->GMenuList->isVisible());
    ui.queueAnswer(MsgResult::Yes);
    press(form->RGDatTBtn);
    // Two boxes are expected: the discard question, then the completion. On failure the
    // simulator's log is printed.
    ASSERT_EQ(boxes().size(), 2u) << terminal.log().toStdString();
    EXPECT_EQ(boxes()[0].text.toStdString(), "現在のデータを破棄してもいいですか？");
    EXPECT_EQ(boxes()[1].text.toStdString(), "正常終了");
    ASSERT_TRUE(form->EditFlag);
    // The received set is titled with a fixed file name, not with the outbox file's name.
    EXPECT_EQ(form->windowTitle().toStdString(), "業務設定(業務設定受信ファイル.Bnf)");
    EXPECT_EQ(form->basePageValues().APOffTime.toStdString(), "45");
    expectBasePage();
}

TEST_F(SetGyoumuTest, CancellingTheOpenDialogLeavesTheEditorClosed)
{
    form->show();
    press(form->NewTBtn);
    // Yes discards the new set. No file name is queued, so the open dialog returns nothing and the
    // editor ends up closed.
    ui.queueAnswer(MsgResult::Yes);
    press(form->OpenTBtn);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text.toStdString(), "現在のデータを破棄してもいいですか？");
    EXPECT_EQ(boxes()[0].caption.toStdString(), "業務設定を開く");
    EXPECT_EQ(boxes()[0].style.icon, platform::MsgIcon::Question);
    EXPECT_FALSE(form->EditFlag);
    EXPECT_FALSE(form->PageControl1->isVisible());
}

TEST_F(SetGyoumuTest, CloseAndTheCloseBoxAskOnlyAfterAChange)
{
    const QString question =
        QStringLiteral("業務設定が変更されています。\r\n現在のデータを破棄してもいいですか？");
    form->show();
    press(form->NewTBtn);
    // An unchanged set closes without a question.
    press(form->CloseTBtn);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(form->EditFlag);

    press(form->NewTBtn);
    form->ChangeFlag = true;
    ui.queueAnswer(MsgResult::No);
    press(form->CloseTBtn);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, question);
    EXPECT_EQ(boxes()[0].caption.toStdString(), "業務設定");
    EXPECT_TRUE(form->EditFlag);

    ui.clear();
    ui.queueAnswer(MsgResult::No);
    // close() returns false when the close event is ignored. With No the window stays shown, and
    // with Yes it closes, which makes two boxes in all.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ui.queueAnswer(MsgResult::Yes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(SetGyoumuTest, TheToolButtonsFollowThePage)
{
    form->show();
    press(form->NewTBtn);
    EXPECT_TRUE(form->SaveTBtn->isEnabled());
    EXPECT_FALSE(form->GyNewBtn->isEnabled());
    form->DspList->setCurrentRow(1);
    emit form->DspList->itemClicked(form->DspList->currentItem());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->SetGyoumu);
    EXPECT_TRUE(form->GMenuList->isVisible());
    EXPECT_TRUE(form->GamenPanel->isVisible());
    EXPECT_TRUE(form->GyNewBtn->isEnabled());
    // A new set's job is of mode A.
    EXPECT_TRUE(form->SDataTBtn->isEnabled());
    EXPECT_TRUE(form->GrNewBtn->isEnabled());
    EXPECT_TRUE(form->DaNewBtn->isEnabled());
    // A new set holds one job, named 新しい業務.
    EXPECT_EQ(form->GMenuList->count(), 1);
    EXPECT_EQ(form->GMenuList->item(0)->text().toStdString(), "新しい業務");
}

} // namespace
