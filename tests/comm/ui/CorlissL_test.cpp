#include "CorlissLHarness.h"
#include "comm/CorlissRules.h"
#include "comm/ui/ComForm.h"
#include "comm/ui/ComMain.h"
#include "comm/ui/CorlissL.h"
#include "platform/Cp932.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace commtest;
using platform::MsgIcon;
using platform::MsgModality;

namespace {

// Appended to the port name exactly as the caller spelled it, as the COM1 and com2 rows below
// show.
const QString PortOpenFailure = QStringLiteral(" は既に使用されているか\r\n使用不可の状態です。");

// ---------------------------------------------------------------- pure rules

TEST(CorlissRules, PortNamesAndSpeeds)
{
    // Each name maps to its expected number, with nullopt meaning rejected: the prefix matches in
    // any case, a leading zero is accepted (COM01 gives 1), and only 1 to 9 are accepted, so COM10
    // and COM0 both fail.
    const struct {
        QByteArray name;
        std::optional<int> number;
    } names[] = {
        {"COM1", 1},
        {"com3", 3},
        {"CoM9", 9},
        {"COM01", 1},
        {"COM10", std::nullopt},
        {"COM0", std::nullopt},
        {"COMX", std::nullopt},
        {"COM", std::nullopt},
        {"COM123", std::nullopt},
        {"LPT1", std::nullopt},
        {"COM-1", std::nullopt},
        {"COM 1", std::nullopt},
    };
    for (const auto &c : names)
        EXPECT_EQ(comm::portNumber(c.name), c.number) << c.name.constData();

    for (const int speed : {9600, 19200, 38400, 57600, 115200, 460800})
        EXPECT_TRUE(comm::isSupportedSpeed(speed)) << speed;
    // 230400 lies between two supported speeds and is still refused, so support is a fixed list,
    // not a range.
    for (const int speed : {0, 4800, 230400, 921600, -115200})
        EXPECT_FALSE(comm::isSupportedSpeed(speed)) << speed;
}

TEST(CorlissRules, GuardsRefuseInTheirOrder)
{
    // Inputs are the ready flag, the handle passed, the open handle and the busy flag; 0 lets a
    // transfer run, 4 means not ready or busy, 3 means a foreign handle, and 1 means -1 was passed
    // while nothing is open, which counts as a cancel.
    const struct {
        bool ready;
        int handle;
        int open;
        bool busy;
        int code;
    } cases[] = {
        {true, 5, 5, false, 0},  {false, 5, 5, false, 4},
        {false, 7, 5, true, 4}, // not ready comes before a foreign handle
        {true, 7, 5, true, 3},  // a foreign handle comes before busy
        {true, -1, 5, false, 3}, {true, -1, -1, false, 1},
        {true, -1, -1, true, 1}, // -1 comes before busy
        {true, 5, 5, true, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(comm::transferGuard(c.ready, c.handle, c.open, c.busy), c.code)
            << c.ready << " " << c.handle << " " << c.open << " " << c.busy;
}

TEST(CorlissRules, LogFileNameByMode)
{
    // A fixed date keeps the expected names stable; mode 0 names by day, 1 by month, 2 by year,
    // and an unknown mode such as 7 falls back to the month form.
    const QDate date(2026, 12, 5);
    const struct {
        int mode;
        const char *name;
    } cases[] = {
        {0, "/logs/CRLCOM1_2026_12_05.log"},
        {1, "/logs/CRLCOM1_2026_12.log"},
        {2, "/logs/CRLCOM1_2026.log"},
        {7, "/logs/CRLCOM1_2026_12.log"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(comm::logFileName("/logs/", "COM1", c.mode, date), QString::fromUtf8(c.name)) << c.mode;
}

TEST(CorlissRules, TerminalNames)
{
    // The base name is limited to 8 bytes and the extension to 3, counted in bytes rather than
    // characters, so an empty name is invalid.
    const struct {
        const char *name;
        bool valid;
    } cases[] = {
        {"ABCDEFGH.TXT", true},   {"ABCDEFGHI.TXT", false}, {"A.ABCD", false},
        {"A.ABC", true},          {"NOEXT", true},          {"", false},
        {"ｱｲｳｴｵｶｷｸ.DAT", true}, // half-width kana: 1 byte each
        {"データ12.DAT", true}, // 6 + 2 + 4 bytes
        {"データ123.DAT", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(comm::isValidBhtName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

class SendRules : public LibraryTest {};

TEST_F(SendRules, NameFolderExtensionAndFieldList)
{
    ASSERT_TRUE(writeFile(txFolder + "data.txt", "1234,A,12\r\n"));
    // The padded first line must come back trimmed as 4,1,2, and the second line must be ignored.
    ASSERT_TRUE(writeFile(txFolder + "data.fld", " 4,1,2 \r\nignored\r\n"));
    ASSERT_TRUE(writeFile(txFolder + "plain.txt", "x\r\n"));
    ASSERT_TRUE(writeFile(txFolder + "prg.pd4", "binary"));
    ASSERT_TRUE(writeFile(txFolder + "MST.DAT", "ABCD\r\n"));
    ASSERT_TRUE(writeFile(txFolder + "mst.FLD", "4\r\n"));
    // folder() creates gone, but sub/ below it never exists, so that path names a missing folder.
    const QString missingFolder = folder("gone") + "sub/";
    // Input columns are the path, terminal name, field list and default send folder; the expected
    // columns are the code, the resolved file, the upper-cased terminal name and the final field
    // list.
    const struct {
        QString path;
        const char *bht;
        const char *fields;
        QString def;
        int code;
        QString txFile;
        const char *bhtFile;
        const char *fieldList;
    } cases[] = {
        // A bare name is taken from the default send folder; the width file gives the list.
        {"data.txt", "", "", txFolder, 0, txFolder + "data.txt", "DATA.TXT", "4,1,2"},
        {"data.txt", "", "", txFolder.chopped(1), 0, txFolder + "data.txt", "DATA.TXT", "4,1,2"},
        {txFolder + "data.txt", "rec.dat", " 3,4\t", "", 0, txFolder + "data.txt", "REC.DAT", "3,4"},
        {txFolder + "plain.txt", "", "", "", 7, txFolder + "plain.txt", "PLAIN.TXT", ""},
        // Programs and pictures go without a list, a given one included.
        {txFolder + "prg.pd4", "", "4,1,2", "", 0, txFolder + "prg.pd4", "PRG.PD4", ""},
        {txFolder + "data.txt", "x.lcs", "", "", 0, txFolder + "data.txt", "X.LCS", ""},
        // As every file the engine sends as binary, archives and extension programs included.
        {txFolder + "data.txt", "x.zip", "", "", 0, txFolder + "data.txt", "X.ZIP", ""},
        {txFolder + "data.txt", "X.EX3", "4,1,2", "", 0, txFolder + "data.txt", "X.EX3", ""},
        {txFolder + "plain.txt", "X.EX3", "", "", 0, txFolder + "plain.txt", "X.EX3", ""},
        // The width file may differ in letter case.
        {txFolder + "MST.DAT", "", "", "", 0, txFolder + "MST.DAT", "MST.DAT", "4"},
        {"data.txt", "", "", "", 5, "data.txt", "", ""},
        {missingFolder + "data.txt", "", "", "", 5, missingFolder + "data.txt", "", ""},
        {txFolder + "none.txt", "", "1", "", 6, txFolder + "none.txt", "", "1"},
        {txFolder + "data.txt", "ABCDEFGHI.TXT", "1", "", 8, txFolder + "data.txt", "ABCDEFGHI.TXT", "1"},
        {txFolder + "data.txt", "A.ABCD", "1", "", 8, txFolder + "data.txt", "A.ABCD", "1"},
        {txFolder + "longername.txt", "", "1", "", 6, txFolder + "longername.txt", "", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " / " + c.bht);
        const comm::SendPlan plan = comm::planSend({c.path, QString::fromUtf8(c.bht), c.fields, c.def});
        EXPECT_EQ(plan.code, c.code);
        EXPECT_FALSE(plan.chooseFile);
        EXPECT_EQ(plan.txFile, c.txFile);
        // The terminal name is only meaningful for codes 0, 7 and 8, and the field list only for 0
        // and 7, so other rows check neither.
        if (c.code == 0 || c.code == 7 || c.code == 8) {
            EXPECT_EQ(plan.bhtFile, QString::fromUtf8(c.bhtFile));
        }
        if (c.code == 0 || c.code == 7) {
            EXPECT_EQ(plan.fieldList, QString::fromUtf8(c.fieldList));
        }
    }
}

TEST_F(SendRules, AFolderOrNothingAsksForTheFile)
{
    // A folder given as the path opens the file dialog in that folder; an empty path opens it in
    // the default send folder.
    comm::SendPlan plan = comm::planSend({rxFolder, "", "", txFolder});
    EXPECT_TRUE(plan.chooseFile);
    EXPECT_EQ(plan.dialogFolder, rxFolder);
    plan = comm::planSend({"", "", "", txFolder});
    EXPECT_TRUE(plan.chooseFile);
    EXPECT_EQ(plan.dialogFolder, txFolder);

    // A chosen file takes its list from the width file even when one was given, and is opened with it:
    // one gone meanwhile is refused as the engine would refuse it.
    ASSERT_TRUE(writeFile(rxFolder + "pick.txt", "a\r\n"));
    ASSERT_TRUE(writeFile(rxFolder + "pick.fld", "9\r\n"));
    plan = comm::planChosenFile(rxFolder + "pick.txt", "");
    EXPECT_EQ(plan.code, 0);
    EXPECT_EQ(plan.bhtFile, QString("PICK.TXT"));
    EXPECT_EQ(plan.fieldList, QString("9"));
    // nolist.txt was never written, yet the answer is 7: for a record file the missing width file
    // is reported first, while gone.pd4, which needs no list, reports 6 for the missing file.
    EXPECT_EQ(comm::planChosenFile(rxFolder + "nolist.txt", "").code, 7);
    EXPECT_EQ(comm::planChosenFile(rxFolder + "gone.pd4", "").code, 6);
    EXPECT_EQ(comm::planChosenFile(rxFolder + "pick.txt", "ABCDEFGHIJ.TXT").code, 8);
}

TEST_F(SendRules, ReadFldFileTakesTheTrimmedFirstLine)
{
    // a.fld has a leading tab and trailing spaces to check trimming, b.fld is empty, and c.fld has
    // no line end.
    ASSERT_TRUE(writeFile(txFolder + "a.fld", "\t4,1,2  \r\n5,5\r\n"));
    ASSERT_TRUE(writeFile(txFolder + "b.fld", ""));
    ASSERT_TRUE(writeFile(txFolder + "c.fld", "7,8"));
    EXPECT_EQ(YmReadFldFile(txFolder + "a.dat"), QString("4,1,2"));
    EXPECT_EQ(YmReadFldFile(txFolder + "a"), QString("4,1,2")); // no extension: ".fld" is added
    EXPECT_EQ(YmReadFldFile(txFolder + "b.dat"), QString());
    // The data file's extension is replaced, so c.csv reads c.fld.
    EXPECT_EQ(YmReadFldFile(txFolder + "c.csv"), QString("7,8"));
    EXPECT_EQ(YmReadFldFile(txFolder + "none.dat"), QString());
    // A folder path yields an empty list rather than a failure.
    EXPECT_EQ(YmReadFldFile(txFolder), QString());
}

// ---------------------------------------------------------------- settings

class Settings : public LibraryTest {};

TEST_F(Settings, LoadReportsTheFirstMissingFolder)
{
    // A fresh store lacks the receive folder first.
    EXPECT_FALSE(YmLoadSetting());
    // A load that fails shows exactly one message box, which identifies the first missing folder.
    ASSERT_EQ(ui.messageBoxCount(), 1);
    EXPECT_EQ(ui.messageBoxes()[0].text, QString("受信デフォルトフォルダを設定してください。"));
    EXPECT_EQ(ui.messageBoxes()[0].caption, QString("Corliss通信"));
    EXPECT_EQ(ui.messageBoxes()[0].style.icon, MsgIcon::Exclamation);
    EXPECT_TRUE(ui.messageBoxes()[0].style.foreground);

    // Folders are checked receive, then send, then log; the log folder is required only when
    // LogEnable is on, so an empty one passes with 0. Network-style paths count as missing, and
    // folders without a trailing separator are accepted.
    const struct {
        QString rx;
        QString tx;
        QString log;
        int logEnable;
        const char *message; // null: complete
    } cases[] = {
        {rxFolder, txFolder, "", 1, "通信履歴保存フォルダを設定してください。"},
        {rxFolder, txFolder, folder("gone") + "x", 1, "通信履歴保存フォルダを設定してください。"},
        {rxFolder, txFolder, "", 0, nullptr},
        {"", txFolder, logFolder, 1, "受信デフォルトフォルダを設定してください。"},
        {"//server/share/", txFolder, logFolder, 0, "受信デフォルトフォルダを設定してください。"},
        {rxFolder, "", logFolder, 0, "送信デフォルトフォルダを設定してください。"},
        {rxFolder, "\\\\host\\tx", logFolder, 0, "送信デフォルトフォルダを設定してください。"},
        {rxFolder.chopped(1), txFolder.chopped(1), logFolder.chopped(1), 1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rx.toStdString() + " " + c.tx.toStdString() + " " + c.log.toStdString());
        // Each row rewrites all four values over the previous row's store and clears the recorded
        // UI, so the box count covers this load only.
        ui.clear();
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(comm::commSettingsKey(), true));
        ASSERT_TRUE(registry.WriteString("DefRxFolder", c.rx));
        ASSERT_TRUE(registry.WriteString("DefTxFolder", c.tx));
        ASSERT_TRUE(registry.WriteString("LogFolder", c.log));
        ASSERT_TRUE(registry.WriteBool("LogEnable", c.logEnable != 0));
        registry.CloseKey();
        EXPECT_EQ(YmLoadSetting(), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(ui.messageBoxCount(), 1);
            EXPECT_EQ(ui.messageBoxes()[0].text, QString::fromUtf8(c.message));
        } else {
            EXPECT_EQ(ui.messageBoxCount(), 0);
            // Folders come back with their separator.
            EXPECT_EQ(comm::Mode.DefRxFolder, rxFolder);
            EXPECT_EQ(comm::Mode.DefTxFolder, txFolder);
        }
    }
}

TEST_F(Settings, ValuesOfTheWrongTypeKeepTheirDefaultsAndNothingIsWrittenBack)
{
    // The folders, LogFileMode 2 and CsvRcvDat 1 go in as proper integers; DspMode is then
    // overwritten with a string.
    storeSettings({{"LogFileMode", 2}, {"CsvRcvDat", 1}});
    {
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(comm::commSettingsKey(), true));
        ASSERT_TRUE(registry.WriteString("DspMode", "0")); // a string where an integer belongs
    }
    EXPECT_TRUE(YmInitialize());
    // DspMode keeps its default of true even though the string holds "0", so the mistyped value is
    // ignored rather than converted.
    EXPECT_TRUE(comm::Mode.DspMode);
    EXPECT_TRUE(comm::Mode.CsvRcvDat);
    EXPECT_FALSE(comm::Mode.AddZero);
    EXPECT_EQ(comm::Mode.LogFileMode, 2);
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(comm::commSettingsKey()));
    // Neither value was ever stored, and initialising did not add them, so defaults are not
    // written into the store.
    EXPECT_FALSE(registry.ValueExists("AddZero"));
    EXPECT_FALSE(registry.ValueExists("LogEnable"));
}

TEST_F(Settings, LoadTakesEachStoredValueAndKeepsTheDefaultsOfTheRest)
{
    using comm::TComModeSettings;
    // Each row stores one value; expect applies the same change to a default-built
    // TComModeSettings, so every field a row does not name must still equal its default. For
    // example, DspMode=0 expects only DspMode false.
    const struct {
        const char *name;
        int stored;
        std::function<void(TComModeSettings &)> expect; // what the stored value changes
    } cases[] = {
        {"DspMode", 0, [](TComModeSettings &s) { s.DspMode = false; }},
        {"CsvRcvDat", 1, [](TComModeSettings &s) { s.CsvRcvDat = true; }},
        {"LastSpace", 1, [](TComModeSettings &s) { s.LastSpace = true; }},
        {"DblQuoted", 1, [](TComModeSettings &s) { s.DblQuoted = true; }},
        {"AddZero", 1, [](TComModeSettings &s) { s.AddZero = true; }},
        {"LogEnable", 1, [](TComModeSettings &s) { s.LogEnable = true; }},
        {"LogFileMode", 0, [](TComModeSettings &s) { s.LogFileMode = 0; }},
        {"LogFileMode", 2, [](TComModeSettings &s) { s.LogFileMode = 2; }},
    };
    const QString store = QString::fromLocal8Bit(qgetenv("HARBROOK_REGISTRY"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + std::to_string(c.stored));
        // The store file named by HARBROOK_REGISTRY is deleted, or was already absent, so each row
        // starts with only the folders and its own value.
        ASSERT_TRUE(!QFile::exists(store) || QFile::remove(store));
        storeSettings({{c.name, c.stored}});
        // This byte snapshot is compared after the load to show that loading changes nothing in
        // the store.
        const QByteArray before = readFile(store);
        ASSERT_TRUE(YmLoadSetting());
        TComModeSettings expected;
        expected.LogFolder = logFolder;
        expected.DefRxFolder = rxFolder;
        expected.DefTxFolder = txFolder;
        c.expect(expected);
        const TComModeSettings &loaded = comm::Mode;
        EXPECT_EQ(loaded.DspMode, expected.DspMode);
        EXPECT_EQ(loaded.CsvRcvDat, expected.CsvRcvDat);
        EXPECT_EQ(loaded.LastSpace, expected.LastSpace);
        EXPECT_EQ(loaded.DblQuoted, expected.DblQuoted);
        EXPECT_EQ(loaded.AddZero, expected.AddZero);
        EXPECT_EQ(loaded.LogEnable, expected.LogEnable);
        EXPECT_EQ(loaded.LogFileMode, expected.LogFileMode);
        EXPECT_EQ(loaded.LogFolder, expected.LogFolder);
        EXPECT_EQ(loaded.DefRxFolder, expected.DefRxFolder);
        EXPECT_EQ(loaded.DefTxFolder, expected.DefTxFolder);
        // Loading writes nothing back, not even the defaults.
        EXPECT_EQ(readFile(store), before);
    }
}

TEST_F(Settings, DeletedReceiveFolderIsEmptyAfterLoadAndAskedForAgain)
{
    storeSettings();
    ASSERT_TRUE(YmLoadSetting());
    // The folder is deleted behind the library's back after a successful load, so the stored
    // setting now names a missing folder.
    ASSERT_TRUE(QDir(rxFolder).removeRecursively());
    const QString store = QString::fromLocal8Bit(qgetenv("HARBROOK_REGISTRY"));
    const QByteArray before = readFile(store);

    EXPECT_FALSE(YmLoadSetting());
    EXPECT_EQ(comm::Mode.DefRxFolder, QString());
    EXPECT_EQ(comm::Mode.DefTxFolder, txFolder);
    ASSERT_EQ(ui.messageBoxCount(), 1);
    EXPECT_EQ(ui.messageBoxes()[0].text, QString("受信デフォルトフォルダを設定してください。"));
    EXPECT_EQ(readFile(store), before); // the stored folder stays as it was

    // The next start asks for it: the message, then the mode dialog.
    ui.clear();
    // YmInitialize still reports success after the message and the unanswered mode dialog, in that
    // order.
    EXPECT_TRUE(YmInitialize());
    ASSERT_EQ(ui.events().size(), 2u);
    EXPECT_EQ(ui.events()[0].kind, testsupport::UiEvent::Kind::MessageBox);
    EXPECT_EQ(ui.events()[1].kind, testsupport::UiEvent::Kind::Form);
    EXPECT_EQ(ui.events()[1].caption, QString("通信モード設定"));
}

TEST_F(Settings, InitialiseAndSetModeReadiness)
{
    // Before initialisation the call is refused and opens no dialog.
    EXPECT_FALSE(YmSetMode(nullptr));
    EXPECT_TRUE(ui.forms().empty());
    // Incomplete settings: their message and the mode dialog (not answered here), and ready all the
    // same.
    EXPECT_TRUE(YmInitialize());
    EXPECT_EQ(ui.messageBoxCount(), 1);
    ASSERT_EQ(ui.forms().size(), 1u);
    EXPECT_EQ(ui.forms()[0].caption, QString("通信モード設定"));
    EXPECT_TRUE(comm::YmReady);
    // -1 as the open handle means no port is open.
    EXPECT_EQ(comm::YmHandle, -1);

    // Complete settings ask nothing.
    comm::resetLibraryState();
    ui.clear();
    storeSettings();
    EXPECT_TRUE(YmInitialize());
    EXPECT_TRUE(ui.events().empty());

    // Once ready, the dialog opens over the caller's window and the call returns after it closed.
    QWidget owner;
    QWidget *parent = nullptr;
    bool shownDuringCall = false;
    // The queued callback runs while the dialog is shown; it records the parent and visibility and
    // then closes the dialog through its CancelBtn.
    ui.queueForm([&](QDialog &form) {
        parent = form.parentWidget();
        shownDuringCall = form.isVisible();
        form.findChild<QPushButton *>("CancelBtn")->click();
    });
    // The call returns true even though the dialog was cancelled.
    EXPECT_TRUE(YmSetMode(&owner));
    EXPECT_EQ(parent, &owner);
    EXPECT_TRUE(shownDuringCall);
    ASSERT_EQ(ui.forms().size(), 1u);
    EXPECT_EQ(ui.forms()[0].caption, QString("通信モード設定"));
    EXPECT_FALSE(ui.forms()[0].formLeftOpen);
}

// ---------------------------------------------------------------- open and close

class OpenClose : public LibraryTest {
protected:
    void SetUp() override
    {
        // Complete settings and a silent initialisation are the precondition every OpenClose case
        // builds on.
        LibraryTest::SetUp();
        storeSettings();
        ASSERT_TRUE(YmInitialize());
        ASSERT_EQ(ui.messageBoxCount(), 0);
    }
};

TEST_F(OpenClose, RefusalsShowTheirMessageBeforeThePortIsTouched)
{
    // COM1 and com2 name no device: any attempt to open them would say so.
    pointPort(1, folder("nodev") + "ttyNONE");
    pointPort(2, folder("nodev") + "ttyNONE");
    const struct {
        QByteArray name;
        int speed;
        QString message;
    } cases[] = {
        {"COM10", 115200, "COMﾎﾟｰﾄ名が不良です。"}, {"COM0", 115200, "COMﾎﾟｰﾄ名が不良です。"},
        {"COMX", 115200, "COMﾎﾟｰﾄ名が不良です。"},  {"COM1", 230400, "通信スピード設定に誤りがあります。"},
        {"COM10", 230400, "COMﾎﾟｰﾄ名が不良です。"}, {"COM1", 115200, "COM1" + PortOpenFailure},
        {"com2", 460800, "com2" + PortOpenFailure}, // the name as the caller wrote it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + std::to_string(c.speed));
        ui.clear();
        EXPECT_EQ(YmComOpen(nullptr, c.name, c.speed), -1);
        ASSERT_EQ(ui.messageBoxCount(), 1);
        EXPECT_EQ(ui.messageBoxes()[0].text, c.message);
        EXPECT_EQ(ui.messageBoxes()[0].caption, QString("Corliss通信"));
        EXPECT_EQ(ui.messageBoxes()[0].style.icon, MsgIcon::Stop);
        EXPECT_TRUE(ui.messageBoxes()[0].style.foreground);
        // A refused open leaves the handle, form and port name exactly as they were.
        EXPECT_EQ(comm::YmHandle, -1);
        EXPECT_FALSE(comm::ComForm);
        EXPECT_EQ(comm::PortName, QString());
    }
}

TEST_F(OpenClose, UnusableTemporaryOrLogFileClosesWhatWasOpened)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pointPort(1, pty.path());
    // This matches the month-form name, because LogFileMode is not stored in this test.
    const QString log = logFolder + "CRLCOM1" + QDate::currentDate().toString("_yyyy_MM") + ".log";
    // A temporary folder below a plain file: there is no temporary folder to be had.
    const QString plainFile = QDir::tempPath() + "/not-a-folder";
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The working TMPDIR is saved so it can be restored for the reopen check after each row.
    const QByteArray usableTemp = qgetenv("TMPDIR");
    const struct {
        QString blocked; // made a folder, so that it cannot be opened as a file
        QString tempFolder;
        bool logging;
        const char *message;
    } cases[] = {
        {QString(), plainFile + "/temp", false, "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙ1が作成できません"},
        {log, QString(), true, "通信履歴保存ﾌｧｲﾙにｱｸｾｽできません"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        comm::resetLibraryState();
        storeSettings({{"LogEnable", c.logging ? 1 : 0}});
        ASSERT_TRUE(YmInitialize());
        if (!c.blocked.isEmpty()) {
            // The file is removed first because mkpath cannot replace a file with a folder.
            QFile::remove(c.blocked);
            ASSERT_TRUE(QDir().mkpath(c.blocked));
        }
        if (!c.tempFolder.isEmpty())
            qputenv("TMPDIR", c.tempFolder.toLocal8Bit());
        ui.clear();
        EXPECT_EQ(YmComOpen(nullptr, "COM1", 115200), -1);
        ASSERT_EQ(ui.messageBoxCount(), 1);
        EXPECT_EQ(ui.messageBoxes()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(ui.messageBoxes()[0].caption, QString("Corliss通信"));
        EXPECT_FALSE(comm::ComForm);
        EXPECT_EQ(comm::PortName, QString());
        EXPECT_EQ(comm::YmHandle, -1);
        // The port was let go: once the file can be had, the same port opens.
        if (!c.blocked.isEmpty()) {
            ASSERT_TRUE(QDir(c.blocked).removeRecursively());
        }
        qputenv("TMPDIR", usableTemp);
        const int handle = YmComOpen(nullptr, "COM1", 115200);
        EXPECT_GT(handle, 0);
        EXPECT_EQ(YmComClose(handle), 0);
    }
}

TEST_F(OpenClose, TemporaryFilesAreUniqueAndGoneAfterClose)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pointPort(1, pty.path());
    // This is the per-user temporary folder the library uses when TMPDIR is usable.
    const QString temp = QDir::tempPath() + QStringLiteral("/Dunmere-%1/").arg(::geteuid());
    // A file of the old fixed name, left by someone else, is neither reused nor touched.
    ASSERT_TRUE(QDir().mkpath(temp));
    {
        QFile planted(temp + "corltmp1.tmp");
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("keep");
    }
    const int handle = YmComOpen(nullptr, "COM1", 115200);
    ASSERT_GT(handle, 0);
    const QString tmp1 = comm::ComForm->Tmp1File;
    const QString tmp2 = comm::ComForm->Tmp2File;
    // The two files have distinct generated names, neither is the planted fixed name, both exist
    // from the open, both are gone after the close, and the planted file keeps its content.
    EXPECT_NE(tmp1, tmp2);
    EXPECT_NE(tmp1, temp + "corltmp1.tmp");
    EXPECT_TRUE(QFile::exists(tmp1));
    EXPECT_TRUE(QFile::exists(tmp2));
    EXPECT_EQ(YmComClose(handle), 0);
    EXPECT_FALSE(QFile::exists(tmp1));
    EXPECT_FALSE(QFile::exists(tmp2));
    QFile planted(temp + "corltmp1.tmp");
    ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
    EXPECT_EQ(planted.readAll(), QByteArray("keep"));
}

// The transfer's folder is the user's own: one that someone else made, or could change, or that
// leads elsewhere, is left alone and a new private one is used.
TEST_F(OpenClose, TemporaryFilesGoToAFolderOnlyTheUserCanReach)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pointPort(1, pty.path());
    const QByteArray usableTemp = qgetenv("TMPDIR");
    const QString elsewhere = folder("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The planted entry takes exactly the name the library would otherwise use, so each row tests
    // whether that entry is avoided.
    const QString name = QStringLiteral("Dunmere-%1").arg(::geteuid());
    const struct {
        const char *what;
        // A plant that cannot be made counts as a test failure, and its row is skipped instead of
        // running the open.
        std::function<bool(const QString &)> plant; // false: cannot be set up here
    } cases[] = {
        {"a link to another folder", [&](const QString &at) { return QFile::link(elsewhere, at); }},
        {"a folder others may write",
         [](const QString &at) {
             return QDir().mkpath(at) && ::chmod(QFile::encodeName(at).constData(), 0777) == 0;
         }},
        {"a plain file", [](const QString &at) { return QFile(at).open(QIODevice::WriteOnly); }},
        // Only root can give a folder away; the suite runs as root in CI.
        {"a folder of another user",
         [](const QString &at) {
             return QDir().mkpath(at) && ::chown(QFile::encodeName(at).constData(), 4242, 4242) == 0;
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own TMPDIR (temp1 to temp4), so one row's planted entry cannot affect
        // another.
        const QString temp = folder(QStringLiteral("temp%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(temp));
        const QString planted = temp + name;
        if (!c.plant(planted)) {
            ADD_FAILURE() << "cannot plant " << c.what << " (not root?)";
            continue;
        }
        const QFileInfo before(planted);
        qputenv("TMPDIR", temp.toLocal8Bit());
        const int handle = YmComOpen(nullptr, "COM1", 115200);
        ASSERT_GT(handle, 0);
        // used is the folder that holds Tmp1File; it must sit directly in TMPDIR under a new name
        // with a dash suffix, rather than being the planted entry.
        const QFileInfo used(QFileInfo(comm::ComForm->Tmp1File).path());
        EXPECT_EQ(used.path() + QLatin1Char('/'), temp);
        EXPECT_TRUE(used.fileName().startsWith(name + QLatin1Char('-'))) << used.fileName().toStdString();
        EXPECT_FALSE(used.isSymLink());
        EXPECT_EQ(used.ownerId(), ::geteuid());
        // 0x0077 covers the group and other bits of Qt's permission flags, so the folder must be
        // reachable by its owner only.
        EXPECT_EQ(used.permissions() & 0x0077, 0) << std::hex << used.permissions();
        EXPECT_EQ(YmComClose(handle), 0);
        // The planted entry must come out of the open and close with the same link state, owner
        // and permissions it had before.
        const QFileInfo after(planted);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.ownerId(), before.ownerId());
        EXPECT_EQ(after.permissions(), before.permissions());
        qputenv("TMPDIR", usableTemp);
    }
    // Nothing was written through the planted link.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(OpenClose, NotReadyRefusesSilently)
{
    // The fixture had initialised, so this reset returns the library to not ready before any call.
    comm::resetLibraryState();
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pointPort(1, pty.path());
    EXPECT_EQ(YmComOpen(nullptr, "COM1", 115200), -1);
    QByteArray name = "stale";
    QByteArray fields = "stale";
    EXPECT_EQ(YmSendFile(1, "x.txt", "", ""), 4);
    EXPECT_EQ(YmSendBnf(1, "x.bnf", "", ""), 4);
    EXPECT_EQ(YmRecvFile(1, "", 0, 0, name, fields), 4);
    // The name output is cleared to empty even on a refusal.
    EXPECT_EQ(name, QByteArray());
    // When not ready, close answers 3 for any handle, including -1.
    EXPECT_EQ(YmComClose(1), 3);
    EXPECT_EQ(YmComClose(-1), 3);
    EXPECT_EQ(ui.messageBoxCount(), 0);
}

TEST_F(OpenClose, LowerCaseNameOpensTheUpperCasePortOnce)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pointPort(3, pty.path());
    const int handle = YmComOpen(nullptr, "com3", 460800);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(ui.messageBoxCount(), 0);
    EXPECT_EQ(comm::YmHandle, handle);
    // The port name is stored as the caller wrote it, while the device comes from the COM3
    // mapping.
    EXPECT_EQ(comm::PortName, QString("com3"));
    ASSERT_TRUE(comm::ComForm);
    EXPECT_EQ(comm::ComForm->windowTitle(), QString("通信ポート com3 460800 bps"));
    EXPECT_FALSE(comm::ComForm->isVisible());
    // The temporary files, made empty, in the temporary folder's own subfolder.
    const QString temp = QDir::tempPath() + QStringLiteral("/Dunmere-%1/").arg(::geteuid());
    EXPECT_TRUE(comm::ComForm->Tmp1File.startsWith(temp + "corltmp1-"));
    EXPECT_TRUE(comm::ComForm->Tmp2File.startsWith(temp + "corltmp2-"));
    EXPECT_EQ(QFileInfo(comm::ComForm->Tmp1File).size(), 0);
    EXPECT_EQ(QFileInfo(comm::ComForm->Tmp2File).size(), 0);
    EXPECT_EQ(comm::ComForm->LogFile, YmLogFileName());

    // A second open returns the open port whatever it asks for.
    EXPECT_EQ(YmComOpen(nullptr, "COM5", 9600), handle);
    EXPECT_EQ(YmComOpen(nullptr, "COMX", 1), handle);
    EXPECT_EQ(ui.messageBoxCount(), 0);

    EXPECT_EQ(YmComClose(handle), 0);
    EXPECT_EQ(comm::YmHandle, -1);
    EXPECT_EQ(comm::PortName, QString());
    EXPECT_FALSE(comm::ComForm);
    // Closed, the port can be had again; the new handle is not the old one.
    const int again = YmComOpen(nullptr, "COM3", 115200);
    EXPECT_GT(again, 0);
    // Handles are not reused, so a stale handle from before the close is refused with 3.
    EXPECT_NE(again, handle);
    EXPECT_EQ(YmComClose(handle), 3);
    EXPECT_EQ(YmComClose(again), 0);
}

TEST_F(OpenClose, ClosingWithAForeignHandleLeavesThePortOpen)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pointPort(1, pty.path());
    // With nothing open, -1 matches the open handle and reads as a cancel.
    EXPECT_EQ(YmComClose(-1), 1); // nothing open
    const int handle = YmComOpen(nullptr, "COM1", 115200);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(YmComClose(handle + 1), 3);
    EXPECT_EQ(YmComClose(-1), 3);
    EXPECT_EQ(comm::YmHandle, handle);
    EXPECT_TRUE(comm::ComForm);
    // Still usable: a guard other than the handle's answers.
    QByteArray name;
    QByteArray fields;
    // The missing receive folder yields 5, which shows the handle passed its guard.
    EXPECT_EQ(YmRecvFile(handle, (folder("gone") + "missing").toLocal8Bit(), 0, 0, name, fields), 5);
    EXPECT_EQ(YmComClose(handle), 0);
    EXPECT_EQ(YmComClose(handle), 3);
}

TEST_F(OpenClose, TransferGuardsThroughTheLibrary)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pointPort(1, pty.path());
    QByteArray name;
    QByteArray fields;
    // No port open: -1 is the open handle, so it reads as a cancel.
    EXPECT_EQ(YmSendFile(-1, "x.txt", "", ""), 1);
    EXPECT_EQ(YmRecvFile(-1, "", 0, 0, name, fields), 1);
    EXPECT_EQ(YmSendFile(4, "x.txt", "", ""), 3);
    const int handle = YmComOpen(nullptr, "COM1", 115200);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(YmSendFile(-1, "x.txt", "", ""), 3);
    EXPECT_EQ(YmSendBnf(handle + 1, "x.txt", "", ""), 3);
    // Busy is set by hand to reach the busy guard without a real transfer.
    comm::Busy = true; // as while a transfer runs
    EXPECT_EQ(YmSendFile(handle, "x.txt", "", ""), 4);
    EXPECT_EQ(YmSendBnf(handle, "x.txt", "", ""), 4);
    EXPECT_EQ(YmRecvFile(handle, "", 0, 0, name, fields), 4);
    // Even while busy, a foreign handle answers 3, because the handle check comes before busy.
    EXPECT_EQ(YmSendFile(handle + 1, "x.txt", "", ""), 3);
    comm::Busy = false;
    // Guard refusals are silent; no box or dialog is shown.
    EXPECT_EQ(ui.messageBoxCount(), 0);
    EXPECT_TRUE(ui.fileDialogs().empty());
}

TEST_F(OpenClose, RefusedSendsStartNothing)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pointPort(1, pty.path());
    const int handle = YmComOpen(nullptr, "COM1", 115200);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(writeFile(txFolder + "plain.txt", "x\r\n"));
    EXPECT_EQ(YmSendFile(handle, "plain.txt", "", ""), 7);
    EXPECT_EQ(YmSendFile(handle, "none.pd4", "", ""), 6);
    EXPECT_EQ(YmSendBnf(handle, "plain.txt", "TOOLONGNAME.BNF", "500"), 8);
    // A cancelled file dialog is a cancel; it starts in the default send folder.
    EXPECT_EQ(YmSendFile(handle, "", "", ""), 1);
    ASSERT_EQ(ui.fileDialogs().size(), 1u);
    EXPECT_EQ(ui.fileDialogs()[0].text, txFolder);
    // A chosen record file without a width file.
    ui.queueFileName(txFolder + "plain.txt");
    // The path is a folder, so the dialog opens there; the chosen file has no width file, so it is
    // refused with 7 even though a field list was given.
    EXPECT_EQ(YmSendFile(handle, rxFolder.toLocal8Bit(), "", "1,2"), 7);
    ASSERT_EQ(ui.fileDialogs().size(), 2u);
    EXPECT_EQ(ui.fileDialogs()[1].text, rxFolder);
    // No refused send started a worker or put bytes on the line.
    EXPECT_FALSE(comm::ComForm->YmThread);
    EXPECT_EQ(pty.drain(100), QByteArray());
    EXPECT_EQ(YmComClose(handle), 0);
}

TEST_F(OpenClose, LogFileNameFollowsTheOpenPortAndMode)
{
    const QDate today = QDate::currentDate();
    const struct {
        int mode;
        QString suffix;
    } cases[] = {
        {0, today.toString("_yyyy_MM_dd")},
        {1, today.toString("_yyyy_MM")},
        {2, today.toString("_yyyy")},
    };
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pointPort(2, pty.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        comm::resetLibraryState();
        storeSettings({{"LogFileMode", c.mode}, {"LogEnable", 1}});
        ASSERT_TRUE(YmInitialize());
        // With no port open, the port part of the name is left out.
        EXPECT_EQ(YmLogFileName(), logFolder + "CRL" + c.suffix + ".log"); // no port open
        const int handle = YmComOpen(nullptr, "COM2", 115200);
        ASSERT_GT(handle, 0);
        EXPECT_EQ(YmLogFileName(), logFolder + "CRLCOM2" + c.suffix + ".log");
        // With logging on, the open creates the log file.
        EXPECT_TRUE(QFile::exists(YmLogFileName())); // logging on: opened once at the open
        EXPECT_EQ(YmComClose(handle), 0);
    }
}

// ---------------------------------------------------------------- result messages

TEST(ErrorMessages, TextsCaptionsAndIcons)
{
    // kind selects the caption and code selects the text; kinds 6, 7 and -1 share one caption.
    // Codes 1 and 2 show nothing, and 19 and -3 fall back to the same text as 9.
    testsupport::RecordingUi ui;
    const struct {
        int kind;
        int code;
        const char *text; // null: nothing shown
        const char *caption;
    } cases[] = {
        {0, 0, "正常終了", "プログラム転送"},
        {1, 1, nullptr, nullptr},
        {1, 2, nullptr, nullptr},
        {1, 3, "指定通信ハンドル不良", "業務設定データ送信"},
        {2, 4, "実行エラー（通信中）", "業務設定データ受信"},
        {3, 5, "指定フォルダが存在しない", "マスターファイル送信"},
        {4, 6, "送信ファイルが無い", "マスターファイル受信"},
        {5, 7, "ﾌｨｰﾙﾄﾞﾌｧｲﾙ(ﾃﾞｰﾀ)ｴﾗｰ", "データ送信"},
        {6, 8, "ＢＨＴファイル名が不良", "データ受信"},
        {7, 9, "通信エラー発生", "データ受信"},
        {-1, 10, "送信データエラー", "データ受信"},
        {0, 11, "ディスク空き容量不足", "プログラム転送"},
        {0, 12, "ファイルアクセスエラー", "プログラム転送"},
        {0, 13, "タイムアウト", "プログラム転送"},
        {0, 14, "リトライエラー", "プログラム転送"},
        {0, 15, "受信フィールドエラー", "プログラム転送"},
        {0, 16, "受信データエラー", "プログラム転送"},
        {0, 17, "受信バッファ読み取りエラー", "プログラム転送"},
        {0, 18, "送信バッファ書き込みエラー", "プログラム転送"},
        {0, 19, "通信エラー発生", "プログラム転送"},
        {0, -3, "通信エラー発生", "プログラム転送"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.code));
        ui.clear();
        YmErrorMsg(c.kind, c.code);
        if (!c.text) {
            EXPECT_EQ(ui.messageBoxCount(), 0);
            continue;
        }
        ASSERT_EQ(ui.messageBoxCount(), 1);
        const testsupport::UiEvent box = ui.messageBoxes()[0];
        EXPECT_EQ(box.text, QString::fromUtf8(c.text));
        EXPECT_EQ(box.caption, QString::fromUtf8(c.caption));
        EXPECT_TRUE(box.style.foreground);
        EXPECT_EQ(box.style.buttons, platform::MsgButtons::Ok);
        // Only success gets the information icon with task modality; every other code gets the
        // stop icon with application modality.
        if (c.code == 0) {
            EXPECT_EQ(box.style.icon, MsgIcon::Information);
            EXPECT_EQ(box.style.modality, MsgModality::Task);
        } else {
            EXPECT_EQ(box.style.icon, MsgIcon::Stop);
            EXPECT_EQ(box.style.modality, MsgModality::Application);
        }
    }
}

// ---------------------------------------------------------------- real transfers

class RealTransfer : public LibraryTest {};

TEST_F(RealTransfer, SendsARecordFileFromTheDefaultFolderToTheSimulator)
{
    const QString inbox = folder("inbox");
    TerminalSim sim(folder("sim"), {"--inbox", inbox.chopped(1)});
    ASSERT_TRUE(sim.ready());
    pointPort(1, sim.device());
    storeSettings();
    ASSERT_TRUE(YmInitialize());
    ASSERT_TRUE(writeFile(txFolder + "data.csv", "A,B\r\nCC,DDDD\r\n"));
    // Widths 3 and 2 fit the first field and cut the second: A,B becomes "A  B " and CC,DDDD
    // becomes "CC DD".
    ASSERT_TRUE(writeFile(txFolder + "data.fld", "3,2\r\n"));

    const int handle = YmComOpen(nullptr, "COM1", 115200);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(YmSendFile(handle, "data.csv", "", ""), 0) << sim.log().toStdString();
    // After a successful send, Busy is cleared again and the progress window is hidden.
    EXPECT_FALSE(comm::Busy);
    EXPECT_FALSE(comm::ComForm->isVisible());
    EXPECT_EQ(YmComClose(handle), 0);
    EXPECT_EQ(readFile(inbox + "DATA.CSV"), QByteArray("A  B \r\nCC DD\r\n"));
    EXPECT_EQ(readFile(inbox + "DATA.FLD"),
              QByteArray("* created by BHT\r\nfile\tDATA.CSV\r\nsize\t14\r\nrecords\t2\r\nfields\t3 2\r\n"));
    YmErrorMsg(5, 0);
    ASSERT_EQ(ui.messageBoxCount(), 1);
    EXPECT_EQ(ui.messageBoxes()[0].text, QString("正常終了"));
}

TEST_F(RealTransfer, ReceivesIntoTheDefaultFolderAndHandsBackNameAndFields)
{
    const QString outbox = folder("outbox");
    ASSERT_TRUE(writeFile(outbox + "DATA.DAT", "ABCD1XY\r\nEFGH2ZW\r\n"));
    TerminalSim sim(folder("sim"), {"--outbox", outbox.chopped(1), "--fields", "4,1,2"});
    ASSERT_TRUE(sim.ready());
    pointPort(1, sim.device());
    storeSettings({{"LogEnable", 1}});
    ASSERT_TRUE(YmInitialize());

    const int handle = YmComOpen(nullptr, "COM1", 115200);
    ASSERT_GT(handle, 0);
    // The stale values must be replaced by what the terminal reports.
    QByteArray name = "stale";
    QByteArray fields = "stale";
    EXPECT_EQ(YmRecvFile(handle, "", 0, 0, name, fields), 0) << sim.log().toStdString();
    EXPECT_EQ(name, QByteArray("DATA.DAT"));
    EXPECT_EQ(fields, QByteArray("4,1,2"));
    EXPECT_EQ(readFile(rxFolder + "DATA.DAT"), QByteArray("ABCD1XY\r\nEFGH2ZW\r\n"));
    // The log name is read before closing because, once the port is closed, the name no longer
    // contains the port.
    const QString log = YmLogFileName();
    EXPECT_EQ(YmComClose(handle), 0);
    const QByteArray logged = readFile(log);
    EXPECT_TRUE(logged.contains("DATA.DAT")) << logged.toStdString();
    // The log is compared in CP932 bytes, the encoding the library writes it in.
    EXPECT_TRUE(logged.contains(platform::cp932::encode(u"受信  正常終了"))) << logged.toStdString();
}

} // namespace
