// Another user's entry at a name the save means to take, put there before the save or while it runs:
// it stays as it is, the operator's other files stay as they are, and the old master stays whole.
#include "SaveFixture.h"

#include "masters/MasterEditModel.h"
#include "masters/save/MasterSave.h"
#include "tests/support/RecordingUiService.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using masters::SaveStep;
using namespace masterstest;
using namespace savetest;

namespace {

constexpr uid_t Stranger = 65534;

class ForeignEntryTest : public SaveFixture {
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "another user's files take root (chown)";
        ASSERT_EQ(::chmod(QFile::encodeName(testsupport::caseFolder()).constData(), 0755), 0);
    }

    // A fresh sticky shared folder, with the old master alone in it or nothing.
    void shareFolder(bool withMaster)
    {
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(casePath("m")));
        if (withMaster)
            writeOldPair(false);
        ASSERT_EQ(::chmod(QFile::encodeName(casePath("m")).constData(), 01777), 0);
    }
};

uid_t ownerOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
}

// What the stranger puts at a name while the save runs, once every hidden name is the save's.
QString plantAt;
bool plantFolder = false;
bool plantWhenNamesTaken(SaveStep step)
{
    if (step != SaveStep::NamesTaken)
        return true;
    const QByteArray path = QFile::encodeName(plantAt);
    if (plantFolder) {
        EXPECT_EQ(::mkdir(path.constData(), 0755), 0);
    } else {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "theirs\n", 7), 7);
        ::close(fd);
    }
    EXPECT_EQ(::lchown(path.constData(), Stranger, Stranger), 0);
    return true;
}

// A name that was free when the save began (the width file's of a master that has none, or a new
// master's) is taken by the stranger just before the save puts its file there: the save fails saying
// so, the stranger's entry stays, the old master stays, and nothing of the save is left.
TEST_F(ForeignEntryTest, AnEntryPutAtAFreeNameMeanwhileStaysAndTheOldMasterStays)
{
    for (const bool firstSave : {false, true}) {
        for (const bool folder : {false, true}) {
            SCOPED_TRACE(testing::Message() << (folder ? "a folder" : "a file") << " put at the "
                                            << (firstSave ? "new master's name" : "width file's name"));
            shareFolder(!firstSave);
            const QString taken = firstSave ? master : widthFile;
            plantAt = taken;
            plantFolder = folder;
            masters::setSaveStepHook(plantWhenNamesTaken);
            QString error;
            EXPECT_FALSE(save(&error));
            masters::setSaveStepHook(nullptr);
            EXPECT_EQ(error, QStringLiteral("「%1」を保存できませんでした。%2「%3」の名前が、保存の途中で%4に"
                                            "使われたためです。マスターは保存前のままです。")
                                 .arg(master,
                                      firstSave ? QStringLiteral("マスター")
                                                : QStringLiteral("フィールド情報のファイル"),
                                      taken,
                                      folder ? QStringLiteral("フォルダー")
                                             : QStringLiteral("利用者「nobody」のファイル")));
            QMap<QString, QByteArray> expected{
                {QFileInfo(taken).fileName(), folder ? QByteArray("folder") : QByteArray("file:theirs\n")}};
            if (!firstSave)
                expected.insert(QStringLiteral("master.dat"), "file:" + numberedRecords(40));
            EXPECT_EQ(snapshot(casePath("m")), expected);
            EXPECT_EQ(ownerOf(taken), Stranger);

            // Once the stranger takes it away, the old master opens as it was, with nothing to settle.
            ASSERT_TRUE(folder ? QDir(taken).removeRecursively() : QFile::remove(taken));
            testsupport::RecordingUiService ui;
            masters::MasterEditModel model(ui);
            EXPECT_EQ(model.openFile(master, [] { return std::optional(OldWidths); }), !firstSave);
            EXPECT_EQ(ui.messageBoxCount(), firstSave ? 1 : 0);
            if (!firstSave) {
                EXPECT_EQ(model.recordCount(), 40);
            }
            EXPECT_EQ(files(), firstSave ? QStringList() : QStringList{"master.dat"});
        }
    }
}

// A link at the width file's name is followed only when it is the operator's own, and never to the
// master itself: the save refuses, naming the link, and touches nothing.
TEST_F(ForeignEntryTest, ALinkAtTheWidthFileNameIsFollowedOnlyWhenItIsTheOperatorsAndNotToTheMaster)
{
    const struct {
        const char *what;
        const char *target;
        bool strangers;
    } links[] = {
        {"the stranger's, to another file of the operator's", "other.dat", true},
        {"the stranger's, to the master", "master.dat", true},
        {"the operator's own, to the master", "master.dat", false},
    };
    for (const auto &link : links) {
        SCOPED_TRACE(link.what);
        shareFolder(true);
        ASSERT_TRUE(writeFile(casePath("m/other.dat"), "precious\r\n"));
        const QByteArray at = QFile::encodeName(widthFile);
        ASSERT_EQ(::symlink(link.target, at.constData()), 0);
        if (link.strangers) {
            ASSERT_EQ(::lchown(at.constData(), Stranger, Stranger), 0);
        }
        const auto before = snapshot(casePath("m"));
        QString error;
        EXPECT_FALSE(save(&error));
        EXPECT_EQ(error,
                  link.strangers
                      ? QStringLiteral("「%1」は利用者「nobody」が置いたリンクのため、保存できません。")
                            .arg(widthFile)
                      : QStringLiteral("「%1」はマスター「%2」そのものを指すリンクのため、保存できません。")
                            .arg(widthFile, master));
        EXPECT_EQ(snapshot(casePath("m")), before);

        // Without the link the save goes through.
        ASSERT_TRUE(QFile::remove(widthFile));
        ASSERT_TRUE(save(&error)) << error.toStdString();
        expectNewPair();
        EXPECT_EQ(readFile(casePath("m/other.dat")), QByteArray("precious\r\n"));
    }
}

} // namespace
