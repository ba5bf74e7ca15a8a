/*
 * Test helpers for saving master files. They build the new records, take folder snapshots, and
 * provide a fixture that writes an old pair and saves a new one through a RecordStore. killedAt
 * forks a child that installs the save step hook and raises SIGKILL at a chosen step. SetUp writes
 * new.src, which saveAs copies in. TearDown clears the hook and the lock wait so they do not carry
 * over to the next test.
 */
#include "SaveFixture.h"

#include "masters/file/RecordStore.h"
#include "masters/save/MasterLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace masterstest;

namespace savetest {

namespace {

// The step a save stops at in the child, counted from 1.
int stopAt = 0;
// SaveStep values count from 0 while stopAt counts from 1, so with stopAt 1 the first step (value
// 0) gives 0+1 == 1 and kills the child. Every other step returns true.
bool stopAtStep(masters::SaveStep step)
{
    if (static_cast<int>(step) + 1 == stopAt)
        ::raise(SIGKILL);
    return true;
}

} // namespace

// Builds records "N1" to "Nn", each with "abc" and "xyz", at NewWidths. newRecords(30) is what
// saveAs writes and what expectNewPair reads back.
QByteArray newRecords(int n)
{
    QByteArray all;
    for (int i = 1; i <= n; ++i)
        all += rawRecord({"N" + QByteArray::number(i), "abc", "xyz"}, NewWidths);
    return all;
}

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // The lock file a killed save left is the next holder's to take and remove.
        if (entry.fileName().endsWith(QStringLiteral(".harbrook-lock")) && !entry.isSymLink())
            continue;
        // Symlinks are tested before isDir so that a link to a folder is recorded as a link rather
        // than as "folder". A lock-named link is therefore kept, not skipped.
        if (entry.isSymLink())
            entries.insert(entry.fileName(), "link:" + QFile::encodeName(entry.symLinkTarget()));
        else if (entry.isDir())
            entries.insert(entry.fileName(), "folder");
        else
            entries.insert(entry.fileName(), "file:" + readFile(entry.filePath()));
    }
    return entries;
}

QStringList entriesWith(const QString &folder, const QString &part)
{
    QStringList found;
    for (const QString &entry : QDir(folder).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.contains(part))
            found << entry;
    }
    return found;
}

void SaveFixture::SetUp()
{
    master = casePath("m/master.dat");
    widthFile = casePath("m/master.fld");
    ASSERT_TRUE(writeFile(casePath("new.src"), newRecords(30)));
}

void SaveFixture::TearDown()
{
    masters::setSaveStepHook(nullptr);
    masters::resetMasterLockWait();
}

void SaveFixture::writeOldPair(bool withWidthFile)
{
    ASSERT_TRUE(writeFile(master, numberedRecords(40)));
    if (withWidthFile) {
        ASSERT_TRUE(writeFile(widthFile, "8,10\r\n"));
    }
}

bool SaveFixture::saveAs(const QString &path, QString *error, bool *busy)
{
    masters::RecordStore store;
    // The steps short-circuit, so the first one that fails returns false. error and busy are
    // passed only to saveMasterFiles.
    return store.create(casePath("work.tmp"), 14) && store.copyIn(casePath("new.src")) &&
           masters::saveMasterFiles(store, path, NewWidths, error, busy);
}

bool SaveFixture::saveRecords(const QByteArray &records, const std::vector<int> &widths, QString *error,
                              bool *busy)
{
    // The record length is the sum of the widths plus 2. For example, NewWidths gives 2+5+3+4 =
    // 14, the length saveAs uses.
    int length = 2;
    for (const int width : widths)
        length += width;
    masters::RecordStore store;
    return writeFile(casePath("records.src"), records) && store.create(casePath("work2.tmp"), length) &&
           store.copyIn(casePath("records.src")) &&
           masters::saveMasterFiles(store, master, widths, error, busy);
}

QString SaveFixture::masterPathIn(bool relative) const
{
    if (!relative)
        return master;
    // chdir changes the directory of the whole process, so this runs in the forked child. A
    // failure exits with code 3, which killedAt reports as a failed save.
    if (::chdir(QFile::encodeName(QFileInfo(master).path()).constData()) != 0)
        ::_exit(3);
    return QFileInfo(master).fileName();
}

bool SaveFixture::killedAt(int step, bool relative)
{
    // The child sets stopAt and the hook only in its own copy of the process. It ends with _exit,
    // exit code 0 or 1.
    const pid_t child = ::fork();
    if (child == 0) {
        const QString path = masterPathIn(relative);
        stopAt = step;
        masters::setSaveStepHook(stopAtStep);
        ::_exit(saveAs(path) ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // A child that exits normally was not killed, either because the step lies past the last one
    // or because the save failed. Only SIGKILL returns true.
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed";
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

QStringList SaveFixture::files() const
{
    // Lists plain files only, hidden ones included, so a leftover lock file or temporary file
    // shows up in the result.
    return QDir(casePath("m")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void SaveFixture::expectOldPair(bool withWidthFile)
{
    EXPECT_EQ(readFile(master), numberedRecords(40));
    if (withWidthFile)
        EXPECT_EQ(readFile(widthFile), QByteArray("8,10\r\n"));
    else
        EXPECT_FALSE(QFileInfo::exists(widthFile));
}

void SaveFixture::expectNewPair()
{
    EXPECT_EQ(readFile(master), newRecords(30));
    EXPECT_EQ(readFile(widthFile), QByteArray("5,3,4\r\n"));
}

} // namespace savetest
