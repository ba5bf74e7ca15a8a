// A master in a folder other users may write: what they put there never mixes the operator's pair,
// never steers the save into another file, and a save over a colleague's master that was cut short
// comes back.
#include "SaveFixture.h"

#include "masters/MasterEditModel.h"
#include "masters/file/RecordStore.h"
#include "masters/save/MasterLock.h"
#include "masters/save/MasterSave.h"
#include "tests/support/RecordingUiService.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using masters::SaveStep;
using namespace masterstest;
using namespace savetest;

namespace {

// Another user who may add files to the shared folder, and nothing more.
constexpr uid_t Stranger = 65534;

class SharedFolderTest : public SaveFixture {
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "another user's files and a child running as that user take root";
        // Everyone may pass through to the shared folder.
        ASSERT_EQ(::chmod(QFile::encodeName(testsupport::caseFolder()).constData(), 0755), 0);
    }

    // A fresh shared folder of that mode with the operator's old pair in it.
    void shareFolder(mode_t mode)
    {
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        writeOldPair();
        ASSERT_EQ(::chmod(QFile::encodeName(casePath("m")).constData(), mode), 0);
    }

    // The folder's entries but the lock files, each with its bytes.
    QMap<QString, QByteArray> shared() const { return snapshot(casePath("m")); }
};

bool ownedByStranger(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid == Stranger;
}

// Runs work in a child as user, with a temporary folder and settings of that user's own; its exit
// code (0 when work returned true) and what it wrote to the pipe come back.
struct ChildResult {
    int code = -1;
    QString text;
};
ChildResult asUser(uid_t user, const std::function<bool(int pipe)> &work)
{
    const QString home = casePath("home-") + QString::number(user);
    if (!QDir().mkpath(home) || ::chown(QFile::encodeName(home).constData(), user, user) != 0)
        return {};
    int pipe[2] = {-1, -1};
    if (::pipe(pipe) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        qputenv("TMPDIR", QFile::encodeName(home));
        qputenv("HARBROOK_REGISTRY", QFile::encodeName(home + QStringLiteral("/registry.json")));
        if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(2);
        ::_exit(work(pipe[1]) ? 0 : 1);
    }
    ::close(pipe[1]);
    ChildResult result;
    QFile said;
    if (said.open(pipe[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        result.text = QString::fromUtf8(said.readAll());
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.code = WEXITSTATUS(status);
    return result;
}

ChildResult asStranger(const std::function<bool(int pipe)> &work)
{
    return asUser(Stranger, work);
}

void send(int pipe, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (::write(pipe, bytes.constData(), size_t(bytes.size())) != bytes.size())
        ::_exit(3);
}

// --- Names taken first by another user ---------------------------------------------------------

// Which of the save's hidden names the stranger takes, by its kind and the file it belongs to.
struct Plant {
    const char *kind; // "save-", "done-", "new-", "old-"
    bool width;
};
const Plant Plants[] = {{"save-", false}, {"done-", false}, {"new-", false},
                        {"old-", false},  {"new-", true},   {"old-", true}};

int plantAt = 0; // the step at which the stranger plants, counted from 1
const Plant *plant = nullptr;
bool plantEveryTime = false;
QString planted;  // the name planted, once planted
int lastStep = 0; // the last step the save reached, counted from 1

// The suffix the save's journal shows in the folder, if it shows one yet.
QString shownSuffix()
{
    for (const QString &kind : {QStringLiteral(".harbrook-save-"), QStringLiteral(".harbrook-done-")}) {
        const QStringList journals = entriesWith(casePath("m"), QStringLiteral(".master.dat") + kind);
        if (!journals.isEmpty())
            return journals.first().right(6);
    }
    return {};
}

// The stranger watches the folder and, as soon as the journal shows the suffix, creates an empty
// file at one of the names that suffix gives, if it is free.
bool plantAtStep(SaveStep step)
{
    lastStep = std::max(lastStep, static_cast<int>(step) + 1);
    if (static_cast<int>(step) + 1 != plantAt || (!planted.isEmpty() && !plantEveryTime))
        return true;
    const QString suffix = shownSuffix();
    if (suffix.isEmpty())
        return true;
    const QString name =
        QStringLiteral(".master.") + (plant->width ? "fld" : "dat") + ".harbrook-" + plant->kind + suffix;
    const QByteArray path = QFile::encodeName(casePath("m/") + name);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0)
        return true; // the save holds it
    const bool made = ::write(fd, "theirs\n", 7) == 7 && ::fchown(fd, Stranger, Stranger) == 0;
    ::close(fd);
    if (made)
        planted = name;
    return true;
}

TEST_F(SharedFolderTest, ANameTakenByAnotherUserNeverMixesThePair)
{
    int plantedRuns = 0;
    for (const Plant &p : Plants) {
        for (int step = 1;; ++step) {
            SCOPED_TRACE(testing::Message() << "the " << (p.width ? "width file's " : "master's ") << p.kind
                                            << " name taken at step " << step);
            shareFolder(01777);
            plantAt = step;
            plant = &p;
            plantEveryTime = false;
            planted.clear();
            lastStep = 0;
            masters::setSaveStepHook(plantAtStep);
            QString error;
            const bool saved = save(&error);
            masters::setSaveStepHook(nullptr);
            if (saved) {
                expectNewPair();
            } else {
                expectOldPair();
                EXPECT_FALSE(error.isEmpty());
            }
            EXPECT_TRUE(saved) << error.toStdString();
            QMap<QString, QByteArray> left = shared();
            EXPECT_TRUE(left.remove(QStringLiteral("master.dat")) == 1 &&
                        left.remove(QStringLiteral("master.fld")) == 1);
            if (!planted.isEmpty()) {
                ++plantedRuns;
                // The stranger's file is as the stranger made it, and the only thing left beside the pair.
                EXPECT_EQ(left.take(planted), QByteArray("file:theirs\n"));
                EXPECT_TRUE(ownedByStranger(casePath("m/") + planted));
            }
            EXPECT_TRUE(left.isEmpty()) << QStringList(left.keys()).join(u' ').toStdString();
            // The next open finds the same pair.
            testsupport::RecordingUiService ui;
            masters::MasterEditModel model(ui);
            EXPECT_TRUE(model.openFile(master, {}));
            EXPECT_EQ(model.MstFld, saved ? NewWidths : OldWidths);
            if (saved)
                expectNewPair();
            else
                expectOldPair();
            if (plantAt > lastStep)
                break;
        }
    }
    EXPECT_GT(plantedRuns, 10);
}

// A stranger who takes a name at every try makes the save give up with the old pair, saying why and
// naming the master, not a file the operator never chose.
TEST_F(SharedFolderTest, ASaveWhoseNamesAreTakenEveryTimeKeepsTheOldPairAndSaysWhy)
{
    shareFolder(01777);
    plantAt = static_cast<int>(SaveStep::JournalWritten) + 1;
    plant = &Plants[4]; // the width file's new name, which the save links last of the two
    plantEveryTime = true;
    planted.clear();
    masters::setSaveStepHook(plantAtStep);
    QString error;
    EXPECT_FALSE(save(&error));
    masters::setSaveStepHook(nullptr);
    expectOldPair();
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("「") + master + QStringLiteral("」を保存できませんでした。")))
        << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("「") + widthFile + QStringLiteral("」")))
        << error.toStdString();
    QStringList theirs = shared().keys();
    theirs.removeAll(QStringLiteral("master.dat"));
    theirs.removeAll(QStringLiteral("master.fld"));
    ASSERT_FALSE(theirs.isEmpty());
    for (const QString &name : theirs) {
        EXPECT_TRUE(name.startsWith(QStringLiteral(".master.fld.harbrook-new-"))) << name.toStdString();
        EXPECT_TRUE(ownedByStranger(casePath("m/") + name)) << name.toStdString();
    }
}

// The save now holds its done name as a second name of its journal from the start; a journal of the
// build before, which held none, is still carried out.
TEST_F(SharedFolderTest, AJournalWithoutItsDoneNameIsStillCarriedOut)
{
    for (const SaveStep step : {SaveStep::NamesTaken, SaveStep::MasterReplaced, SaveStep::FoldersSynced}) {
        SCOPED_TRACE("killed after step " + std::to_string(static_cast<int>(step)));
        shareFolder(01777);
        ASSERT_TRUE(killedAt(static_cast<int>(step) + 1));
        const QStringList done = entriesWith(casePath("m"), QStringLiteral(".harbrook-done-"));
        ASSERT_EQ(done.size(), 1);
        ASSERT_TRUE(QFile::remove(casePath("m/") + done[0]));
        testsupport::RecordingUiService ui;
        masters::MasterEditModel model(ui);
        ASSERT_TRUE(model.openFile(master, {}));
        EXPECT_EQ(ui.messageBoxCount(), 0);
        expectOldPair();
        EXPECT_EQ(files(), (QStringList{"master.dat", "master.fld"}));
    }
}

// --- A link put at the opened name -------------------------------------------------------------

// After the operator opened the master (or saved a new one), another user of a folder that is not
// sticky renames it away and puts a link to a private file of the operator's in its place: the save
// refuses, saying so, and neither the private file nor its folder is touched.
TEST_F(SharedFolderTest, ALinkPutAtTheOpenedNameIsNeverFollowed)
{
    const QString home = casePath("home");
    const QString secret = home + QStringLiteral("/private.dat");
    for (const bool firstSave : {false, true}) {
        SCOPED_TRACE(firstSave ? "a new master saved once" : "a master opened");
        shareFolder(0777);
        ASSERT_TRUE(QDir(home).removeRecursively());
        ASSERT_TRUE(writeFile(secret, "the operator's own\r\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
        testsupport::RecordingUiService ui;
        masters::MasterEditModel model(ui);
        if (firstSave) {
            ASSERT_TRUE(model.newFile(OldWidths));
            ASSERT_TRUE(model.saveFile(master));
        } else {
            ASSERT_TRUE(model.openFile(master, {}));
        }
        const ChildResult swapped = asStranger([&](int) {
            return ::rename(QFile::encodeName(master).constData(),
                            QFile::encodeName(master + QStringLiteral(".moved")).constData()) == 0 &&
                   ::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(master).constData()) ==
                       0;
        });
        ASSERT_EQ(swapped.code, 0);
        const auto inShared = shared();
        const auto inHome = snapshot(home);

        ui.clear();
        EXPECT_FALSE(model.saveFile(master));
        ASSERT_EQ(ui.messageBoxCount(), 1);
        EXPECT_EQ(ui.messageBoxes()[0].text,
                  QStringLiteral("ファイルアクセスができません\r\n「") + master +
                      QStringLiteral(
                          "」は開いた後で別のファイルを指すリンクに置き換えられたため、保存できません。"));
        EXPECT_EQ(readFile(secret), QByteArray("the operator's own\r\n"));
        EXPECT_EQ(snapshot(home), inHome);
        EXPECT_EQ(shared(), inShared);
    }
}

// A link put at the master's name while the open waits for its turn is not read: the records come
// from the name the open resolved, or from nowhere.
TEST_F(SharedFolderTest, ALinkPutAtTheNameWhileTheOpenWaitsIsNotRead)
{
    const QString home = casePath("home");
    const QString secret = home + QStringLiteral("/private.dat");
    shareFolder(0777);
    ASSERT_TRUE(writeFile(secret, numberedRecords(3)));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
    auto held = std::make_shared<masters::MasterLock>(master);
    ASSERT_EQ(held->status(), masters::MasterLock::Status::Held);
    bool swapped = false;
    masters::setMasterLockWait(std::chrono::seconds(20), [&] {
        if (swapped)
            return;
        swapped =
            asStranger([&](int) {
                return ::rename(QFile::encodeName(master).constData(),
                                QFile::encodeName(master + QStringLiteral(".moved")).constData()) == 0 &&
                       ::symlink(QFile::encodeName(secret).constData(),
                                 QFile::encodeName(master).constData()) == 0;
            }).code == 0;
        held.reset();
    });
    testsupport::RecordingUiService ui;
    masters::MasterEditModel model(ui);
    EXPECT_FALSE(model.openFile(master, {}));
    masters::resetMasterLockWait();
    ASSERT_TRUE(swapped);
    EXPECT_EQ(model.recordCount(), 0);
    ASSERT_EQ(ui.messageBoxCount(), 1);
    EXPECT_EQ(ui.messageBoxes()[0].text, QStringLiteral("ファイルアクセスができません\r\n「") + master +
                                             QStringLiteral("」のシンボリックリンクをたどれません。"));
    EXPECT_EQ(readFile(secret), numberedRecords(3));
}

// A master that was a link when it was opened is saved where the link led then.
TEST_F(SharedFolderTest, AMasterOpenedThroughALinkIsSavedToItsTarget)
{
    const QString target = casePath("real/target.dat");
    ASSERT_TRUE(writeFile(target, numberedRecords(40)));
    ASSERT_TRUE(writeFile(casePath("real/target.fld"), "8,10\r\n"));
    ASSERT_TRUE(QDir().mkpath(casePath("m")));
    ASSERT_TRUE(QFile::link(target, master));
    testsupport::RecordingUiService ui;
    masters::MasterEditModel model(ui);
    ASSERT_TRUE(model.openFile(master, {}));
    model.MasterGridClick(1, 1);
    model.MasterGridSetEditText(1, 1, QStringLiteral("CHANGED"));
    ASSERT_TRUE(model.WriteData(0));
    ASSERT_TRUE(model.saveFile(master));
    EXPECT_TRUE(QFileInfo(master).isSymLink());
    EXPECT_TRUE(readFile(target).startsWith("CHANGED "));
    EXPECT_EQ(readFile(casePath("real/target.fld")), QByteArray("8,10\r\n"));
    EXPECT_EQ(QDir(casePath("m")).entryList(QDir::Files | QDir::System), QStringList{"master.dat"});
}

// --- A save over a colleague's master, cut short -----------------------------------------------

// The colleague's pair (mode 666) in a folder everyone may write; the operator's save of it is killed
// at each step. The colleague opening it first is told whose save stopped and changes nothing; the
// operator's next open then brings back the old or the new pair, and nothing of the save is left.
TEST_F(SharedFolderTest, ACutShortSaveOverAColleaguesMasterComesBack)
{
    const QStringList pair{"master.dat", "master.fld"};
    int killed = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        shareFolder(0777);
        for (const QString &file : {master, widthFile}) {
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), Stranger, Stranger), 0);
        }
        if (!killedAt(step))
            break;
        ++killed;
        const bool journalLeft = !entriesWith(casePath("m"), QStringLiteral(".harbrook-save-")).isEmpty() ||
                                 !entriesWith(casePath("m"), QStringLiteral(".harbrook-done-")).isEmpty();
        const bool oldPairHolds = step <= static_cast<int>(SaveStep::FoldersSynced) + 1;
        const bool mixed = readFile(master) == newRecords(30) && readFile(widthFile) == "8,10\r\n";
        const auto before = shared();

        const ChildResult colleague = asStranger([&](int pipe) {
            testsupport::RecordingUiService ui;
            masters::MasterEditModel model(ui);
            const bool opened = model.openFile(master, {});
            for (const auto &box : ui.messageBoxes())
                send(pipe, box.text);
            return opened;
        });
        EXPECT_EQ(shared(), before);
        EXPECT_EQ(colleague.code, mixed ? 1 : 0) << colleague.text.toStdString();
        if (journalLeft) {
            EXPECT_TRUE(colleague.text.contains(QStringLiteral("利用者「root」の")))
                << colleague.text.toStdString();
            EXPECT_FALSE(colleague.text.contains(QStringLiteral("バックアップ")))
                << colleague.text.toStdString();
        } else {
            EXPECT_TRUE(colleague.text.isEmpty()) << colleague.text.toStdString();
        }

        testsupport::RecordingUiService ui;
        masters::MasterEditModel model(ui);
        ASSERT_TRUE(model.openFile(master, {}))
            << (ui.messageBoxes().empty() ? std::string() : ui.messageBoxes()[0].text.toStdString());
        EXPECT_EQ(ui.messageBoxCount(), 0);
        if (oldPairHolds)
            expectOldPair();
        else
            expectNewPair();
        EXPECT_EQ(files(), pair);
        for (const QString &file : {master, widthFile})
            EXPECT_TRUE(ownedByStranger(file));
    }
    EXPECT_GT(killed, 10);
}

// --- Another user's file in a sticky folder ----------------------------------------------------

// An ordinary operator, and a third user who may own the shared folder.
constexpr uid_t Operator = 65533;
constexpr uid_t FolderOwner = 65532;

QString nameOf(uid_t user)
{
    const passwd *entry = ::getpwuid(user);
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString::number(user);
}

// In a sticky folder only a file's owner or the folder's (or root) may replace the file, even one
// everyone may write. The operator's save of another user's master or width file there is refused
// before it takes a name, saying whose file it is and who may replace it; both files and the folder
// stay as they were. Where the operator owns the folder or the files, or is root, the save goes
// through.
TEST_F(SharedFolderTest, AnotherUsersFileInAStickyFolderIsRefusedBeforeTheSaveTakesAName)
{
    const struct {
        const char *what;
        uid_t saver;
        uid_t folderOwner;
        uid_t masterOwner;
        uid_t widthOwner;
        QString refused; // the file the refusal names; none where the save goes through
    } cases[] = {
        {"the colleague's pair in root's folder", Operator, 0, Stranger, Stranger, master},
        {"the colleague's pair in a third user's folder", Operator, FolderOwner, Stranger, Stranger, master},
        {"the colleague's master", Operator, 0, Stranger, Operator, master},
        {"the colleague's width file", Operator, 0, Operator, Stranger, widthFile},
        {"the colleague's pair in the colleague's folder", Operator, Stranger, Stranger, Stranger, master},
        {"the operator's own pair", Operator, 0, Operator, Operator, {}},
        {"the colleague's pair in the operator's folder", Operator, Operator, Stranger, Stranger, {}},
        {"the colleague's pair saved by root", 0, FolderOwner, Stranger, Stranger, {}},
    };
    const QString folder = casePath("m");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shareFolder(01777);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.folderOwner, c.folderOwner), 0);
        struct stat before[2]{};
        const QString pair[2] = {master, widthFile};
        const uid_t owners[2] = {c.masterOwner, c.widthOwner};
        for (int i = 0; i < 2; ++i) {
            const QByteArray path = QFile::encodeName(pair[i]);
            ASSERT_EQ(::chmod(path.constData(), 0666), 0);
            ASSERT_EQ(::chown(path.constData(), owners[i], owners[i]), 0);
            ASSERT_EQ(::lstat(path.constData(), &before[i]), 0);
        }
        const auto inShared = shared();
        masters::RecordStore store;
        ASSERT_TRUE(store.create(casePath("work.tmp"), 14) && store.copyIn(casePath("new.src")));

        const ChildResult saved = asUser(c.saver, [&](int pipe) {
            QString why;
            const bool done = masters::saveMasterFiles(store, master, NewWidths, &why);
            send(pipe, why);
            return done;
        });
        const std::string left = entriesWith(folder, QStringLiteral(".harbrook-")).join(u' ').toStdString();
        if (c.refused.isEmpty()) {
            EXPECT_EQ(saved.code, 0) << saved.text.toStdString();
            expectNewPair();
            EXPECT_EQ(left, "");
            continue;
        }
        const QString owner = nameOf(c.refused == master ? c.masterOwner : c.widthOwner);
        const QString folderOwner = nameOf(c.folderOwner);
        const QString ask = owner == folderOwner
                                ? QStringLiteral("利用者「%1」").arg(owner)
                                : QStringLiteral("利用者「%1」か「%2」").arg(owner, folderOwner);
        EXPECT_EQ(saved.code, 1);
        EXPECT_EQ(
            saved.text.toStdString(),
            (QStringLiteral("「") + c.refused + QStringLiteral("」は他の利用者「") + owner +
             QStringLiteral("」のもので、この共有フォルダーではファイルの持ち主かフォルダーの持ち主「") +
             folderOwner +
             QStringLiteral("」しか置き換えられないため、保存できません。別の名前で保存するか、") + ask +
             QStringLiteral("に相談してください。"))
                .toStdString());
        expectOldPair();
        EXPECT_EQ(left, "");
        EXPECT_TRUE(shared() == inShared);
        for (int i = 0; i < 2; ++i) {
            struct stat after {};
            ASSERT_EQ(::lstat(QFile::encodeName(pair[i]).constData(), &after), 0);
            EXPECT_EQ(after.st_ino, before[i].st_ino);
            EXPECT_EQ(after.st_uid, before[i].st_uid);
            EXPECT_EQ(after.st_gid, before[i].st_gid);
            EXPECT_EQ(after.st_mode, before[i].st_mode);
            EXPECT_EQ(after.st_nlink, 1u);
        }
    }
}

// The colleague's side of a race: told through one pipe, it puts a file of its own in place of the
// master, and answers through the other.
int toColleague = -1;
int fromColleague = -1;
bool swapAtJournal(SaveStep step)
{
    char done = 0;
    return step != SaveStep::JournalWritten ||
           (::write(toColleague, "s", 1) == 1 && ::read(fromColleague, &done, 1) == 1);
}

QString logged;
void keepLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    logged += text + u'\n';
}

// A master that becomes the colleague's after the check, in the colleague's sticky folder: the save
// fails when it puts the new master in place, and what its undo cannot remove, the log names.
TEST_F(SharedFolderTest, AKeptNameLeftByARaceIsLogged)
{
    const QString folder = casePath("m");
    shareFolder(01777);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), Stranger, Stranger), 0);
    for (const QString &file : {master, widthFile}) {
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), Operator, Operator), 0);
    }
    int ask[2] = {-1, -1};
    int answer[2] = {-1, -1};
    ASSERT_EQ(::pipe(ask), 0);
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t colleague = ::fork();
    if (colleague == 0) {
        ::close(ask[1]);
        ::close(answer[0]);
        char go = 0;
        if (::setgroups(0, nullptr) != 0 || ::setgid(Stranger) != 0 || ::setuid(Stranger) != 0 ||
            ::read(ask[0], &go, 1) != 1)
            ::_exit(2);
        const QString theirs = folder + QStringLiteral("/theirs.dat");
        const bool swapped =
            writeFile(theirs, "theirs\n") && ::chmod(QFile::encodeName(theirs).constData(), 0666) == 0 &&
            ::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(master).constData()) == 0;
        ::_exit(swapped && ::write(answer[1], "d", 1) == 1 ? 0 : 1);
    }
    ::close(ask[0]);
    ::close(answer[1]);
    toColleague = ask[1];
    fromColleague = answer[0];
    masters::RecordStore store;
    ASSERT_TRUE(store.create(casePath("work.tmp"), 14) && store.copyIn(casePath("new.src")));

    const ChildResult saved = asUser(Operator, [&](int pipe) {
        qInstallMessageHandler(keepLog);
        masters::setSaveStepHook(swapAtJournal);
        QString why;
        const bool done = masters::saveMasterFiles(store, master, NewWidths, &why);
        send(pipe, logged);
        return done;
    });
    ::close(ask[1]);
    ::close(answer[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(colleague, &status, 0), colleague);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(saved.code, 1);
    // The colleague's master is as the colleague made it.
    EXPECT_EQ(readFile(master), QByteArray("theirs\n"));
    EXPECT_TRUE(ownedByStranger(master));
    EXPECT_EQ(readFile(widthFile), QByteArray("8,10\r\n"));
    // The second name the save gave the colleague's file stays, and the log says so.
    const QStringList kept = entriesWith(folder, QStringLiteral(".master.dat.harbrook-old-"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(ownedByStranger(folder + u'/' + kept[0]));
    EXPECT_TRUE(
        saved.text.contains(folder + u'/' + kept[0] + QStringLiteral(" (of ") + nameOf(Stranger) + u')'))
        << saved.text.toStdString();
}

} // namespace
