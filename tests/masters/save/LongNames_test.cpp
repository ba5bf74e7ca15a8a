// Masters whose names come near the longest name a folder takes: the hidden names of their saves
// must still fit, and still belong to that master alone.
#include "SaveFixture.h"

#include "masters/MasterEditModel.h"
#include "masters/file/WidthFile.h"
#include "masters/save/SaveJournal.h"
#include "tests/support/RecordingUiService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using masters::SaveStep;
using namespace masterstest;
using namespace savetest;

namespace {

// n Japanese characters of three bytes each between lead and tail.
QString japanese(const char *lead, int n, const char *tail)
{
    // Each QChar(0x5546) encodes to three bytes, so a name's byte length is its lead and tail
    // bytes plus 3n. For example, 80 characters with .DAT give 240 + 4 = 244 bytes.
    return QString::fromLatin1(lead) + QString(n, QChar(0x5546)) + QString::fromLatin1(tail);
}

struct LongName {
    const char *what;
    QString name;
};

// The lengths run up to 255 bytes, the bound the next test holds every hidden name to. At 254
// bytes the odd one-byte lead shifts where the name is cut, and at 255 bytes the master itself
// uses the last byte.
const LongName longNames[] = {
    {"238 bytes", japanese("", 78, ".DAT")},
    {"244 bytes", japanese("", 80, ".DAT")},
    // The head of the hidden names is cut inside a character here.
    {"254 bytes", japanese("x", 83, ".DAT")},
    {"255 bytes", japanese("", 83, "xy.DAT")},
};

// Counts the bytes of the file name alone, encoded as file names are, and not the bytes of the
// whole path.
qsizetype bytes(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).fileName()).size();
}

class LongNameTest : public SaveFixture {
protected:
    // Points master and widthFile at the given name in folder m, and checks that encoding kept the
    // name's byte count.
    void use(const QString &name)
    {
        master = casePath("m/" + name);
        widthFile = masters::widthFilePath(master);
        ASSERT_EQ(bytes(master), QFile::encodeName(name).size());
    }
    // Clears folder m and writes the old pair again, so each case starts from the same files.
    void restart()
    {
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        writeOldPair();
    }
    // Gives the two names the folder should hold after a clean save, sorted so they compare with
    // files().
    QStringList pair() const
    {
        QStringList names{QFileInfo(master).fileName(), QFileInfo(widthFile).fileName()};
        names.sort();
        return names;
    }
};

TEST_F(LongNameTest, EveryHiddenNameFitsAndIsWholeCharacters)
{
    for (const LongName &c : longNames) {
        SCOPED_TRACE(c.what);
        use(c.name);
        const QString suffix = QStringLiteral("Ab12Cd");
        // Covers every hidden name a save can make for the master and its width file, plus the
        // lock's name.
        for (const QString &path :
             {masters::journalPath(master, suffix, false), masters::journalPath(master, suffix, true),
              masters::keptPath(master, suffix), masters::madePath(master, suffix),
              masters::keptPath(widthFile, suffix), masters::madePath(widthFile, suffix),
              masters::lockPath(master)}) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_LE(bytes(path), 255);
            const QString name = QFileInfo(path).fileName();
            // Each hidden name must keep a dot and at least 60 of the master's leading characters,
            // with or without the x lead, so shortening never drops the head.
            EXPECT_TRUE(name.startsWith(QStringLiteral(".") + QString(60, QChar(0x5546))) ||
                        name.startsWith(QStringLiteral(".x") + QString(60, QChar(0x5546))));
            EXPECT_TRUE(name.contains(QStringLiteral(".harbrook-")));
            // A replacement character would show that a multibyte character was split when the
            // name was cut to fit.
            EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
        }
    }
}

TEST_F(LongNameTest, AShortenedJournalNameBelongsToItsMasterAndNoOther)
{
    const QString master = japanese("", 80, ".DAT");
    // The true form of journalPath is the done journal's name, which journalName reports back
    // below.
    const QString name =
        QFileInfo(masters::journalPath("/m/" + master, QStringLiteral("Ab12Cd"), true)).fileName();
    const auto mine = masters::journalName(name, master);
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(mine->suffix, QStringLiteral("Ab12Cd"));
    EXPECT_TRUE(mine->done);
    // The head of the shortened name, and another long name with the same head, are other masters;
    // so is a short master whose name is the shortened stem itself.
    const QString head = name.mid(1, name.indexOf(QStringLiteral(".harbrook-")) - 1);
    const QString stem = name.left(name.indexOf(QStringLiteral("-done-")));
    // None of these may claim the journal: the cut head, a name differing only in its extension, a
    // name one character longer, or the stem with or without -done.
    for (const QString &other :
         {head, japanese("", 80, ".FLD"), japanese("", 81, ".DAT"), stem.mid(1), stem.mid(1) + "-done"}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_FALSE(masters::journalName(name, other).has_value());
    }
}

TEST_F(LongNameTest, OpensAndSavesThroughTheEditor)
{
    for (const LongName &c : longNames) {
        SCOPED_TRACE(c.what);
        use(c.name);
        restart();
        testsupport::RecordingUiService ui;
        masters::MasterEditModel model(ui);
        ASSERT_TRUE(model.openFile(master, {}))
            << (ui.messageBoxes().empty() ? std::string() : ui.messageBoxes()[0].text.toStdString());
        EXPECT_EQ(model.recordCount(), 40);
        // One inserted blank record of 18 bytes (8 plus 10, from the width file) goes in front of
        // the 40 old records.
        model.InsBtnClick();
        ASSERT_TRUE(model.saveFile(master))
            << (ui.messageBoxes().empty() ? std::string() : ui.messageBoxes()[0].text.toStdString());
        EXPECT_EQ(readFile(master), QByteArray(18, ' ') + "\r\n" + numberedRecords(40));
        EXPECT_EQ(readFile(widthFile), QByteArray("8,10\r\n"));
        EXPECT_EQ(files(), pair());
    }
}

TEST_F(LongNameTest, ASaveKilledAtAnyStepIsSettledByTheNextOpen)
{
    for (const LongName &c : longNames) {
        use(c.name);
        // Steps run from 1 to one past KeptRemoved, so every point where killedAt can stop the
        // save is covered.
        for (int step = 1; step <= static_cast<int>(SaveStep::KeptRemoved) + 1; ++step) {
            SCOPED_TRACE(testing::Message() << c.what << ", killed at step " << step);
            restart();
            ASSERT_TRUE(killedAt(step));
            testsupport::RecordingUiService ui;
            masters::MasterEditModel model(ui);
            ASSERT_TRUE(model.openFile(master, {}))
                << (ui.messageBoxes().empty() ? std::string() : ui.messageBoxes()[0].text.toStdString());
            // Step numbers are one past the SaveStep values. A kill up to FoldersSynced+1 still
            // ends with the old pair, and any later kill ends with the new pair.
            if (step <= static_cast<int>(SaveStep::FoldersSynced) + 1)
                expectOldPair();
            else
                expectNewPair();
            EXPECT_EQ(files(), pair());
        }
    }
}

} // namespace
