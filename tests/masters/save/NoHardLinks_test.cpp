// A master on a file system that makes no hard links nor unnamed files (FAT, some network shares), on
// one that makes no unnamed files only, and on one whose renames cannot refuse a name that is taken:
// the save works there as anywhere, the master's name always holds a whole master, it takes no name
// someone else has, and a save cut short leaves nothing behind once the next open ran.
#include "SaveFixture.h"

#include "masters/MasterEditModel.h"
#include "masters/save/MasterSave.h"
#include "tests/support/RecordingUiService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using masters::SaveStep;
using namespace masterstest;
using namespace savetest;

namespace {

// Such file systems, put in front of the C library's calls while a test asks for them.
bool noHardLinks = false;
bool noUnnamedFiles = false;
bool noRenameFlags = false;
// A save killed right before its write number killAtWrite (counted from 1) into one of its hidden
// files, the lock file left out.
int killAtWrite = 0;
int writes = 0;

template <typename Call> Call next(const char *name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    if (noHardLinks) {
        errno = EPERM;
        return -1;
    }
    static const auto call = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    return call(fromFolder, from, toFolder, to, flags);
}

extern "C" int openat(int folder, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if ((noHardLinks || noUnnamedFiles) && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto call = next<int (*)(int, const char *, int, ...)>("openat");
    return call(folder, path, flags, mode);
}

namespace {

bool isSavesFile(int fd)
{
    char path[PATH_MAX];
    const ssize_t size = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    if (size < 0)
        return false;
    const QString file = QString::fromLocal8Bit(path, size);
    return file.startsWith(casePath("m/.master.")) && !file.endsWith(QStringLiteral(".harbrook-lock"));
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    if (killAtWrite > 0 && isSavesFile(fd) && ++writes == killAtWrite)
        ::raise(SIGKILL);
    static const auto call = next<ssize_t (*)(int, const void *, size_t)>("write");
    return call(fd, data, size);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    if (noRenameFlags && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    static const auto call = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return call(fromFolder, from, toFolder, to, flags);
}

namespace {

class NoHardLinksTest : public SaveFixture {
protected:
    void TearDown() override
    {
        noHardLinks = false;
        noUnnamedFiles = false;
        noRenameFlags = false;
        SaveFixture::TearDown();
    }

    // The master's and the width file's names each hold a whole file of the old or the new pair.
    void expectWholeFilesAtTheNames()
    {
        const QByteArray records = readFile(master);
        const QByteArray widths = readFile(widthFile);
        EXPECT_TRUE(records == numberedRecords(40) || records == newRecords(30))
            << records.left(40).toStdString();
        EXPECT_TRUE(widths == "8,10\r\n" || widths == "5,3,4\r\n") << widths.toStdString();
    }

    // The records the next open shows, which says nothing; -1 where it does not open.
    qint64 openWithoutABox()
    {
        testsupport::RecordingUiService ui;
        masters::MasterEditModel model(ui);
        const bool opened = model.openFile(master, {});
        const std::string said =
            ui.messageBoxes().empty() ? std::string() : ui.messageBoxes()[0].text.toStdString();
        EXPECT_TRUE(opened) << said;
        EXPECT_EQ(ui.messageBoxCount(), 0) << said;
        return opened ? model.recordCount() : -1;
    }
};

const QStringList Pair{"master.dat", "master.fld"};

// The save, and a first save, replace the pair and leave nothing else.
TEST_F(NoHardLinksTest, ASaveReplacesThePairAndLeavesNothing)
{
    for (const bool renameFlags : {true, false}) {
        SCOPED_TRACE(renameFlags ? "renames that can refuse a taken name" : "plain renames only");
        for (const bool firstSave : {false, true}) {
            SCOPED_TRACE(firstSave ? "a first save" : "a save over the old pair");
            ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(casePath("m")));
            if (!firstSave)
                writeOldPair();
            noHardLinks = true;
            noRenameFlags = !renameFlags;
            QString error;
            EXPECT_TRUE(save(&error)) << error.toStdString();
            expectNewPair();
            EXPECT_EQ(files().join(u' ').toStdString(), Pair.join(u' ').toStdString());
        }
    }
}

// A kill at any step leaves the old or the new pair once the next open ran, as anywhere, and nothing
// else: the new files have their names from the start there. While it is killed, the old file
// stays at its name until the new one replaces it.
TEST_F(NoHardLinksTest, AKillAtAnyStepLeavesTheOldOrTheNewPairOnceTheNextOpenRan)
{
    noHardLinks = true;
    int killed = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        writeOldPair();
        if (!killedAt(step))
            break;
        ++killed;
        expectWholeFilesAtTheNames();
        const bool oldPairHolds = step <= static_cast<int>(SaveStep::FoldersSynced) + 1;
        EXPECT_EQ(openWithoutABox(), oldPairHolds ? 40 : 30);
        if (oldPairHolds)
            expectOldPair();
        else
            expectNewPair();
        EXPECT_EQ(files().join(u' ').toStdString(), Pair.join(u' ').toStdString());
    }
    EXPECT_EQ(killed, static_cast<int>(SaveStep::KeptRemoved) + 1);
}

// Killed right before any of its writes where no file can be made unnamed, a save has not yet
// replaced anything: the next open finds the old pair, says nothing, and leaves nothing else.
TEST_F(NoHardLinksTest, ASaveKilledBeforeAnyOfItsWritesLeavesNothingOnceTheNextOpenRan)
{
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "no unnamed files" : "no unnamed files nor hard links");
        int killed = 0;
        for (int write = 1;; ++write) {
            SCOPED_TRACE("killed before write " + std::to_string(write));
            ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
            writeOldPair();
            noHardLinks = !hardLinks;
            noUnnamedFiles = true;
            const pid_t child = ::fork();
            if (child == 0) {
                killAtWrite = write;
                ::_exit(save() ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (!WIFSIGNALED(status)) {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                break;
            }
            ++killed;
            expectOldPair();
            EXPECT_EQ(openWithoutABox(), 40);
            expectOldPair();
            EXPECT_EQ(files().join(u' ').toStdString(), Pair.join(u' ').toStdString());
        }
        // The new master, the width file, the journal, and the copies of the old pair.
        EXPECT_EQ(killed, hardLinks ? 3 : 5);
    }
}

// In a sticky folder on such a file system, another user who puts a file at the master's or the width
// file's name the moment it is free never has it opened as the operator's: the name is never free.
QString strangersTarget;
QString strangersPlant;
bool plantAtTarget(SaveStep)
{
    const int fd = ::open(QFile::encodeName(strangersTarget).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0)
        return true;
    const QByteArray theirs =
        strangersTarget.endsWith(QStringLiteral(".fld")) ? "8,10\r\n" : numberedRecords(3);
    EXPECT_EQ(::write(fd, theirs.constData(), size_t(theirs.size())), theirs.size());
    EXPECT_EQ(::fchown(fd, 65534, 65534), 0);
    ::close(fd);
    strangersPlant = strangersTarget;
    return true;
}

TEST_F(NoHardLinksTest, AnotherUsersFileAtTheMastersNameIsNeverOpenedAsTheOperators)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file takes root (chown)";
    for (const bool renameFlags : {true, false}) {
        for (const QString &target : {master, widthFile}) {
            SCOPED_TRACE(testing::Message()
                         << (renameFlags ? "renames that can refuse a taken name" : "plain renames only")
                         << ", at " << target.toStdString());
            ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
            writeOldPair();
            ASSERT_EQ(::chmod(QFile::encodeName(casePath("m")).constData(), 01777), 0);
            noHardLinks = true;
            noRenameFlags = !renameFlags;
            strangersTarget = target;
            strangersPlant.clear();
            masters::setSaveStepHook(plantAtTarget);
            QString error;
            EXPECT_TRUE(save(&error)) << error.toStdString();
            masters::setSaveStepHook(nullptr);
            EXPECT_EQ(strangersPlant.toStdString(), "");
            EXPECT_EQ(openWithoutABox(), 30);
            expectNewPair();
            EXPECT_EQ(files().join(u' ').toStdString(), Pair.join(u' ').toStdString());
        }
    }
}

// Where renames cannot refuse a taken name, another user's file at the name the old master is to
// be kept under, put there once the journal shows it, is not replaced: the save takes other names.
QString strangersFile;
bool plantAtKeptName(SaveStep step)
{
    const QStringList journals = entriesWith(casePath("m"), QStringLiteral(".master.dat.harbrook-save-"));
    if (step != SaveStep::JournalWritten || !strangersFile.isEmpty() || journals.isEmpty())
        return true;
    strangersFile = casePath("m/.master.dat.harbrook-old-") + journals.first().right(6);
    EXPECT_TRUE(writeFile(strangersFile, "theirs\n"));
    EXPECT_EQ(::lchown(QFile::encodeName(strangersFile).constData(), 65534, 65534), 0);
    return true;
}

TEST_F(NoHardLinksTest, AnotherUsersFileAtTheKeptNameIsNotReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file takes root (chown)";
    writeOldPair();
    noHardLinks = true;
    noRenameFlags = true;
    strangersFile.clear();
    masters::setSaveStepHook(plantAtKeptName);
    QString error;
    EXPECT_TRUE(save(&error)) << error.toStdString();
    masters::setSaveStepHook(nullptr);
    expectNewPair();
    ASSERT_FALSE(strangersFile.isEmpty());
    EXPECT_EQ(readFile(strangersFile), QByteArray("theirs\n"));
    EXPECT_EQ(files(), (QStringList{QFileInfo(strangersFile).fileName(), "master.dat", "master.fld"}));
}

} // namespace
