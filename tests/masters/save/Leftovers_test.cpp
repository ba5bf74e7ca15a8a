// What a save cut short before its journal stood left where files cannot be made unnamed goes with
// the next open or save of the master; anything that is not provably such a save's stays as it is.
#include "SaveFixture.h"

#include "masters/MasterEditModel.h"
#include "tests/support/RecordingUiService.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace masterstest;
using namespace savetest;

namespace {

using LeftoversTest = SaveFixture;

const QString MasterNew = QStringLiteral(".master.dat.harbrook-new-Ab12Cd");
const QString Part = QStringLiteral(".master.dat.harbrook-part-Ab12Cd");
const QString WidthNew = QStringLiteral(".master.fld.harbrook-new-Ab12Cd");
const QString Kept = QStringLiteral(".master.dat.harbrook-old-Ab12Cd");
const QString Journal = QStringLiteral(".master.dat.harbrook-save-Ab12Cd");
const QString DoneJournal = QStringLiteral(".master.dat.harbrook-done-Ab12Cd");
const QString OtherMastersNew = QStringLiteral(".other.dat.harbrook-new-Ab12Cd");

TEST_F(LeftoversTest, OnlyTheOperatorsOwnFilesOfASaveNoJournalIsLeftOfGo)
{
    const struct {
        const char *what;
        QStringList ours;      // plain files of the operator's
        QStringList strangers; // plain files of another user's
        QStringList links;     // links of the operator's, to a file of the operator's elsewhere
        QStringList gone;
    } cases[] = {
        {"the new master", {MasterNew}, {}, {}, {MasterNew}},
        {"the new pair and the journal still under its part name",
         {MasterNew, WidthNew, Part},
         {},
         {},
         {MasterNew, WidthNew, Part}},
        {"a copy of an old file still under the part name", {Part}, {}, {}, {Part}},
        // ITEM.DAT and ITEM.TXT share ITEM.fld: nothing beside the master proves it this one's.
        {"a new width file alone", {WidthNew}, {}, {}, {}},
        {"the new master beside a journal that stays", {MasterNew, Journal}, {}, {}, {}},
        {"the new master beside a done journal that stays", {MasterNew, DoneJournal}, {}, {}, {}},
        // It may hold the only copy of an old master.
        {"the old master's second name", {Kept}, {}, {}, {}},
        {"another master's new file", {OtherMastersNew}, {}, {}, {}},
        {"a link at the new master's name", {}, {}, {MasterNew}, {}},
        {"another user's new master", {}, {MasterNew}, {}, {}},
        {"the new width file beside another user's new master", {WidthNew}, {MasterNew}, {}, {}},
    };
    const QString elsewhere = casePath("elsewhere.dat");
    ASSERT_TRUE(writeFile(elsewhere, "the operator's own\r\n"));
    for (const auto &c : cases) {
        if (!c.strangers.isEmpty() && ::geteuid() != 0)
            continue; // another user's file takes root (chown)
        for (const bool bySave : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (bySave ? ", then a save" : ", then an open"));
            ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
            writeOldPair();
            for (const QString &name : c.ours + c.strangers) {
                // A journal here is one of a save cut short while it was written.
                ASSERT_TRUE(writeFile(casePath("m/") + name, name.contains(QStringLiteral("-save-")) ||
                                                                     name.contains(QStringLiteral("-done-"))
                                                                 ? QByteArray()
                                                                 : "planted " + name.toUtf8() + "\r\n"));
            }
            for (const QString &name : c.strangers)
                ASSERT_EQ(::chown(QFile::encodeName(casePath("m/") + name).constData(), 65534, 65534), 0);
            for (const QString &name : c.links)
                ASSERT_TRUE(QFile::link(elsewhere, casePath("m/") + name));
            QMap<QString, QByteArray> expected = snapshot(casePath("m"));
            for (const QString &name : c.gone)
                ASSERT_EQ(expected.remove(name), 1);

            if (bySave) {
                QString error;
                EXPECT_TRUE(save(&error)) << error.toStdString();
                expectNewPair();
                expected[QStringLiteral("master.dat")] = "file:" + newRecords(30);
                expected[QStringLiteral("master.fld")] = "file:5,3,4\r\n";
            } else {
                testsupport::RecordingUiService ui;
                masters::MasterEditModel model(ui);
                EXPECT_TRUE(model.openFile(master, {}));
                EXPECT_EQ(model.recordCount(), 40);
            }
            EXPECT_EQ(snapshot(casePath("m")), expected);
            EXPECT_EQ(readFile(elsewhere), QByteArray("the operator's own\r\n"));
        }
    }
}

} // namespace
