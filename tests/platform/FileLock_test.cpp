#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/FileLock.h"
#include "tests/support/TestIsolation.h"

using platform::FileLock;
using namespace std::chrono_literals;

namespace {

QString casePath(const QString &name)
{
    return testsupport::caseFolder() + QLatin1Char('/') + name;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

TEST(FileLock, OneHolderAtATimeAndTheLockFileGoesWithTheLastRelease)
{
    const QString path = casePath(".m.lock");
    FileLock first;
    ASSERT_EQ(first.acquire(path, 0ms), FileLock::Result::Held) << first.errorString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));

    // Another hold, in this process too, waits; the wait runs the callback between its looks.
    FileLock second;
    int looks = 0;
    EXPECT_EQ(second.acquire(path, 200ms, [&] { ++looks; }), FileLock::Result::Busy);
    EXPECT_GE(looks, 3);
    EXPECT_FALSE(second.held());

    first.release();
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(second.acquire(path, 0ms), FileLock::Result::Held);
    // A holder that comes after the file was removed and made again takes turns on the new one.
    EXPECT_EQ(first.acquire(path, 0ms), FileLock::Result::Busy);
    second.release();
    EXPECT_EQ(first.acquire(path, 0ms), FileLock::Result::Held);
    first.release();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(FileLock, AFileOfTheLockNameThatIsNotOursStays)
{
    // Someone's file is locked all the same, but neither changed nor removed.
    const QString path = casePath(".m.lock");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes\n");
    }
    FileLock lock;
    ASSERT_EQ(lock.acquire(path, 0ms), FileLock::Result::Held);
    lock.release();
    EXPECT_EQ(readAll(path), QByteArray("notes\n"));

    // A link of that name is no lock file: refused, and what it points to stays as it was.
    const QString target = casePath("target.txt");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("target\n");
    }
    const QString linked = casePath(".l.lock");
    ASSERT_TRUE(QFile::link(target, linked));
    EXPECT_EQ(lock.acquire(linked, 0ms), FileLock::Result::Failed);
    EXPECT_FALSE(lock.errorString().isEmpty());
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("target\n"));
}

} // namespace

namespace {

// A link, a pipe or a folder in the lock file's place blocks every program until someone removes
// it: the refusal says what it is and where, and nothing is waited for or removed.
TEST(FileLock, ALinkAPipeOrAFolderInItsPlaceIsNamedAndLeftAlone)
{
    const QString target = casePath("target.txt");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("target\n");
    }
    const struct {
        const char *name;
        std::function<bool(const QString &)> plant;
        const char16_t *kind;
    } cases[] = {
        {".link.lock", [&](const QString &path) { return QFile::link(target, path); }, u"シンボリックリンク"},
        {".dangling.lock", [](const QString &path) { return QFile::link(casePath("gone"), path); },
         u"シンボリックリンク"},
        {".fifo.lock",
         [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0; },
         u"名前付きパイプ"},
        {".folder.lock", [](const QString &path) { return QDir().mkdir(path); }, u"フォルダー"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = casePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(c.plant(path));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
        FileLock lock;
        EXPECT_EQ(lock.acquire(path, 0ms), FileLock::Result::Failed);
        EXPECT_FALSE(lock.held());
        const QString kind = QString::fromUtf16(c.kind);
        EXPECT_EQ(lock.errorString(), QStringLiteral("ロックファイル「") + path + QStringLiteral("」が") +
                                          kind + QStringLiteral("になっているため、使えません。この") + kind +
                                          QStringLiteral("を削除してください。"));
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_EQ(readAll(target), QByteArray("target\n"));
}

} // namespace

namespace {

// A reader takes turns on a lock file that is there and makes none: with no lock file, or once the
// holder removed it with its release, nobody holds the lock and the reader goes on without it.
TEST(FileLock, TakingOnlyAnExistingLockMakesNone)
{
    const QString path = casePath(".m.lock");
    FileLock reader;
    EXPECT_EQ(reader.acquireExisting(path, 0ms), FileLock::Result::Failed);
    EXPECT_EQ(reader.errorCode(), ENOENT);
    EXPECT_FALSE(reader.held());
    EXPECT_FALSE(QFileInfo::exists(path));

    FileLock writer;
    ASSERT_EQ(writer.acquire(path, 0ms), FileLock::Result::Held);
    EXPECT_EQ(reader.acquireExisting(path, 100ms), FileLock::Result::Busy);
    int looks = 0;
    EXPECT_EQ(reader.acquireExisting(path, 5s,
                                     [&] {
                                         if (++looks == 3)
                                             writer.release();
                                     }),
              FileLock::Result::Failed);
    EXPECT_EQ(reader.errorCode(), ENOENT);
    EXPECT_FALSE(QFileInfo::exists(path));

    // A lock file a killed holder left is taken, and goes with the reader's release as with anyone's.
    ASSERT_EQ(writer.acquire(path, 0ms), FileLock::Result::Held);
    ASSERT_TRUE(QFile::copy(path, casePath("kept.lock")));
    writer.release();
    ASSERT_TRUE(QFile::rename(casePath("kept.lock"), path));
    ASSERT_EQ(reader.acquireExisting(path, 0ms), FileLock::Result::Held)
        << reader.errorString().toStdString();
    EXPECT_EQ(writer.acquire(path, 0ms), FileLock::Result::Busy);
    reader.release();
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
