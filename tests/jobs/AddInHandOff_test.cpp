/*
 * Tests the registry hand-off between a job and a settings program. WriteAddInHandOff fills the
 * key before a program runs, ReadAddInAnswer reads what the program left there, and EditorAnswer
 * or AddJobAnswer turn that into blocks under their own count and missing-value rules. Each case
 * first lays down the key through leave, then calls the code under test and checks the key or the
 * target afterwards. AddInSetPrg joins writing, running a program listed in a settings folder and
 * taking its answer: it returns 2 when the program is unlisted or cannot be run, 0 when nothing is
 * taken, and 1 when the answer is taken. Boxes shown on the way are captured by RecordingUi.
 */
#include "jobs/AddInHandOff.h"
#include "platform/Cp932.h"
#include "platform/Registry.h"
#include "platform/RegistryFile.h"
#include "tests/jobs/SettingsProgramFolder.h"
#include "tests/support/RecordingUiService.h"
#include "tests/support/TestIsolation.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

using namespace jobs;

namespace {

// The key as a settings program left it; nullopt leaves a value out.
struct Left {
    std::optional<int> Result;
    std::optional<int> SetCount;
    // Index k becomes the value name Para<k>; a nullopt at k leaves only that value absent, and
    // later entries are still written.
    std::vector<std::optional<const char *>> Para;
};

// Removing the store file first means values from an earlier case, such as a Para5 from AllSix,
// cannot leak into a case that leaves them out. ASSERT_TRUE inside this void helper only returns
// from leave, so the calling test carries on after a failed write.
void leave(const Left &left)
{
    QFile::remove(platform::registry::storePath());
    platform::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AddInHandOffKey, true));
    if (left.Result) {
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Result"), *left.Result));
    }
    if (left.SetCount) {
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("SetCount"), *left.SetCount));
    }
    for (std::size_t k = 0; k < left.Para.size(); ++k) {
        if (left.Para[k]) {
            ASSERT_TRUE(reg.WriteString(QStringLiteral("Para%1").arg(k), QString::fromUtf8(*left.Para[k])));
        }
    }
}

// Fills entries in list order, each re-encoded from UTF-8 to the CP932 bytes a job holds. Entries
// past the list stay empty, so strings({"a", "b"}) leaves index 2 onward as empty byte arrays.
AddInStrings strings(std::initializer_list<const char *> list)
{
    AddInStrings out{};
    int k = 0;
    for (const char *s : list)
        out[std::size_t(k++)] = platform::cp932::encode(QString::fromUtf8(s));
    return out;
}

// Six values, Para0 to Para5, so a key laid down with it holds every value that a count of up to
// five can reach.
const std::vector<std::optional<const char *>> AllSix{"p0", "p1", "p2", "p3", "p4", "p5"};

} // namespace

TEST(AddInHandOffTest, EditorReadBackClamps)
{
    struct Case {
        const char *name;
        Left left;
        std::optional<AddInBlocks> expected;
    };
    // The editor's read clamps SetCount to at most 5 and cuts it at the first missing Para,
    // because block n uses Para0 to Para n. With count 3 and Para2 absent, the count drops to 1
    // and only p0 and p1 are taken. A count that is zero, negative or absent, a missing Para0, or
    // a zero or absent Result gives no answer. Any non-zero Result counts as confirmed.
    const Case cases[] = {
        {"count above five", {1, 7, AllSix}, AddInBlocks{5, strings({"p0", "p1", "p2", "p3", "p4", "p5"})}},
        {"para2 missing",
         {1, 3, {"p0", "p1", std::nullopt, "p3", "p4", "p5"}},
         AddInBlocks{1, strings({"p0", "p1"})}},
        {"count zero", {1, 0, AllSix}, std::nullopt},
        {"count missing", {1, {}, AllSix}, std::nullopt},
        {"count negative", {1, -2, AllSix}, std::nullopt},
        {"para0 missing", {1, 2, {std::nullopt, "p1", "p2"}}, std::nullopt},
        // A program that answers Para0 alone (Olvide) is taken with an empty Para1.
        {"para1 missing", {1, 1, {"日付", std::nullopt, "stale2"}}, AddInBlocks{1, strings({"日付", ""})}},
        {"result false", {0, 1, AllSix}, std::nullopt},
        {"result missing", {{}, 1, AllSix}, std::nullopt},
        {"result any non-zero", {7, 2, AllSix}, AddInBlocks{2, strings({"p0", "p1", "p2"})}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        leave(c.left);
        // leave rebuilds the whole key for each case, so the cases share no values and their order
        // does not matter.
        EXPECT_EQ(EditorAnswer(ReadAddInAnswer()), c.expected);
    }
}

TEST(AddInHandOffTest, AddJobReadBackClamps)
{
    struct Case {
        const char *name;
        Left left;
        bool taken;
        AddInBlocks expected;
    };
    // What AddGyDat held before; entries above the count that were not visited keep their contents.
    const AddInBlocks before{3, strings({"o0", "o1", "o2", "o3", "o4", "o5"})};
    // The add-job read is looser. An absent or zero count reads as 1 and a count of 9 as 5. With
    // count 4 and Para3 missing, the count drops to 2, Para3 is blanked, and Para4 and Para5 keep
    // o4 and o5. A missing Para0 leaves both Para0 and Para1 empty even though p1 was left. A zero
    // or absent Result returns false and leaves target untouched.
    const Case cases[] = {
        {"count missing", {1, {}, AllSix}, true, {1, strings({"p0", "p1", "o2", "o3", "o4", "o5"})}},
        {"para0 missing", {1, 1, {std::nullopt, "p1"}}, true, {1, strings({"", "", "o2", "o3", "o4", "o5"})}},
        {"para1 missing", {1, 1, {"p0"}}, true, {1, strings({"p0", "", "o2", "o3", "o4", "o5"})}},
        {"count zero", {1, 0, AllSix}, true, {1, strings({"p0", "p1", "o2", "o3", "o4", "o5"})}},
        {"count nine", {1, 9, AllSix}, true, {5, strings({"p0", "p1", "p2", "p3", "p4", "p5"})}},
        {"para3 missing",
         {1, 4, {"p0", "p1", "p2", std::nullopt, "p4"}},
         true,
         {2, strings({"p0", "p1", "p2", "", "o4", "o5"})}},
        {"result false", {0, 2, AllSix}, false, before},
        {"result missing", {{}, 2, AllSix}, false, before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        leave(c.left);
        // Each case starts from a fresh copy of before, so any entry the read does not visit still
        // shows its o-value.
        AddInBlocks target = before;
        EXPECT_EQ(AddJobAnswer(ReadAddInAnswer(), target), c.taken);
        EXPECT_EQ(target, c.expected);
    }
}

TEST(AddInHandOffTest, WriteFillsTheKeyAndRemovesStaleStrings)
{
    struct Case {
        int count;
        int written; // Para values present afterwards
    };
    // SetCount is written as min(count, 5), and Para0 to Para SetCount are written. Count 0 writes
    // none, count 2 writes Para0 to Para2, and count 9 writes all six. The key is first left with
    // all six values, which shows that stale values above the new count are deleted.
    for (const Case &c : {Case{0, 0}, Case{1, 2}, Case{2, 3}, Case{5, 6}, Case{9, 6}}) {
        SCOPED_TRACE(c.count);
        leave({1, 5, AllSix});
        ASSERT_TRUE(
            WriteAddInHandOff(QStringLiteral("入荷検品"), c.count, strings({"a", "b", "c", "d", "e", "f"})));
        platform::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AddInHandOffKey, false));
        EXPECT_EQ(reg.ReadString(QStringLiteral("GyName")), QStringLiteral("入荷検品"));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("BhtType")), 800);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("SetCount")), std::min(c.count, 5));
        // Result is reset to false on each write, which is why a program that exits without
        // setting it leaves nothing to take.
        EXPECT_EQ(reg.ReadBool(QStringLiteral("Result")), false);
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(reg.ValueExists(QStringLiteral("Para%1").arg(k)), k < c.written);
            if (k < c.written) {
                // Para<k> holds the k-th input letter, so Para0 is "a" and Para2 is "c".
                EXPECT_EQ(reg.ReadString(QStringLiteral("Para%1").arg(k)), QString(QChar(u'a' + k)));
            }
        }
    }
}

TEST(AddInHandOffTest, ParametersKeepTheirBytesThroughTheStore)
{
    // Shift-JIS bytes the job holds, with double-byte and half-width characters.
    const QByteArray para = platform::cp932::encode(QStringLiteral("日付ｶﾅ\\~①  "));
    AddInStrings data{};
    data[0] = para;
    ASSERT_TRUE(WriteAddInHandOff(QStringLiteral("x"), 1, data));
    {
        // Plays the settings program's part: it confirms through Result and SetCount but leaves
        // Para0 as the writer stored it, so the read must return the very same bytes.
        platform::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AddInHandOffKey, true));
        ASSERT_TRUE(reg.WriteBool(QStringLiteral("Result"), true));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("SetCount"), 1));
    }
    const auto blocks = EditorAnswer(ReadAddInAnswer());
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->AddInData[0], para);
}

TEST(AddInHandOffTest, AStoreThatCannotBeWrittenStartsNothing)
{
    leave({1, 1, {"stale"}});
    const QString store = platform::registry::storePath();
    // Read-only permission on the store file makes the next write fail. Write permission is
    // restored straight after each check so that later cases and tests can use the store.
    ASSERT_TRUE(QFile::setPermissions(store, QFileDevice::ReadOwner));
    QString error;
    EXPECT_FALSE(WriteAddInHandOff(QStringLiteral("x"), 1, strings({"new", "new"}), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The add-job variant with a listed program then returns 0 and leaves AddGyDat alone.
    const QString folder = jobstest::folderWithSettingsProgram("TEST.PD4    prog                \r\n",
                                                               QStringLiteral("prog"), "exit 0\n");
    ASSERT_TRUE(QFile::setPermissions(store, QFileDevice::ReadOwner));
    AddInBlocks target{1, strings({"mine", ""})};
    // The store cannot be written, so AddInSetPrg returns 0 and target keeps its contents even
    // though TEST.PD4 is listed.
    EXPECT_EQ(AddInSetPrg(folder, QStringLiteral("TEST.PD4"), QStringLiteral("x"), target), 0);
    EXPECT_EQ(target, (AddInBlocks{1, strings({"mine", ""})}));
    QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(AddInHandOffTest, AddJobVariantRunsTheProgramAndReportsMissingOnes)
{
    testsupport::RecordingUi ui;
    // A settings program that confirms: it writes its answer through the same store.
    const QString folder = jobstest::folderWithSettingsProgram(
        "TEST.PD4    answer              \r\nGONE.PD4    missing             \r\n", QStringLiteral("answer"),
        "exit 0\n");

    AddInBlocks target{2, strings({"a", "b", "c"})};
    // NONE.PD4 is not in the list, so 2 comes back with no box. GONE.PD4 is listed under a program
    // name the folder was not given, which also returns 2 but shows one Stop box.
    EXPECT_EQ(AddInSetPrg(folder, QStringLiteral("NONE.PD4"), QStringLiteral("x"), target), 2);
    EXPECT_EQ(ui.messageBoxCount(), 0);
    EXPECT_EQ(AddInSetPrg(folder, QStringLiteral("GONE.PD4"), QStringLiteral("x"), target), 2);
    ASSERT_EQ(ui.messageBoxCount(), 1);
    EXPECT_EQ(ui.messageBoxes()[0].text, QStringLiteral("設定プログラムを実行できません。"));
    EXPECT_EQ(ui.messageBoxes()[0].style.icon, platform::MsgIcon::Stop);
    // The program ended without confirming: Result stays false, nothing is taken.
    EXPECT_EQ(AddInSetPrg(folder, QStringLiteral("TEST.PD4"), QStringLiteral("x"), target), 0);
    EXPECT_EQ(target, (AddInBlocks{2, strings({"a", "b", "c"})}));
}

TEST(AddInHandOffTest, ProgramNameCheck)
{
    struct Case {
        const char *name;
        AddInNameCheck expected;
    };
    // An empty name is Empty. X.PD4 and abc.pd4 are Ok, so the extension matches without regard to
    // case. .PD4 with no stem, the short a.pd and the wrong extension ABC.PD3 are Malformed.
    for (const Case &c :
         {Case{"", AddInNameCheck::Empty}, Case{"X.PD4", AddInNameCheck::Ok},
          Case{"a.pd", AddInNameCheck::Malformed}, Case{"abc.pd4", AddInNameCheck::Ok},
          Case{".PD4", AddInNameCheck::Malformed}, Case{"ABC.PD3", AddInNameCheck::Malformed}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckAddInName(QString::fromUtf8(c.name)), c.expected);
    }
    // The whole name is upper-cased, extension included.
    EXPECT_EQ(UpperAddInName(QStringLiteral("abc.pd4")), QStringLiteral("ABC.PD4"));
}

// Which bytes a taken string may hold: the job file's lines are text, so control bytes are
// refused with a box that names the Para value; everything a settings program writes as text
// (blanks, half-width kana, double-byte characters whose second byte is 0x5C or 0x7E) is held.
TEST(AddInHandOffTest, AnAnswerIsHeldOnlyWithoutControlBytes)
{
    testsupport::RecordingUi ui;
    // Replaces entry k of a six-entry answer and clears earlier boxes first, so after each call ui
    // holds only the boxes from that check.
    const auto check = [&](int count, int k, const QByteArray &text) {
        AddInBlocks answer{count, strings({"p0", "p1", "p2", "p3", "p4", "p5"})};
        answer.AddInData[std::size_t(k)] = text;
        ui.clear();
        return AddInAnswerFitsJobFile(answer);
    };
    // Every byte value is tried in Para3 under count 5. Bytes below 0x20 and 0x7F are refused with
    // exactly one box each, while every byte from 0x80 to 0xFF passes with none.
    for (int byte = 0; byte < 0x100; ++byte) {
        SCOPED_TRACE(byte);
        const bool control = byte < 0x20 || byte == 0x7F;
        EXPECT_EQ(check(5, 3, "ab" + QByteArray(1, char(byte)) + "cd"), !control);
        EXPECT_EQ(ui.messageBoxCount(), control ? 1 : 0);
    }
    for (const QString &text : {QStringLiteral("  表ソ十～ｶﾅ①  "), QStringLiteral("\\~")}) {
        EXPECT_TRUE(check(5, 0, platform::cp932::encode(text))) << text.toStdString();
    }

    // ESC in Para2 under count 2 is refused, and the box names both the value and the byte in hex.
    EXPECT_FALSE(check(2, 2, "x\x1by"));
    ASSERT_EQ(ui.messageBoxCount(), 1);
    EXPECT_EQ(ui.messageBoxes()[0].text.toStdString(),
              "設定プログラムから返された設定値(Para2)に制御文字(0x1B)が含まれています。\r\n"
              "業務データに保存できないため、設定値を取り込みませんでした。");
    EXPECT_EQ(ui.messageBoxes()[0].caption.toStdString(), "アドインプログラム設定");
    EXPECT_EQ(ui.messageBoxes()[0].style.icon, platform::MsgIcon::Exclamation);
    // An entry above the count is not taken, so it is not looked at.
    EXPECT_TRUE(check(2, 3, "x\ny"));
}

// The add-job dialog's hand-off takes none of an answer with a string the job file cannot hold.
TEST(AddInHandOffTest, AddJobVariantRefusesAnAnswerTheJobFileCannotHold)
{
    testsupport::RecordingUi ui;
    const QString released = testsupport::caseFolder() + QStringLiteral("/answered");
    // The settings program loops until the file at released exists. answerWith deletes that file
    // and queues a timer that writes the answer to the key and then creates the file, so the
    // answer is in place before the program ends. The timer fires only once control reaches a Qt
    // event loop while AddInSetPrg waits.
    const QString folder = jobstest::folderWithSettingsProgram(
        "TEST.PD4    answer              \r\n", QStringLiteral("answer"),
        QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done\n").arg(released).toUtf8());
    const auto answerWith = [&](const char *para1) {
        QFile::remove(released);
        // para1 is captured by value because the timer runs after answerWith has returned. The
        // other captures refer to names that live for the whole test.
        QTimer::singleShot(0, [&, para1] {
            leave({1, 2, {"q0", para1, "q2"}});
            QFile(released).open(QIODevice::WriteOnly);
        });
    };

    const AddInBlocks before{1, strings({"a", "b", "c"})};
    AddInBlocks target = before;
    answerWith("one\r\ntwo");
    // Para1 holds CR LF and fails the job-file check, so the call returns 0, target stays as
    // before, and one box names Para1 and CR.
    EXPECT_EQ(AddInSetPrg(folder, QStringLiteral("TEST.PD4"), QStringLiteral("x"), target), 0);
    EXPECT_EQ(target, before);
    ASSERT_EQ(ui.messageBoxCount(), 1);
    EXPECT_EQ(ui.messageBoxes()[0].text.toStdString(),
              "設定プログラムから返された設定値(Para1)に改行(CR)が含まれています。\r\n"
              "業務データに保存できないため、設定値を取り込みませんでした。");

    answerWith("one two");
    // A blank is plain text, so the answer is taken: the call returns 1, q0 to q2 replace a to c
    // with count 2, and no new box appears.
    EXPECT_EQ(AddInSetPrg(folder, QStringLiteral("TEST.PD4"), QStringLiteral("x"), target), 1);
    EXPECT_EQ(target, (AddInBlocks{2, strings({"q0", "one two", "q2"})}));
    EXPECT_EQ(ui.messageBoxCount(), 1);
}
