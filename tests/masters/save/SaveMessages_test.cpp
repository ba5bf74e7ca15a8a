// What the operator is told where a save cannot be proven or cannot start, and that nothing is
// touched meanwhile.
#include "SaveFixture.h"

#include "masters/MasterEditModel.h"
#include "masters/save/SaveJournalKey.h"
#include "tests/support/RecordingUiService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using masters::SaveStep;
using namespace masterstest;
using namespace savetest;

namespace {

using SaveMessagesTest = SaveFixture;

struct Opened {
    bool opened = false;
    QString message; // the messages shown, one a line
};

Opened openMaster(const QString &path)
{
    testsupport::RecordingUiService ui;
    masters::MasterEditModel model(ui);
    Opened result;
    result.opened = model.openFile(path, {});
    QStringList messages;
    for (const auto &box : ui.messageBoxes())
        messages << box.text;
    result.message = messages.join(u'|');
    return result;
}

// The one entry of folder whose name contains part.
QString onlyEntry(const QString &folder, const QString &part)
{
    const QStringList names = entriesWith(folder, part);
    return names.size() == 1 ? folder + QLatin1Char('/') + names[0] : QString();
}

// A save cut short, then the operator's settings reset: without the key nothing proves the journal
// the operator's, so nothing is put back, and the open says why and where the old pair lies.
TEST_F(SaveMessagesTest, ASaveCutShortWhoseKeyIsGoneNamesTheKeyAndTheKeptFiles)
{
    const struct {
        const char *what;
        SaveStep killedAfter;
        bool opens; // the pair on disk fits together
    } cases[] = {
        {"the master replaced", SaveStep::MasterReplaced, false},
        {"the old pair still in place", SaveStep::WidthKept, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        writeOldPair();
        ASSERT_TRUE(killedAt(static_cast<int>(c.killedAfter) + 1));
        const QString keyFile = masters::saveJournalKeyPath();
        ASSERT_TRUE(QFile::remove(keyFile));
        const QString journal = onlyEntry(casePath("m"), QStringLiteral(".harbrook-save-"));
        const QString keptMaster = onlyEntry(casePath("m"), QStringLiteral(".master.dat.harbrook-old-"));
        const QString keptWidths = onlyEntry(casePath("m"), QStringLiteral(".master.fld.harbrook-old-"));
        ASSERT_FALSE(journal.isEmpty());
        // The names the message gives hold the old pair.
        ASSERT_EQ(readFile(keptMaster), numberedRecords(40));
        ASSERT_EQ(readFile(keptWidths), QByteArray("8,10\r\n"));
        const auto before = snapshot(casePath("m"));

        const Opened opened = openMaster(master);
        const std::string shown = opened.message.toStdString();
        EXPECT_EQ(opened.opened, c.opens) << shown;
        EXPECT_TRUE(
            opened.message.contains(QStringLiteral("保存の鍵「") + keyFile + QStringLiteral("」がない")))
            << shown;
        EXPECT_TRUE(opened.message.contains(journal)) << shown;
        if (!c.opens) {
            EXPECT_TRUE(opened.message.contains(keptMaster + QStringLiteral(" → master.dat"))) << shown;
            EXPECT_TRUE(opened.message.contains(keptWidths + QStringLiteral(" → master.fld"))) << shown;
            EXPECT_FALSE(opened.message.contains(QStringLiteral("バックアップ"))) << shown;
        }
        EXPECT_EQ(snapshot(casePath("m")), before);
        EXPECT_FALSE(QFileInfo::exists(keyFile)); // an open makes no key
    }
}

} // namespace
