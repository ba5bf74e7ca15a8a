// Recovery acts only on proof: journals and kept files that are not what a save of ours left, and
// files that only look like a save's, stay as they are, byte for byte and where they are.
#include "SaveFixture.h"

#include "masters/MasterEditModel.h"
#include "masters/save/SaveJournal.h"
#include "masters/save/SaveJournalKey.h"
#include "masters/save/SaveRecovery.h"
#include "tests/support/RecordingUiService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using masters::SaveStep;
using namespace masterstest;
using namespace savetest;

namespace {

using SaveProofTest = SaveFixture;

int afterStep(SaveStep step)
{
    return static_cast<int>(step) + 1; // killed as the save reports the step done
}

// The save's journal in folder, under the name this version of the save gives it.
QString journalIn(const QString &folder)
{
    QStringList names = entriesWith(folder, QStringLiteral(".harbrook-save-"));
    names += entriesWith(folder, QStringLiteral("master.dat.saving"));
    return names.size() == 1 ? folder + QLatin1Char('/') + names[0] : QString();
}

QString keptMasterIn(const QString &folder)
{
    QStringList names = entriesWith(folder, QStringLiteral("master.dat.harbrook-old-"));
    names += entriesWith(folder, QStringLiteral("master.dat.old-"));
    return names.size() == 1 ? folder + QLatin1Char('/') + names[0] : QString();
}

// Puts a file in place by a rename, as a copy received from elsewhere arrives.
bool arrive(const QString &path, const QByteArray &bytes)
{
    const QString incoming = casePath("incoming.tmp");
    return writeFile(incoming, bytes) &&
           ::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()) == 0;
}

struct Opened {
    bool opened = false;
    QStringList messages;
    qint64 records = -1;
    std::vector<int> widths;
};

Opened openMaster(const QString &path)
{
    testsupport::RecordingUiService ui;
    masters::MasterEditModel model(ui);
    Opened result;
    result.opened = model.openFile(path, {});
    for (const auto &box : ui.messageBoxes())
        result.messages << box.text;
    if (result.opened) {
        result.records = model.recordCount();
        result.widths = model.MstFld;
    }
    return result;
}

// The open goes on with the old pair when it fits together, or refuses naming the master; either way
// it says once which journal it left alone.
void expectLeftAlone(const Opened &opened, const QString &journal, bool pairFits)
{
    const QString all = opened.messages.join(u'|');
    EXPECT_EQ(opened.opened, pairFits) << all.toStdString();
    ASSERT_EQ(opened.messages.size(), 1) << all.toStdString();
    EXPECT_TRUE(opened.messages[0].contains(journal)) << all.toStdString();
    if (pairFits) {
        EXPECT_EQ(opened.records, 40);
        EXPECT_TRUE(opened.messages[0].startsWith(journal + QStringLiteral("\r\n"))) << all.toStdString();
    }
}

void expectRefusal(const Opened &opened, const QString &journal)
{
    EXPECT_FALSE(opened.opened);
    ASSERT_EQ(opened.messages.size(), 1);
    EXPECT_TRUE(opened.messages[0].startsWith(casePath("m/master.dat") + QStringLiteral("\r\n")))
        << opened.messages[0].toStdString();
    EXPECT_TRUE(opened.messages[0].contains(journal)) << opened.messages[0].toStdString();
}

TEST_F(SaveProofTest, AStaleJournalOfANewMasterRemovesNoPairThatCameLater)
{
    for (const SaveStep step :
         {SaveStep::JournalWritten, SaveStep::MasterReplaced, SaveStep::WidthReplaced}) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(testing::Message() << "killed after step " << static_cast<int>(step)
                                            << (inPlace ? ", written over" : ", renamed in"));
            ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(casePath("m")));
            ASSERT_TRUE(killedAt(afterStep(step)));
            // A pair arrives under the master's name: copied over what is there, or renamed in.
            if (inPlace) {
                ASSERT_TRUE(writeFile(master, numberedRecords(40)));
                ASSERT_TRUE(writeFile(widthFile, "8,10\r\n"));
            } else {
                ASSERT_TRUE(arrive(master, numberedRecords(40)));
                ASSERT_TRUE(arrive(widthFile, "8,10\r\n"));
            }
            const auto before = snapshot(casePath("m"));
            const Opened opened = openMaster(master);
            EXPECT_TRUE(opened.opened) << opened.messages.join(u'|').toStdString();
            EXPECT_EQ(opened.records, 40);
            EXPECT_EQ(opened.widths, OldWidths);
            // The pair stays as it came; of the save's own files, those it can prove its own may go.
            const auto after = snapshot(casePath("m"));
            for (const QString &name : after.keys())
                EXPECT_EQ(after.value(name), before.value(name)) << name.toStdString();
            EXPECT_EQ(after.value("master.dat"), before.value("master.dat"));
            EXPECT_EQ(after.value("master.fld"), before.value("master.fld"));
            // And a save of it works beside any journal that stays.
            QString error;
            ASSERT_TRUE(save(&error)) << error.toStdString();
            expectNewPair();
        }
    }
}

TEST_F(SaveProofTest, AJournalThatIsALinkIsNotObeyed)
{
    // Another folder's save of a master of the same name that had no width file yet, cut short
    // between its renames.
    master = casePath("other/master.dat");
    widthFile = casePath("other/master.fld");
    writeOldPair(false);
    ASSERT_TRUE(killedAt(afterStep(SaveStep::MasterReplaced)));
    const QString otherJournal = journalIn(casePath("other"));
    ASSERT_FALSE(otherJournal.isEmpty());

    // Here: a pair whose width file is a link out of the folder, and the other journal linked in
    // under every name a journal of this master has.
    master = casePath("m/master.dat");
    widthFile = casePath("m/master.fld");
    ASSERT_TRUE(writeFile(master, numberedRecords(40)));
    ASSERT_TRUE(writeFile(casePath("outside/victim.fld"), "8,10\r\n"));
    ASSERT_TRUE(QFile::link(casePath("outside/victim.fld"), widthFile));
    ASSERT_TRUE(QFile::link(otherJournal, casePath("m/master.dat.saving")));
    ASSERT_TRUE(QFile::link(otherJournal, casePath("m/.master.dat.harbrook-save-") +
                                              QFileInfo(otherJournal).fileName().right(6)));
    const auto here = snapshot(casePath("m"));
    const auto other = snapshot(casePath("other"));
    const auto outside = snapshot(casePath("outside"));

    const Opened opened = openMaster(master);
    EXPECT_TRUE(opened.opened) << opened.messages.join(u'|').toStdString();
    EXPECT_EQ(opened.records, 40);
    EXPECT_EQ(snapshot(casePath("m")), here);
    EXPECT_EQ(snapshot(casePath("other")), other);
    EXPECT_EQ(snapshot(casePath("outside")), outside);
}

TEST_F(SaveProofTest, AKeptFileThatIsALinkIsNotPutBack)
{
    writeOldPair();
    ASSERT_TRUE(killedAt(afterStep(SaveStep::MasterReplaced)));
    const QString kept = keptMasterIn(casePath("m"));
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_TRUE(writeFile(casePath("outside/victim.dat"), "not a master\r\n"));
    ASSERT_TRUE(QFile::remove(kept));
    ASSERT_TRUE(QFile::link(casePath("outside/victim.dat"), kept));
    const auto here = snapshot(casePath("m"));
    const auto outside = snapshot(casePath("outside"));

    // The new master beside the old width file does not fit: the open refuses, naming the master and
    // the journal.
    const Opened opened = openMaster(master);
    EXPECT_FALSE(opened.opened);
    expectRefusal(opened, journalIn(casePath("m")));
    EXPECT_EQ(snapshot(casePath("m")), here);
    EXPECT_EQ(snapshot(casePath("outside")), outside);
    EXPECT_FALSE(QFileInfo(master).isSymLink());
}

TEST_F(SaveProofTest, AJournalThatDoesNotParseIsLeftWithEverythingItNames)
{
    const struct {
        const char *what;
        std::function<QByteArray(const QByteArray &)> spoil;
    } spoilings[] = {
        {"another version", [](QByteArray t) { return t.replace("master save", "master save 9"); }},
        {"CR LF lines", [](QByteArray t) { return t.replace("\n", "\r\n"); }},
        {"empty", [](const QByteArray &) { return QByteArray(); }},
        {"10 MB", [](const QByteArray &t) { return t + QByteArray(10 * 1024 * 1024, ' '); }},
        {"a NUL", [](QByteArray t) { return t.insert(t.size() / 2, '\0'); }},
    };
    for (const auto &s : spoilings) {
        // Cut short with the old pair still in place, and between the two renames.
        for (const SaveStep step : {SaveStep::WidthKept, SaveStep::MasterReplaced}) {
            SCOPED_TRACE(testing::Message() << s.what << ", killed after step " << static_cast<int>(step));
            ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
            writeOldPair();
            ASSERT_TRUE(killedAt(afterStep(step)));
            const QString journal = journalIn(casePath("m"));
            ASSERT_FALSE(journal.isEmpty());
            ASSERT_TRUE(writeFile(journal, s.spoil(readFile(journal))));
            const auto before = snapshot(casePath("m"));
            const Opened opened = openMaster(master);
            expectLeftAlone(opened, journal, step == SaveStep::WidthKept);
            EXPECT_EQ(snapshot(casePath("m")), before);
        }
    }
}

TEST_F(SaveProofTest, AJournalOfAnotherFolderIsNotObeyed)
{
    // A save cut short in another folder, its journal and kept file copied here beside a pair.
    master = casePath("other/master.dat");
    widthFile = casePath("other/master.fld");
    ASSERT_TRUE(writeFile(master, numberedRecords(40, 500)));
    ASSERT_TRUE(writeFile(widthFile, "8,10\r\n"));
    ASSERT_TRUE(killedAt(afterStep(SaveStep::MasterReplaced)));
    master = casePath("m/master.dat");
    widthFile = casePath("m/master.fld");
    writeOldPair();
    for (const QString &name :
         QDir(casePath("other")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (name != QStringLiteral("master.dat") && name != QStringLiteral("master.fld")) {
            ASSERT_TRUE(QFile::copy(casePath("other/") + name, casePath("m/") + name));
        }
    }
    const auto before = snapshot(casePath("m"));
    const Opened opened = openMaster(master);
    EXPECT_TRUE(opened.opened) << opened.messages.join(u'|').toStdString();
    EXPECT_EQ(opened.records, 40);
    EXPECT_EQ(snapshot(casePath("m")), before);
}

TEST_F(SaveProofTest, FilesNamedLikeASavesOwnSurviveTenOpensAndSaves)
{
    master = casePath("m/ITEM");
    widthFile = casePath("m/ITEM.fld");
    writeOldPair();
    const QStringList theirs{"ITEM.saving",
                             "ITEM.tmp-201912",
                             "ITEM.old-BACKUP",
                             "ITEM.fld.old-BACKUP",
                             "ITEM.fld.tmp-201912",
                             "ITEM.fld.saving",
                             ".ITEM.harbrook-old-Ab12Cd",
                             ".ITEM.harbrook-new-Ab12Cd",
                             ".ITEM.fld.harbrook-old-Ab12Cd"};
    for (const QString &name : theirs)
        ASSERT_TRUE(writeFile(casePath("m/") + name, "the operator's " + name.toUtf8() + "\r\n"));
    // A link of such a name, too, and what it points to.
    ASSERT_TRUE(writeFile(casePath("outside/keep.dat"), "keep"));
    ASSERT_TRUE(QFile::link(casePath("outside/keep.dat"), casePath("m/ITEM.tmp-LiNk00")));
    QMap<QString, QByteArray> expected = snapshot(casePath("m"));
    expected.remove(QStringLiteral("ITEM"));
    expected.remove(QStringLiteral("ITEM.fld"));
    // Only a save makes a file of the operator's at the master's new name: one that no journal names
    // was left by a save cut short before its journal, and goes. A kept name may hold the only copy
    // of an old master, and stays.
    expected.remove(QStringLiteral(".ITEM.harbrook-new-Ab12Cd"));

    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testsupport::RecordingUiService ui;
        masters::MasterEditModel model(ui);
        ASSERT_TRUE(model.openFile(master, {}));
        ASSERT_TRUE(model.saveFile(master));
        QMap<QString, QByteArray> now = snapshot(casePath("m"));
        EXPECT_EQ(now.take(QStringLiteral("ITEM")), "file:" + numberedRecords(40));
        EXPECT_EQ(now.take(QStringLiteral("ITEM.fld")), QByteArray("file:8,10\r\n"));
        EXPECT_EQ(now, expected);
    }
    EXPECT_EQ(readFile(casePath("outside/keep.dat")), QByteArray("keep"));
}

// Saves that kept no journal renamed the new width file first: stopped before the master's rename,
// they left new widths beside the old records, with the old width file kept beside it. Nothing
// proves those files a save's, so they stay, and the records that do not fit are not opened.
TEST_F(SaveProofTest, WhatSavesWithoutAJournalLeftStays)
{
    ASSERT_TRUE(writeFile(master, numberedRecords(40)));
    ASSERT_TRUE(writeFile(widthFile, "5,3,4\r\n"));
    ASSERT_TRUE(writeFile(casePath("m/master.dat.tmp-Ab12Cd"), newRecords(30)));
    ASSERT_TRUE(writeFile(casePath("m/master.fld.old-Qw12Er"), "8,10\r\n"));
    const auto before = snapshot(casePath("m"));
    const Opened opened = openMaster(master);
    EXPECT_FALSE(opened.opened);
    EXPECT_EQ(snapshot(casePath("m")), before);
}

// Another user who may write the master's folder, and nothing more.
constexpr uid_t Stranger = 65534;

bool runAsRoot()
{
    return ::geteuid() == 0;
}

bool giveAway(const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), Stranger, Stranger) == 0;
}

// Changes a byte in the middle of the file and gives it back its modification time: only its content
// tells it from what it was.
bool changeContentOnly(const QString &path)
{
    struct stat before {};
    QByteArray bytes = readFile(path);
    if (::stat(QFile::encodeName(path).constData(), &before) != 0 || bytes.size() < 2)
        return false;
    bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'x' ? 'y' : 'x';
    QFile file(path);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size() && file.flush() &&
           ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// A journal closed the way anyone could close it: the plain digest of its text.
bool closeWithPublicCheck(const QString &journal)
{
    QByteArray text = readFile(journal);
    const QByteArray body = text.left(text.indexOf("check "));
    return writeFile(journal, body + "check " +
                                  QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n');
}

// A save of a master over 64 KiB cut short, its journal then changed in one way: the recovery, which
// would have put the old pair back, leaves it all alone and says so once.
TEST_F(SaveProofTest, AJournalNotProvablyOursIsLeftWithEverythingItNames)
{
    const struct {
        const char *what;
        bool needsRoot;
        std::function<bool(const QString &journal, const QString &folder)> spoil;
    } spoilings[] = {
        {"closed with a check anyone can compute", false,
         [](const QString &journal, const QString &) { return closeWithPublicCheck(journal); }},
        {"another user's", true, [](const QString &journal, const QString &) { return giveAway(journal); }},
        {"group-writable", false,
         [](const QString &journal, const QString &) {
             return ::chmod(QFile::encodeName(journal).constData(), 0620) == 0;
         }},
        {"writable by all", false,
         [](const QString &journal, const QString &) {
             return ::chmod(QFile::encodeName(journal).constData(), 0602) == 0;
         }},
        {"its kept master changed in content only", false,
         [](const QString &, const QString &folder) { return changeContentOnly(keptMasterIn(folder)); }},
        {"its new master changed in content only", false,
         [](const QString &, const QString &) { return changeContentOnly(casePath("m/master.dat")); }},
        {"its kept master another user's", true,
         [](const QString &, const QString &folder) { return giveAway(keptMasterIn(folder)); }},
    };
    for (const auto &s : spoilings) {
        SCOPED_TRACE(s.what);
        if (s.needsRoot && !runAsRoot()) {
            std::printf("skipped \"%s\": making another user's file takes root\n", s.what);
            continue;
        }
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        ASSERT_TRUE(writeFile(master, numberedRecords(5000)));
        ASSERT_TRUE(writeFile(widthFile, "8,10\r\n"));
        ASSERT_GT(QFileInfo(master).size(), 64 * 1024);
        ASSERT_TRUE(killedAt(afterStep(SaveStep::MasterReplaced)));
        const QString journal = journalIn(casePath("m"));
        ASSERT_FALSE(journal.isEmpty());
        ASSERT_TRUE(s.spoil(journal, casePath("m")));
        const auto before = snapshot(casePath("m"));
        const Opened opened = openMaster(master);
        expectRefusal(opened, journal);
        EXPECT_EQ(snapshot(casePath("m")), before);
    }
}

// Forged journals, planted by another user who may write the master's folder.
TEST_F(SaveProofTest, AForgedJournalDeletesNothing)
{
    if (!runAsRoot())
        GTEST_SKIP() << "planting another user's journal takes root (chown)";
    const QString folder = casePath("shared");
    const QString home = casePath("home");
    const QString item = folder + QStringLiteral("/ITEM.DAT");
    const QString itemWidths = folder + QStringLiteral("/ITEM.fld");
    const QString secret = home + QStringLiteral("/private.txt");
    const QString journal = folder + QStringLiteral("/.ITEM.DAT.harbrook-save-Ab12Cd");
    // The operator's own key, made by a first save elsewhere: the worst case, as if it had leaked.
    master = casePath("first/master.dat");
    ASSERT_TRUE(QDir().mkpath(casePath("first")));
    ASSERT_TRUE(save());
    const std::optional<QByteArray> key = masters::saveJournalKey(false);
    ASSERT_TRUE(key.has_value());

    enum class Attack { LinkToAPrivateFile, ThePairAsANewOne };
    const struct {
        const char *what;
        Attack attack;
        bool withOperatorsKey;
        bool strangers;
    } cases[] = {
        {"a link to a private file as the new width file", Attack::LinkToAPrivateFile, false, true},
        {"the same with the operator's key", Attack::LinkToAPrivateFile, true, true},
        {"the same with the operator's key, the journal the operator's", Attack::LinkToAPrivateFile, true,
         false},
        {"the operator's pair as a new one in a sticky folder", Attack::ThePairAsANewOne, false, true},
        {"the same with the operator's key", Attack::ThePairAsANewOne, true, true},
        {"the same, closed with a check anyone can compute", Attack::ThePairAsANewOne, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir(home).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        ASSERT_TRUE(writeFile(item, numberedRecords(40)));
        ASSERT_TRUE(writeFile(secret, QByteArray(200 * 1024, 's')));
        ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);

        masters::SaveJournal forged;
        forged.suffix = QStringLiteral("Ab12Cd");
        forged.folder = QFile::encodeName(folder);
        forged.masterName = "ITEM.DAT";
        forged.widthName = "ITEM.fld";
        if (c.attack == Attack::LinkToAPrivateFile) {
            ASSERT_TRUE(QFile::link(secret, itemWidths));
            ASSERT_TRUE(giveAway(itemWidths));
            forged.widthName = "private.txt"; // what the save would have named, the link followed
            forged.oldMaster = masters::identityAt(item);
            forged.newMaster = *masters::identityAt(item);
            forged.newMaster.size += 1;
            forged.newWidth = *masters::identityAt(secret);
        } else {
            ASSERT_TRUE(writeFile(itemWidths, "8,10\r\n"));
            forged.newMaster = *masters::identityAt(item);
            forged.newWidth = *masters::identityAt(itemWidths);
        }
        QByteArray text = forged.text(c.withOperatorsKey ? *key : QByteArray(32, 'x'));
        ASSERT_TRUE(writeFile(journal, text));
        if (!c.withOperatorsKey && !c.strangers) {
            ASSERT_TRUE(closeWithPublicCheck(journal));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0600), 0);
        if (c.strangers) {
            ASSERT_TRUE(giveAway(journal));
        }
        const auto inFolder = snapshot(folder);
        const auto inHome = snapshot(home);

        const Opened opened = openMaster(item);
        ASSERT_EQ(opened.messages.size(), 1) << opened.messages.join(u'|').toStdString();
        EXPECT_TRUE(opened.messages[0].contains(journal)) << opened.messages[0].toStdString();
        // The pair fits together only when the width file is a width file.
        EXPECT_EQ(opened.opened, c.attack == Attack::ThePairAsANewOne);
        EXPECT_EQ(snapshot(folder), inFolder);
        EXPECT_EQ(snapshot(home), inHome);
        EXPECT_EQ(readFile(secret), QByteArray(200 * 1024, 's'));
    }
}

// The key is the operator's alone: a key file anyone else could have made or read is no key, and a
// save refuses to go on with it.
TEST_F(SaveProofTest, AKeyFileThatIsNotTheOperatorsOwnIsRefused)
{
    writeOldPair();
    ASSERT_TRUE(save());
    const QString keyFile = masters::saveJournalKeyPath();
    const QByteArray key = readFile(keyFile);
    ASSERT_EQ(key.size(), 32);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600);
    const struct {
        const char *what;
        bool needsRoot;
        std::function<bool()> spoil;
    } spoilings[] = {
        {"readable by others", false,
         [&] { return ::chmod(QFile::encodeName(keyFile).constData(), 0644) == 0; }},
        {"a link to a key", false,
         [&] {
             return writeFile(casePath("elsewhere.key"), key) &&
                    ::chmod(QFile::encodeName(casePath("elsewhere.key")).constData(), 0600) == 0 &&
                    QFile::remove(keyFile) && QFile::link(casePath("elsewhere.key"), keyFile);
         }},
        {"another user's", true, [&] { return giveAway(keyFile); }},
    };
    for (const auto &s : spoilings) {
        SCOPED_TRACE(s.what);
        if (s.needsRoot && !runAsRoot())
            continue;
        QFile::remove(keyFile);
        ASSERT_TRUE(writeFile(keyFile, key));
        ASSERT_EQ(::chmod(QFile::encodeName(keyFile).constData(), 0600), 0);
        ASSERT_TRUE(s.spoil());
        QString error;
        EXPECT_FALSE(save(&error));
        EXPECT_TRUE(error.contains(keyFile)) << error.toStdString();
        expectNewPair(); // from the first save, untouched
        EXPECT_FALSE(masters::saveJournalKey(true).has_value());
    }
}

// A save records the old master's digest from what its last save of it recorded only while the file
// is unchanged since: one changed in content alone, its modification time given back, is read again,
// and a save of it cut short is put back as it was.
TEST_F(SaveProofTest, AMasterChangedSinceTheLastSaveIsDigestedAgain)
{
    writeOldPair();
    ASSERT_TRUE(save());
    ASSERT_TRUE(changeContentOnly(master));
    const QByteArray changed = readFile(master);
    ASSERT_NE(changed, newRecords(30));
    ASSERT_TRUE(killedAt(afterStep(SaveStep::MasterReplaced)));
    const Opened opened = openMaster(master);
    EXPECT_TRUE(opened.opened) << opened.messages.join(u'|').toStdString();
    EXPECT_TRUE(opened.messages.isEmpty()) << opened.messages.join(u'|').toStdString();
    EXPECT_EQ(readFile(master), changed);
    EXPECT_EQ(files(), (QStringList{"master.dat", "master.fld"}));
}

int failingStep = 0;
bool failAtStep(SaveStep step)
{
    return static_cast<int>(step) + 1 != failingStep;
}

// A save settles the names it made itself even where the master it replaces is another user's (one
// it may write): a save that fails at any step puts the old pair back, one that goes through leaves
// the new pair, and nothing of it is left behind.
TEST_F(SaveProofTest, ASaveOverAnotherUsersMasterLeavesNothingBehind)
{
    if (!runAsRoot())
        GTEST_SKIP() << "making another user's master takes root (chown)";
    constexpr int Steps = static_cast<int>(SaveStep::KeptRemoved) + 1;
    for (int step = 1; step <= Steps + 1; ++step) {
        SCOPED_TRACE(step <= Steps ? "failed at step " + std::to_string(step) : std::string("not stopped"));
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        writeOldPair();
        ASSERT_TRUE(giveAway(master));
        ASSERT_TRUE(giveAway(widthFile));
        failingStep = step;
        masters::setSaveStepHook(failAtStep);
        const bool saved = save();
        masters::setSaveStepHook(nullptr);
        if (step <= static_cast<int>(SaveStep::FoldersSynced) + 1) {
            EXPECT_FALSE(saved);
            expectOldPair();
        } else {
            EXPECT_TRUE(saved);
            expectNewPair();
        }
        // Stopped after the journal said done, the rest is the next open's, which removes the other
        // user's old pair from under its second names too: the journal that recorded them is ours.
        if (step == static_cast<int>(SaveStep::JournalRemoved) + 1) {
            const masters::Recovery recovery = masters::recoverInterruptedSave(master);
            EXPECT_TRUE(recovery.ok());
            EXPECT_TRUE(recovery.leftAlone.isEmpty());
            expectNewPair();
        }
        EXPECT_EQ(files(), (QStringList{"master.dat", "master.fld"}));
    }
}

} // namespace
