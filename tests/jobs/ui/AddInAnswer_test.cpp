// A settings program's answer taken by the job settings editor, saved and opened again through
// the editor's tool buttons: a parameter the job file cannot hold is refused, and the file keeps
// one 500-byte line per record and every job.

#include "JobsUiTestSupport.h"

#include "jobs/ui/SetGyoumu.h"

#include "jobs/AddInHandOff.h"
#include "jobs/BnfFile.h"
#include "jobs/LetterCodes.h"
#include "platform/Cp932.h"
#include "platform/Registry.h"
#include "tests/support/RecordingUiService.h"
#include "tests/support/TestIsolation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using jobsuitest::casePath;
using jobsuitest::readFile;

// The lengths of the lines as a reader that ends a line at CR or LF sees them, and whether every
// line ends in CR LF.
struct LineShape {
    std::vector<qsizetype> lengths;
    bool crLfOnly = true;
};

LineShape shapeOf(const QByteArray &file)
{
    LineShape shape;
    qsizetype start = 0;
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (file[i] != '\r' && file[i] != '\n')
            continue;
        shape.lengths.push_back(i - start);
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
            ++i;
        else
            shape.crLfOnly = false;
        start = i + 1;
    }
    if (start != file.size())
        shape.lengths.push_back(file.size() - start);
    return shape;
}

// A job's add-in strings in a form the test prints readably.
std::vector<std::string> texts(const jobs::AddInStrings &data)
{
    std::vector<std::string> out;
    for (const QByteArray &s : data)
        out.push_back(s.toStdString());
    return out;
}

// An add-in job for TEST.PD4 with two add-in lines, then a receive job.
void writeStartingSet(const QString &path)
{
    TSetData set;
    InitSetData(set);
    set.GyCount = 2;
    TGyData &addIn = set.GyData[0];
    addIn.GyName = QStringLiteral("ADDIN");
    addIn.GyMode = GyModeIndex(u'X');
    addIn.PName = QStringLiteral("TEST.PD4");
    addIn.AddInCount = 2;
    addIn.AddInData[0] = platform::cp932::encode(QStringLiteral("OLD0 旧設定"));
    addIn.AddInData[1] = "OLD1";
    addIn.AddInData[2] = "OLD2";
    TGyData &receive = set.GyData[1];
    receive.GyName = QStringLiteral("SECONDJOB");
    receive.GyMode = GyModeIndex(u'R');
    receive.RName = QStringLiteral("RECV.DAT");
    ASSERT_EQ(SaveBnf(path, set, BasePageValues(), [](const QString &name) { return name == "TEST.PD4"; }),
              BnfResult::Ok);
}

class AddInAnswerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The settings program ends once the test has left its answer in the key.
        folder = jobsuitest::folderWithSettingsProgram(
            QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done\n").arg(released).toUtf8());
        writeStartingSet(file);
    }

    // The editor shown, with the file opened through its tool button.
    void start(TSetGyForm &form)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        open(form);
    }

    void open(TSetGyForm &form)
    {
        ui.queueFileName(file);
        if (form.EditFlag)
            ui.queueAnswer(platform::MsgResult::Yes);
        form.OpenTBtn->click();
    }

    void save(TSetGyForm &form)
    {
        ui.queueFileName(file);
        form.SaveTBtn->click();
    }

    // Presses the job page's "アドインプログラム設定" for the first job; the program confirms with
    // SetCount 5 and the six strings given.
    void answer(TSetGyForm &form, const std::array<QString, AddInBlockCount> &para)
    {
        QFile::remove(released);
        QTimer::singleShot(0, [&] {
            platform::TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(jobs::AddInHandOffKey, true));
            ASSERT_TRUE(reg.WriteInteger(QStringLiteral("SetCount"), 5));
            for (int k = 0; k < AddInBlockCount; ++k) {
                ASSERT_TRUE(reg.WriteString(QStringLiteral("Para%1").arg(k), para[std::size_t(k)]));
            }
            ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Result"), 1));
            reg.CloseKey();
            QFile(released).open(QIODevice::WriteOnly);
        });
        form.DspList->setCurrentRow(1);
        emit form.DspList->itemClicked(form.DspList->currentItem());
        ASSERT_EQ(form.Set().TmpGyNo, 0);
        form.AddInSetBtn->click();
    }

    testsupport::RecordingUi ui;
    const QString released = casePath(QStringLiteral("answered"));
    const QString file = casePath(QStringLiteral("SET.BNF"));
    QString folder;
};

TEST_F(AddInAnswerTest, AParameterWithAControlByteIsRefusedAndTheFileKeepsEveryJob)
{
    struct Bad {
        const char *name;
        QString bytes;
        const char *reason;
    };
    const Bad bads[] = {
        {"CR", QStringLiteral("\r"), "改行(CR)"},
        {"LF", QStringLiteral("\n"), "改行(LF)"},
        {"CR LF", QStringLiteral("\r\n"), "改行(CR)"},
        {"NUL", QString(QChar(u'\0')), "制御文字(0x00)"},
    };
    for (int k = 0; k < AddInBlockCount; ++k) {
        for (const Bad &bad : bads) {
            SCOPED_TRACE(testing::Message() << "Para" << k << " " << bad.name);
            writeStartingSet(file);
            const QByteArray before = readFile(file);
            TSetGyForm form(folder, QStringLiteral("COM1"), 115200);
            start(form);
            ASSERT_EQ(form.Set().GyCount, 2);
            const TGyData old = form.Set().GyData[0];

            std::array<QString, AddInBlockCount> para;
            for (int i = 0; i < AddInBlockCount; ++i)
                para[std::size_t(i)] = QStringLiteral("NEW%1").arg(i);
            para[std::size_t(k)] =
                QStringLiteral("FIRST") + bad.bytes + QStringLiteral("SECONDJOB           R");
            ui.clear();
            answer(form, para);

            ASSERT_EQ(ui.messageBoxCount(), 1);
            const testsupport::UiEvent box = ui.messageBoxes()[0];
            EXPECT_EQ(box.text.toStdString(),
                      QStringLiteral("設定プログラムから返された設定値(Para%1)に%2が含まれています。\r\n"
                                     "業務データに保存できないため、設定値を取り込みませんでした。")
                          .arg(k)
                          .arg(QString::fromUtf8(bad.reason))
                          .toStdString());
            EXPECT_EQ(box.caption.toStdString(), "アドインプログラム設定");
            EXPECT_EQ(box.style.icon, platform::MsgIcon::Exclamation);
            EXPECT_EQ(form.Set().GyData[0].AddInCount, old.AddInCount);
            EXPECT_EQ(texts(form.Set().GyData[0].AddInData), texts(old.AddInData));
            EXPECT_FALSE(form.ChangeFlag);

            save(form);
            EXPECT_EQ(ui.messageBoxCount(), 1) << ui.messageBoxes().back().text.toStdString();
            const QByteArray saved = readFile(file);
            const LineShape shape = shapeOf(saved);
            EXPECT_TRUE(shape.crLfOnly);
            EXPECT_EQ(shape.lengths, std::vector<qsizetype>(5, 500));
            EXPECT_TRUE(saved == before) << "the job file changed";

            open(form);
            ASSERT_EQ(form.Set().GyCount, 2);
            EXPECT_EQ(texts(form.Set().GyData[0].AddInData), texts(old.AddInData));
            EXPECT_EQ(form.Set().GyData[1].GyName.toStdString(), "SECONDJOB");
            EXPECT_EQ(form.Set().GyData[1].GyMode, GyModeIndex(u'R'));
        }
    }
}

// What settings programs write (blanks, half-width kana, double-byte text, a backslash byte of
// code page 932) is taken and saved as it came.
TEST_F(AddInAnswerTest, AnAnswerOfPrintableTextIsTakenSavedAndOpened)
{
    TSetGyForm form(folder, QStringLiteral("COM1"), 115200);
    start(form);
    const QString first = QStringLiteral("  日付ｶﾅ 表\\~①  ");
    answer(form, {first, QStringLiteral("P1 "), QStringLiteral("P2"), QStringLiteral("P3"),
                  QStringLiteral("P4"), QStringLiteral("P5")});
    EXPECT_EQ(ui.messageBoxCount(), 0) << ui.messageBoxes().back().text.toStdString();
    EXPECT_EQ(form.Set().GyData[0].AddInCount, 5);
    EXPECT_TRUE(form.ChangeFlag);

    save(form);
    const LineShape shape = shapeOf(readFile(file));
    EXPECT_TRUE(shape.crLfOnly);
    EXPECT_EQ(shape.lengths, std::vector<qsizetype>(8, 500));
    open(form);
    ASSERT_EQ(form.Set().GyCount, 2);
    const TGyData &job = form.Set().GyData[0];
    EXPECT_EQ(job.AddInCount, 5);
    EXPECT_EQ(platform::cp932::decode(job.AddInData[0]).left(first.size()), first);
    EXPECT_EQ(job.AddInData[1].left(4), QByteArray("P1  "));
    EXPECT_EQ(job.AddInData[5].trimmed(), QByteArray("P5"));
    EXPECT_EQ(form.Set().GyData[1].GyName.toStdString(), "SECONDJOB");
}

// A line end that reached the set some other way stops the save with its reason; the file on
// disk stays as it was.
TEST_F(AddInAnswerTest, TheSaveRefusesALineEndAndKeepsTheFile)
{
    const QByteArray before = readFile(file);
    TSetGyForm form(folder, QStringLiteral("COM1"), 115200);
    start(form);
    form.Set().GyData[0].AddInData[1] = "FIRST\nSECONDJOB           R";
    save(form);
    ASSERT_EQ(ui.messageBoxCount(), 1);
    EXPECT_EQ(ui.messageBoxes()[0].text.toStdString(), "業務データに改行を含む値があるため保存できません。");
    EXPECT_EQ(ui.messageBoxes()[0].caption.toStdString(), "業務データエラー");
    EXPECT_TRUE(readFile(file) == before) << "the job file changed";
}

} // namespace
