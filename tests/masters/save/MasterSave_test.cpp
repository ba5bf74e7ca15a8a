/*
 * Drives the master save through kills, failed steps, full disks and links, and checks each time
 * that the folder ends with the old or the new master and width file and nothing else.
 * setSaveStepHook runs a function at each SaveStep, and a false return fails the save there.
 * killedAt(step) runs a save killed at that numbered step and returns false once a save ran past
 * every step. setRecoveryStepHook lets recoverInterruptedSave be killed the same way, and the next
 * openFile or recoverInterruptedSave settles what was left. The last tests check that
 * SaveJournal::parse accepts only an unaltered journal closed with the key, and that Sha256
 * matches QCryptographicHash.
 */
#include "SaveFixture.h"

#include "masters/MasterEditModel.h"
#include "masters/file/RecordStore.h"
#include "masters/save/MasterSave.h"
#include "masters/save/SaveJournal.h"
#include "masters/save/SaveRecovery.h"
#include "masters/save/Sha256.h"
#include "tests/support/FileSystemFaults.h"
#include "tests/support/RecordingUiService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using masters::SaveStep;
using namespace masterstest;
using namespace savetest;

namespace {

// failingStep counts one past the SaveStep value, so setting it to k fails the save at the step
// whose value is k-1.
int failingStep = 0;
bool failAtStep(SaveStep step)
{
    return static_cast<int>(step) + 1 != failingStep;
}

using MasterSaveTest = SaveFixture;

TEST_F(MasterSaveTest, AKillAtAnyStepLeavesTheOldOrTheNewPairOnceTheNextOpenRan)
{
    const QStringList pair{"master.dat", "master.fld"};
    // The master named by its full path, and by its name alone from its folder, as a tool gives it.
    for (const bool relative : {false, true}) {
        int killed = 0;
        // The loop has no bound of its own. It stops when killedAt reports a save that finished
        // unkilled, and the count checked afterwards shows how many kill points there were.
        for (int step = 1;; ++step) {
            SCOPED_TRACE(testing::Message()
                         << (relative ? "relative" : "absolute") << " path, killed at step " << step);
            ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
            writeOldPair();
            if (!killedAt(step, relative))
                break;
            ++killed;
            testsupport::RecordingUiService ui;
            masters::MasterEditModel model(ui);
            const bool opened = model.openFile(master, {});
            ASSERT_TRUE(opened) << (ui.messageBoxes().empty() ? std::string()
                                                              : ui.messageBoxes()[0].text.toStdString());
            // Settling a killed save must show no message box.
            EXPECT_EQ(ui.messageBoxCount(), 0);
            // Until the journal is gone the old pair holds; after it, the new one.
            if (step <= static_cast<int>(SaveStep::FoldersSynced) + 1) {
                expectOldPair();
                EXPECT_EQ(model.MstFld, OldWidths);
                EXPECT_EQ(model.recordCount(), 40);
            } else {
                expectNewPair();
                EXPECT_EQ(model.MstFld, NewWidths);
                EXPECT_EQ(model.recordCount(), 30);
            }
            EXPECT_EQ(files(), pair);
        }
        // Every kill point was reached, one more than KeptRemoved's value.
        EXPECT_EQ(killed, static_cast<int>(SaveStep::KeptRemoved) + 1);
        expectNewPair(); // the run that was not stopped
        EXPECT_EQ(files(), pair);
    }
}

// recoverySteps counts the recovery hook's calls in the child. Reaching recoveryStopAt kills the
// child with SIGKILL, so none of its cleanup runs.
int recoveryStopAt = 0;
int recoverySteps = 0;
void stopRecoveryAtStep()
{
    if (++recoverySteps == recoveryStopAt)
        ::raise(SIGKILL);
}

// A recovery killed after any of its renames and removals is finished by the next open.
TEST_F(MasterSaveTest, ARecoveryKilledAtAnyStepIsFinishedByTheNextOpen)
{
    const QStringList pair{"master.dat", "master.fld"};
    for (const bool relative : {false, true}) {
        int recoveriesKilled = 0;
        // Saves are killed at the steps numbered JournalWritten+1 through KeptRemoved. For each
        // one, the recovery is killed at its first, second and later hook calls until it finishes.
        for (int step = static_cast<int>(SaveStep::JournalWritten) + 1;
             step <= static_cast<int>(SaveStep::KeptRemoved); ++step) {
            for (int recoveryStep = 1;; ++recoveryStep) {
                SCOPED_TRACE(testing::Message()
                             << (relative ? "relative" : "absolute") << " path, save killed at step " << step
                             << ", recovery at step " << recoveryStep);
                ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
                writeOldPair();
                ASSERT_TRUE(killedAt(step, relative));
                // The recovery runs in a forked child, so SIGKILL stops it for real without ending
                // the test process. _exit leaves out the child's exit handlers.
                const pid_t child = ::fork();
                if (child == 0) {
                    const QString path = masterPathIn(relative);
                    recoveryStopAt = recoveryStep;
                    masters::setRecoveryStepHook(stopRecoveryAtStep);
                    ::_exit(masters::recoverInterruptedSave(path).ok() ? 0 : 1);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                // A child that was not killed ran the recovery to its end, which must have
                // succeeded, and that ends the inner loop.
                const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
                if (!killed) {
                    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                }
                testsupport::RecordingUiService ui;
                masters::MasterEditModel model(ui);
                ASSERT_TRUE(model.openFile(master, {}));
                EXPECT_EQ(ui.messageBoxCount(), 0);
                if (step <= static_cast<int>(SaveStep::FoldersSynced) + 1) {
                    expectOldPair();
                } else {
                    expectNewPair();
                }
                EXPECT_EQ(files(), pair);
                if (!killed)
                    break;
                ++recoveriesKilled;
            }
        }
        // More than ten kills across the steps shows that the hook really cut recoveries short.
        EXPECT_GT(recoveriesKilled, 10);
    }
}

TEST_F(MasterSaveTest, TheNextSaveAfterAKillCleansUpAndWrites)
{
    const struct {
        bool oldMaster;
        bool oldWidthFile;
    } starts[] = {{true, true}, {true, false}, {false, false}};
    for (const auto &start : starts) {
        for (const SaveStep step :
             {SaveStep::MasterWritten, SaveStep::JournalWritten, SaveStep::MasterReplaced,
              SaveStep::WidthReplaced, SaveStep::JournalRemoved}) {
            SCOPED_TRACE(testing::Message() << "old master " << start.oldMaster << ", old width file "
                                            << start.oldWidthFile << ", step " << static_cast<int>(step));
            ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(casePath("m")));
            if (start.oldMaster)
                writeOldPair(start.oldWidthFile);
            // killedAt takes the step number, which is one past the SaveStep value.
            ASSERT_TRUE(killedAt(static_cast<int>(step) + 1));
            // Before the next save the old pair (or none) is put back.
            if (step < SaveStep::JournalRemoved) {
                ASSERT_TRUE(masters::recoverInterruptedSave(master).ok());
                if (start.oldMaster)
                    expectOldPair(start.oldWidthFile);
                else
                    EXPECT_EQ(files(), QStringList());
            }
            QString error;
            // The save then runs over whatever the kill or the recovery left, and must end with
            // just the new pair.
            ASSERT_TRUE(save(&error)) << error.toStdString();
            expectNewPair();
            EXPECT_EQ(files(), (QStringList{"master.dat", "master.fld"}));
        }
    }
}

TEST_F(MasterSaveTest, AFailureAtAnyStepKeepsTheOldPairAndLeavesNothing)
{
    const QStringList pair{"master.dat", "master.fld"};
    for (int step = 1; step <= static_cast<int>(SaveStep::KeptRemoved) + 1; ++step) {
        SCOPED_TRACE("failed at step " + std::to_string(step));
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        writeOldPair();
        failingStep = step;
        // The hook makes the save fail at the chosen step. It is reset right afterwards so that
        // later saves run unhooked.
        masters::setSaveStepHook(failAtStep);
        QString error;
        const bool saved = save(&error);
        masters::setSaveStepHook(nullptr);
        // A failure up to the step numbered FoldersSynced+1 must refuse the save. A later failure
        // still counts as saved, because the new pair is already in place.
        if (step <= static_cast<int>(SaveStep::FoldersSynced) + 1) {
            EXPECT_FALSE(saved);
            EXPECT_FALSE(error.isEmpty());
            expectOldPair();
            EXPECT_EQ(files(), pair);
        } else {
            // The new pair holds once the journal is gone; what is left goes with the next open.
            EXPECT_TRUE(saved) << error.toStdString();
            expectNewPair();
            // Recovery after such a save must keep the new pair and take away whatever the failed
            // step left.
            ASSERT_TRUE(masters::recoverInterruptedSave(master).ok());
            expectNewPair();
            EXPECT_EQ(files(), pair);
        }
    }
}

TEST_F(MasterSaveTest, AFullDiskAtAnyPointOfTheSaveKeepsTheOldPairAndLeavesNothing)
{
    int saved = 0;
    int refused = 0;
    // Free space runs from none to 16 pages of 4096 bytes, against new masters of 30 to 3000
    // records, so the disk fills at different points of the save.
    for (const int freePages : {0, 1, 2, 3, 4, 6, 16}) {
        for (const int records : {30, 600, 3000}) {
            SCOPED_TRACE(testing::Message() << freePages << " pages free, " << records << " new records");
            ASSERT_TRUE(writeFile(casePath("new.src"), newRecords(records)));
            // A 64 KiB file system lets writes really run out of space, and the test is skipped
            // when it cannot be mounted.
            testsupport::SmallFileSystem small(64 * 1024);
            if (!small.mounted())
                GTEST_SKIP() << small.why().toStdString();
            master = small.filePath("master.dat");
            widthFile = small.filePath("master.fld");
            writeOldPair();
            // Fill the rest, a page at a time, then give back the pages wanted.
            QFile filler(small.filePath("filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray page(4096, 'f');
            // Whole pages are written until one comes up short. The resize then gives back
            // freePages pages, clamped at zero.
            while (filler.write(page) == page.size()) {
            }
            filler.close();
            ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - freePages * 4096)));
            QString error;
            if (save(&error)) {
                ++saved;
                EXPECT_EQ(readFile(master), newRecords(records));
                EXPECT_EQ(readFile(widthFile), QByteArray("5,3,4\r\n"));
            } else {
                ++refused;
                EXPECT_FALSE(error.isEmpty());
                expectOldPair();
            }
            // Whichever way the save went, no hidden file of it may remain beside the filler and
            // the pair.
            EXPECT_EQ(QDir(small.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                      (QStringList{"filler", "master.dat", "master.fld"}));
        }
    }
    // Both outcomes must occur across the grid, or else the sizes missed the point where space
    // runs out.
    EXPECT_GT(saved, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(MasterSaveTest, AMasterThatIsALinkHasItsWidthFileBesideItsTarget)
{
    const QString target = casePath("real/target.dat");
    ASSERT_TRUE(writeFile(target, numberedRecords(40)));
    ASSERT_TRUE(writeFile(casePath("real/target.fld"), "8,10\r\n"));
    // A width file beside the link that does not belong to the records.
    ASSERT_TRUE(writeFile(widthFile, "4,4\r\n"));
    // master is a link to target, and the stale width file holding 4,4 lies beside the link.
    ASSERT_TRUE(QFile::link(target, master));

    testsupport::RecordingUiService ui;
    masters::MasterEditModel model(ui);
    ASSERT_TRUE(model.openFile(master, {}));
    // The widths come from target.fld beside the link's target, not from the file next to the
    // link.
    EXPECT_EQ(model.MstFld, OldWidths);
    EXPECT_EQ(model.recordCount(), 40);
    EXPECT_EQ(model.cell(2, 2), QStringLiteral("R0002"));

    ASSERT_TRUE(save());
    // The save writes through the link, which stays a link, and puts the width file beside the
    // target.
    EXPECT_TRUE(QFileInfo(master).isSymLink());
    EXPECT_EQ(readFile(target), newRecords(30));
    EXPECT_EQ(readFile(casePath("real/target.fld")), QByteArray("5,3,4\r\n"));
    EXPECT_EQ(readFile(widthFile), QByteArray("4,4\r\n"));
    EXPECT_EQ(QDir(casePath("real")).entryList(QDir::Files), (QStringList{"target.dat", "target.fld"}));

    // A link whose target bears a width file's name is refused like that name.
    ASSERT_TRUE(QFile::link(casePath("real/target.fld"), casePath("m/widths.dat")));
    EXPECT_FALSE(model.saveFile(casePath("m/widths.dat")));
    EXPECT_FALSE(model.openFile(casePath("m/widths.dat"), {}));
    ASSERT_EQ(ui.messageBoxCount(), 2);
    // The save's message and the open's message differ in wording, and both name the link's target
    // rather than the link.
    EXPECT_EQ(ui.messageBoxes()[0].text, QStringLiteral("target.fld\r\nのファイル名は指定できません。"));
    EXPECT_EQ(ui.messageBoxes()[1].text, QStringLiteral("target.fld\r\nのファイルは指定できません。"));
    EXPECT_EQ(readFile(casePath("real/target.fld")), QByteArray("5,3,4\r\n"));
}

// The journal names files of the master's folder only: a width file that is a link is saved through
// within that folder, and one that leads elsewhere is not touched.
TEST_F(MasterSaveTest, AWidthFileThatIsALinkIsSavedThroughOnlyWithinTheMastersFolder)
{
    const struct {
        const char *what;
        QString target;
        bool saves;
    } links[] = {
        {"to a file beside it", casePath("m/widths-2.fld"), true},
        {"to a file beside it, through its folder's parent", casePath("m/../m/widths-3.fld"), true},
        {"to another folder", casePath("elsewhere/widths.fld"), false},
    };
    for (const auto &link : links) {
        SCOPED_TRACE(link.what);
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        ASSERT_TRUE(QDir(casePath("elsewhere")).removeRecursively());
        ASSERT_TRUE(writeFile(master, numberedRecords(40)));
        ASSERT_TRUE(writeFile(link.target, "8,10\r\n"));
        ASSERT_TRUE(QFile::link(link.target, widthFile));
        QString error;
        EXPECT_EQ(save(&error), link.saves) << error.toStdString();
        EXPECT_TRUE(QFileInfo(widthFile).isSymLink());
        EXPECT_EQ(readFile(master), link.saves ? newRecords(30) : numberedRecords(40));
        EXPECT_EQ(readFile(link.target), link.saves ? QByteArray("5,3,4\r\n") : QByteArray("8,10\r\n"));
        // After a save the folder holds the master, the link and its target. After a refusal it
        // holds only the master and the link.
        EXPECT_EQ(QDir(casePath("m")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                  link.saves ? 3 : 2);
        if (!link.saves) {
            // A refusal names the width file's link in its message.
            EXPECT_TRUE(error.contains(widthFile)) << error.toStdString();
        }
    }
}

} // namespace

namespace {

// A fixed 32-byte key closes the sample journal, and parse must accept only text closed with this
// key.
const QByteArray Key(32, 'k');

// The sample has an absolute non-ASCII folder and a lower-cased master name with a blank. It has
// no oldWidth, and every identity carries the same 64-character digest.
masters::SaveJournal sampleJournal()
{
    const QByteArray digest(64, 'a');
    masters::SaveJournal journal;
    journal.suffix = QStringLiteral("Ab12Cd");
    journal.folder = "/media/stick/マスター";
    journal.masterName = QByteArray("マスター 1.dat").toLower();
    journal.widthName = "m 1.fld";
    journal.oldMaster = masters::FileIdentity{800, 1000, digest};
    journal.newMaster = masters::FileIdentity{420, 1000, digest};
    journal.newWidth = masters::FileIdentity{7, 1000, digest};
    return journal;
}

TEST(SaveJournal, OnlyTheWholeTextOfAJournalClosedWithTheKeyParses)
{
    const QByteArray text = sampleJournal().text(Key);
    const std::optional<masters::SaveJournal> parsed = masters::SaveJournal::parse(text, Key);
    ASSERT_TRUE(parsed.has_value());
    // A parsed journal writes back the same text byte for byte, so parse and text agree on every
    // field.
    EXPECT_EQ(parsed->text(Key), text);
    EXPECT_EQ(parsed->masterName, sampleJournal().masterName);
    EXPECT_EQ(parsed->newWidth, sampleJournal().newWidth);
    EXPECT_FALSE(parsed->oldWidth.has_value());

    // changedDigit turns the 4 of the new master's 420 into 7, a one-character change that the
    // check must catch.
    QByteArray changedDigit = text;
    changedDigit[changedDigit.indexOf(" 420 ") + 1] = '7';
    QByteArray withNul = text;
    withNul.insert(text.size() / 2, '\0');
    QByteArray crlf = text;
    crlf.replace("\n", "\r\n");
    QByteArray huge = text;
    huge += QByteArray(10 * 1024 * 1024, 'x');
    // What anyone could compute: the plain digest of the text, as journals were closed before.
    const QByteArray body = text.left(text.indexOf("check "));
    // publicCheck recomputes the check line as the unkeyed SHA-256 of the body, and that must not
    // pass.
    const QByteArray publicCheck =
        body + "check " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
    masters::SaveJournal withPath = sampleJournal();
    withPath.widthName = "../elsewhere/m 1.fld";
    masters::SaveJournal up = sampleJournal();
    up.masterName = "..";
    masters::SaveJournal relativeFolder = sampleJournal();
    relativeFolder.folder = "stick/m";
    masters::SaveJournal noDigest = sampleJournal();
    noDigest.newMaster.digest.clear();
    // Each entry alone must make parse fail. The entries cover a wrong or empty key, a changed
    // version line, altered line ends and size, a NUL, a lost or extra line, a name leading out of
    // the folder, a relative folder and a missing digest.
    const struct {
        const char *what;
        QByteArray text;
        QByteArray key;
    } broken[] = {
        {"another key", text, QByteArray(32, 'K')},
        {"no key", text, QByteArray()},
        {"a public check", publicCheck, Key},
        {"another version", QByteArray(text).replace("master save 4", "master save 2"), Key},
        {"the version before", "harbrook master save 1\nmaster Ab12Cd\nwidth -\n", Key},
        {"CR LF lines", crlf, Key},
        {"empty", "", Key},
        {"10 MB", huge, Key},
        {"a NUL", withNul, Key},
        {"a changed number", changedDigit, Key},
        {"no last line end", text.chopped(1), Key},
        {"a line more", text + "extra\n", Key},
        {"a width file out of the folder", withPath.text(Key), Key},
        {"a master name that leaves the folder", up.text(Key), Key},
        {"a folder by a relative path", relativeFolder.text(Key), Key},
        {"a file without its digest", noDigest.text(Key), Key},
    };
    for (const auto &b : broken) {
        SCOPED_TRACE(b.what);
        EXPECT_FALSE(masters::SaveJournal::parse(b.text, b.key).has_value());
    }
}

} // namespace

namespace {

// The digest of whole masters gives SHA-256 itself, however the bytes arrive: around the 64-byte
// blocks and the padding's boundary at 56, and in pieces of any size.
TEST(Sha256, GivesTheSameDigestAsTheStandardOne)
{
    // The bytes come from a fixed formula, so every run hashes the same data, which is long enough
    // to cross many blocks.
    QByteArray data;
    for (int i = 0; i < 3 * 1024 * 1024 + 77; ++i)
        data += char(i * 131 + i / 251);
    // The sizes sit at 55, 56 and 64 and one block further on, where padding can spill into
    // another block, alongside an empty input and a large one.
    for (const qsizetype size : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 3 * 1024 * 1024 + 77}) {
        // Pieces of 1, 7, 64 and 100000 bytes fill blocks partly, exactly, and many at once.
        for (const qsizetype piece : {1, 7, 64, 100000}) {
            SCOPED_TRACE(testing::Message() << size << " bytes in pieces of " << piece);
            const QByteArray bytes = data.left(size);
            masters::Sha256 hash;
            for (qsizetype at = 0; at < size; at += piece)
                hash.addData(QByteArrayView(bytes.constData() + at, std::min(piece, size - at)));
            EXPECT_EQ(hash.hexResult(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
            // A digest taken starts the next one afresh.
            hash.addData(bytes);
            EXPECT_EQ(hash.hexResult(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
    }
}

} // namespace
