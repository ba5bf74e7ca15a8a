// What the operator is told where a save cannot be proven or cannot start, and that nothing is
// touched meanwhile.
#include "SaveFixture.h"

#include "masters/MasterEditModel.h"
#include "masters/file/RecordStore.h"
#include "masters/save/SaveJournalKey.h"
#include "tests/support/RecordingUiService.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Root may write anywhere: where the operator must be an ordinary user, a child becomes one.
constexpr uid_t Operator = 65533;
constexpr uid_t Stranger = 65534;

bool runAsRoot()
{
    return ::geteuid() == 0;
}

bool giveTo(uid_t user, const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
}

// Runs work in a child, as the user uid unless that is 0, and gives back the text it reported;
// nothing when the child failed.
std::optional<QString> inChild(uid_t uid, const std::function<QString()> &work)
{
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(2);
        const QByteArray text = work().toUtf8();
        ::_exit(::write(ends[1], text.constData(), size_t(text.size())) == text.size() ? 0 : 3);
    }
    ::close(ends[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// The old pair, the master's folder and the case's folder given to user, so that a child of that
// user may save there and reach what it needs.
void handOverTo(uid_t user, const QString &master, const QString &widthFile)
{
    ASSERT_EQ(::chmod(QFile::encodeName(testsupport::caseFolder()).constData(), 0755), 0);
    for (const QString &path : {QFileInfo(master).path(), master, widthFile})
        ASSERT_TRUE(giveTo(user, path));
}

// The settings folder is where $HARBROOK_REGISTRY says, else under the XDG configuration folder, in
// the home folder: where no key can be made there, the save says so, naming the folder and why.
TEST_F(SaveMessagesTest, ASaveWhereNoKeyCanBeMadeNamesTheSettingsFolderAndWhy)
{
    const QString home = casePath("home");
    const struct {
        const char *what;
        bool asOperator; // the case needs an ordinary user
        std::function<bool()> prepare;
        std::function<void()> environment; // in the child
        QString folder;                    // the settings folder the message names
        QString reason;                    // its last line
    } cases[] = {
        {"~/.config a plain file", false, [&] { return writeFile(home + "/.config", "colors=1\n"); },
         [&] { qputenv("HOME", QFile::encodeName(home)); }, home + "/.config/harbrook",
         "「" + home + "/.config」はフォルダーではありません。"},
        {"a home the operator may not write", true, [&] { return QDir().mkpath(home); },
         [&] { qputenv("HOME", QFile::encodeName(home)); }, home + "/.config/harbrook",
         "「" + home + "」へのアクセスが許可されていません。"},
        {"no home", true, [] { return true; }, [] { qunsetenv("HOME"); }, "/.config/harbrook",
         "「/」へのアクセスが許可されていません。"},
        {"a settings store in a folder the operator may not write", true,
         [] { return QDir().mkpath(casePath("settings")); },
         [] { qputenv("HARBROOK_REGISTRY", QFile::encodeName(casePath("settings/registry.json"))); },
         casePath("settings"), "「" + casePath("settings") + "」へのアクセスが許可されていません。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asOperator && !runAsRoot()) {
            std::printf("skipped \"%s\": running a save as another user takes root\n", c.what);
            continue;
        }
        if (c.folder.startsWith(QStringLiteral("/.config/")) &&
            QFileInfo::exists(QStringLiteral("/.config"))) {
            std::printf("skipped \"%s\": this machine has a /.config\n", c.what);
            continue;
        }
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        ASSERT_TRUE(QDir(home).removeRecursively());
        writeOldPair();
        ASSERT_TRUE(c.prepare());
        if (c.asOperator)
            handOverTo(Operator, master, widthFile);
        const auto before = snapshot(casePath("m"));
        const auto homeBefore = snapshot(home);
        masters::RecordStore store;
        ASSERT_TRUE(store.create(casePath("work.tmp"), 14) && store.copyIn(casePath("new.src")));

        const std::optional<QString> error = inChild(c.asOperator ? Operator : 0, [&] {
            qunsetenv("HARBROOK_REGISTRY");
            qunsetenv("XDG_CONFIG_HOME");
            c.environment();
            QString why;
            return masters::saveMasterFiles(store, master, NewWidths, &why) ? QStringLiteral("saved") : why;
        });
        ASSERT_TRUE(error.has_value());
        const std::string shown = error->toStdString();
        EXPECT_TRUE(error->startsWith(QStringLiteral("マスターの保存には、設定のフォルダー「") + c.folder +
                                      QStringLiteral("」に置く保存の鍵が必要ですが")))
            << shown;
        EXPECT_TRUE(error->endsWith(QStringLiteral("\r\n") + c.reason)) << shown;
        expectOldPair();
        EXPECT_EQ(snapshot(casePath("m")), before);
        EXPECT_EQ(snapshot(home), homeBefore);
        EXPECT_FALSE(QFileInfo::exists(c.folder + "/save-journal.key"));
    }
    EXPECT_FALSE(QFileInfo::exists("/.config/harbrook"));
}

// In a sticky shared folder, a lock file the operator may not write, left by another user, blocks
// every save: the message names that user, or the number of one the system has no name for.
TEST_F(SaveMessagesTest, AnotherUsersLockFileNamesItsOwner)
{
    if (!runAsRoot())
        GTEST_SKIP() << "another user's lock file and an ordinary operator take root (chown, setuid)";
    constexpr uid_t Nameless = 54321;
    const passwd *stranger = ::getpwuid(Stranger);
    const struct {
        const char *what;
        uid_t owner;
        QString named;
    } cases[] = {
        {"a user with a name", Stranger,
         stranger != nullptr ? QString::fromLocal8Bit(stranger->pw_name) : QString::number(Stranger)},
        {"a user without one", Nameless, QString::number(Nameless)},
    };
    const QString folder = casePath("shared");
    master = folder + QStringLiteral("/ITEM.DAT");
    widthFile = folder + QStringLiteral("/ITEM.fld");
    const QString lock = folder + QStringLiteral("/.ITEM.DAT.harbrook-lock");
    const QString temporary = casePath("operator-tmp");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner == Nameless && ::getpwuid(Nameless) != nullptr) {
            std::printf("skipped \"%s\": uid %u has a name here\n", c.what, unsigned(Nameless));
            continue;
        }
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir(temporary).removeRecursively());
        writeOldPair();
        handOverTo(Operator, master, widthFile);
        ASSERT_TRUE(giveTo(0, folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        ASSERT_TRUE(QDir().mkpath(temporary));
        ASSERT_TRUE(giveTo(Operator, temporary));
        ASSERT_TRUE(writeFile(lock, "harbrook lock file\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
        ASSERT_TRUE(giveTo(c.owner, lock));
        struct stat lockBefore {};
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &lockBefore), 0);
        const auto before = snapshot(folder);

        // The open goes on without the lock, as in a folder that takes none; the save cannot.
        const std::optional<QString> shown = inChild(Operator, [&] {
            qputenv("TMPDIR", QFile::encodeName(temporary));
            qputenv("HARBROOK_REGISTRY", QFile::encodeName(temporary + "/registry.json"));
            testsupport::RecordingUiService ui;
            masters::MasterEditModel model(ui);
            const bool opened = model.openFile(master, {});
            const bool saved = opened && model.saveFile(master);
            QStringList messages;
            for (const auto &box : ui.messageBoxes())
                messages << box.text;
            return QStringLiteral("opened %1, saved %2\n").arg(opened).arg(saved) + messages.join(u'|');
        });
        ASSERT_TRUE(shown.has_value());
        const QString expected =
            QStringLiteral("opened 1, saved 0\nファイルアクセスができません\r\nロックファイル「") + lock +
            QStringLiteral("」は他の利用者「") + c.named +
            QStringLiteral("」のもので、この利用者は書き込めないため、使えません。利用者「") + c.named +
            QStringLiteral("」かフォルダー「") + folder +
            QStringLiteral("」の持ち主に、このファイルを削除してもらってください。");
        EXPECT_EQ(shown->toStdString(), expected.toStdString());
        expectOldPair();
        EXPECT_EQ(snapshot(folder), before);
        struct stat lockAfter {};
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &lockAfter), 0);
        EXPECT_EQ(lockAfter.st_ino, lockBefore.st_ino);
        EXPECT_EQ(lockAfter.st_uid, c.owner);
        EXPECT_EQ(lockAfter.st_mode, lockBefore.st_mode);
        EXPECT_EQ(readFile(lock), QByteArray("harbrook lock file\n"));
    }
}

} // namespace
