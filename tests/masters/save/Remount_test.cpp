// A save cut short on a disk that comes back under other numbers: a USB disk on another device after
// a restart, a FAT stick whose file numbers are made afresh at every mount. The next open still puts
// the whole old or the whole new pair in place.
#include "SaveFixture.h"

#include "masters/MasterEditModel.h"
#include "masters/save/MasterSave.h"
#include "masters/save/SaveJournal.h"
#include "masters/save/SaveJournalKey.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingUiService.h"
#include "tests/support/TestIsolation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using masters::SaveStep;
using namespace masterstest;
using namespace savetest;

namespace {

QString program(const QString &name)
{
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

// Runs a tool to its end; its standard output goes to out when given.
bool run(const QString &tool, const QStringList &args, QByteArray *out = nullptr)
{
    const QString outFile = testsupport::caseFolder() + QStringLiteral("/tool.out");
    testsupport::ChildProcess child({program(tool),
                                     args,
                                     {},
                                     {},
                                     -1,
                                     outFile,
                                     testsupport::caseFolder() + QStringLiteral("/tool.err"),
                                     {}});
    const bool ran = child.started() && child.wait(60000) && child.exitCode() == 0;
    if (out != nullptr)
        *out = readFile(outFile).trimmed();
    return ran;
}

bool statOf(const QString &path, struct stat &info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

bool isMountPoint(const QString &path)
{
    struct stat here {};
    struct stat parent {};
    return statOf(path, here) && statOf(path + QStringLiteral("/.."), parent) && here.st_dev != parent.st_dev;
}

// Waits, without spinning, until the file system of the running program is mounted at path: the mount
// table signals each change.
bool waitForMount(const QString &path, testsupport::ChildProcess &fileSystem)
{
    const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool reached = isMountPoint(path);
    while (!reached && table >= 0 && std::chrono::steady_clock::now() < deadline && !fileSystem.wait(0)) {
        pollfd change{table, POLLPRI, 0};
        if (::poll(&change, 1, 200) < 0 && errno != EINTR)
            break;
        reached = isMountPoint(path);
    }
    if (table >= 0)
        ::close(table);
    return reached;
}

// A disk image of the test case, mounted at a folder of it. mounted() is false, with the reason in
// why(), where this machine cannot mount it.
class Disk {
public:
    enum class Kind { Ext4, Fat };

    explicit Disk(Kind kind) : kind_(kind), image_(casePath("disk.img")), path_(casePath("disk"))
    {
        const bool fat = kind == Kind::Fat;
        const QString maker = fat ? QStringLiteral("mkfs.vfat") : QStringLiteral("mkfs.ext4");
        if (!fat && ::geteuid() != 0)
            why_ = QStringLiteral("a loop device takes root; this runs as uid %1").arg(::geteuid());
        else if (fat && ::access("/dev/fuse", R_OK | W_OK) != 0)
            why_ = QStringLiteral("no /dev/fuse to use here");
        else if (program(maker).isEmpty() || program(fat ? "fusefat" : "losetup").isEmpty())
            why_ = QStringLiteral("%1 or %2 is not installed (scripts/setup installs them)")
                       .arg(maker, fat ? "fusefat" : "losetup");
        if (!why_.isEmpty())
            return;
        QFile image(image_);
        if (!QDir().mkpath(path_) || !image.open(QIODevice::WriteOnly) || !image.resize(32 * 1024 * 1024)) {
            why_ = QStringLiteral("cannot make the image %1").arg(image_);
            return;
        }
        image.close();
        if (!run(maker, fat ? QStringList{"-F", "16", image_} : QStringList{"-q", "-F", image_})) {
            why_ = QStringLiteral("%1 failed").arg(maker);
            return;
        }
        if (fat) {
            // Mounted while the disk is not, a spare takes the device number the disk had.
            spareImage_ = casePath("spare.img");
            QFile spare(spareImage_);
            if (!spare.open(QIODevice::WriteOnly) || !spare.resize(16 * 1024 * 1024) ||
                !run(maker, {"-F", "16", spareImage_})) {
                why_ = QStringLiteral("cannot make the spare image %1").arg(spareImage_);
                return;
            }
        }
        if (!attach() || !mount()) {
            why_ = QStringLiteral("cannot mount the %1 image: %2").arg(fat ? "FAT" : "ext4", why_);
            return;
        }
        // Files to look up first after a mount, so that the file numbers FUSE hands out move.
        if (fat) {
            for (int i = 1; i <= 3; ++i)
                writeFile(filePath(QStringLiteral("look-%1").arg(i)), "first\n");
        }
    }

    ~Disk()
    {
        unmount();
        detach(loop_);
        for (auto &spare : spares_)
            unmountFuse(spare.first, spare.second);
    }

    Disk(const Disk &) = delete;
    Disk &operator=(const Disk &) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString filePath(const QString &name) const { return path_ + QLatin1Char('/') + name; }

    // Unmounts the disk and mounts it again at the same folder, now under another device number; on
    // FAT its files are numbered anew too.
    bool mountAgain()
    {
        struct stat before {};
        if (!statOf(path_, before) || !unmount())
            return false;
        if (kind_ == Kind::Ext4) {
            // The new loop device is attached before the old one goes, so that its number differs.
            const QString old = loop_;
            if (!attach() || !detach(old) || !mount())
                return false;
        } else {
            // A spare mount takes the number the disk had; where it takes a lower free one, another.
            for (int spare = 0; spare < 4; ++spare) {
                if (!mount())
                    return false;
                struct stat now {};
                if (statOf(path_, now) && now.st_dev != before.st_dev)
                    break;
                if (!unmount() || !mountSpare())
                    return false;
            }
            lookUpFirst_ = !lookUpFirst_;
            for (int i = 1; lookUpFirst_ && i <= 3; ++i) {
                struct stat info {};
                statOf(filePath(QStringLiteral("look-%1").arg(i)), info);
            }
        }
        struct stat after {};
        return statOf(path_, after) && after.st_dev != before.st_dev;
    }

private:
    bool attach()
    {
        if (kind_ == Kind::Fat)
            return true;
        QByteArray device;
        if (!run(QStringLiteral("losetup"), {"-f", "--show", image_}, &device) || device.isEmpty()) {
            why_ = QStringLiteral("losetup found no free loop device");
            return false;
        }
        loop_ = QString::fromLocal8Bit(device);
        return true;
    }

    bool detach(const QString &loop)
    {
        return loop.isEmpty() || run(QStringLiteral("losetup"), {"-d", loop});
    }

    bool mount()
    {
        if (kind_ == Kind::Ext4) {
            mounted_ = ::mount(QFile::encodeName(loop_).constData(), QFile::encodeName(path_).constData(),
                               "ext4", 0, nullptr) == 0;
            if (!mounted_)
                why_ = QString::fromLocal8Bit(std::strerror(errno));
            return mounted_;
        }
        fuse_ = mountFuse(image_, path_, true);
        mounted_ = fuse_ != nullptr;
        return mounted_;
    }

    bool unmount()
    {
        if (!mounted_)
            return true;
        mounted_ = false;
        if (kind_ == Kind::Ext4)
            return ::umount2(QFile::encodeName(path_).constData(), 0) == 0;
        return unmountFuse(fuse_, path_);
    }

    bool mountSpare()
    {
        const QString at = casePath(QStringLiteral("spare-%1").arg(spares_.size()));
        std::unique_ptr<testsupport::ChildProcess> spare =
            QDir().mkpath(at) ? mountFuse(spareImage_, at, false) : nullptr;
        if (!spare)
            return false;
        spares_.emplace_back(std::move(spare), at);
        return true;
    }

    // The file system runs in the foreground, so that its end, with every write of it made, can be
    // waited for.
    std::unique_ptr<testsupport::ChildProcess> mountFuse(const QString &image, const QString &at,
                                                         bool writable)
    {
        const QStringList args{"-f", image, at, "-o", writable ? "rw+" : "ro"};
        auto fuse = std::make_unique<testsupport::ChildProcess>(
            testsupport::SpawnSpec{program(QStringLiteral("fusefat")),
                                   args,
                                   {},
                                   {},
                                   -1,
                                   casePath("fusefat.out"),
                                   casePath("fusefat.err"),
                                   {}});
        if (!fuse->started() || !waitForMount(at, *fuse)) {
            why_ = QStringLiteral("fusefat did not mount %1").arg(image);
            return nullptr;
        }
        return fuse;
    }

    bool unmountFuse(std::unique_ptr<testsupport::ChildProcess> &fuse, const QString &at)
    {
        if (!fuse)
            return true;
        const bool done = run(QStringLiteral("fusermount"), {"-u", at}) && fuse->wait(20000);
        fuse.reset();
        return done;
    }

    Kind kind_;
    QString image_;
    QString path_;
    QString spareImage_;
    QString loop_;
    QString why_;
    bool mounted_ = false;
    bool lookUpFirst_ = true; // as they are made before anything else
    std::unique_ptr<testsupport::ChildProcess> fuse_;
    std::vector<std::pair<std::unique_ptr<testsupport::ChildProcess>, QString>> spares_;
};

class RemountTest : public SaveFixture {
protected:
    void TearDown() override
    {
        disk_.reset();
        SaveFixture::TearDown();
    }

    // The master on a fresh disk of that kind; false where this machine cannot have one (why() says why).
    bool onDisk(Disk::Kind kind)
    {
        disk_ = std::make_unique<Disk>(kind);
        if (!disk_->mounted())
            return false;
        folder_ = disk_->filePath(QStringLiteral("m"));
        master = folder_ + QStringLiteral("/master.dat");
        widthFile = folder_ + QStringLiteral("/master.fld");
        return true;
    }

    QStringList filesOnDisk() const
    {
        return QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // A save killed at each step, the disk mounted again, then the master opened as the editor does.
    void killAtEveryStepAndMountAgain(Disk::Kind kind)
    {
        const QStringList pair{"master.dat", "master.fld"};
        int killed = 0;
        for (int step = 1;; ++step) {
            SCOPED_TRACE("killed at step " + std::to_string(step));
            ASSERT_TRUE(QDir(folder_).removeRecursively());
            writeOldPair();
            if (!killedAt(step))
                break;
            ++killed;
            // The master's name holds a whole master at every moment, without hard links too.
            const QByteArray records = readFile(master);
            EXPECT_TRUE(records == numberedRecords(40) || records == newRecords(30));
            struct stat before {};
            ASSERT_TRUE(statOf(folder_, before));
            ASSERT_TRUE(disk_->mountAgain());
            struct stat after {};
            ASSERT_TRUE(statOf(folder_, after));
            ASSERT_NE(after.st_dev, before.st_dev);
            if (kind == Disk::Kind::Fat) {
                ASSERT_NE(after.st_ino, before.st_ino);
            }

            testsupport::RecordingUiService ui;
            masters::MasterEditModel model(ui);
            ASSERT_TRUE(model.openFile(master, {}))
                << (ui.messageBoxes().empty() ? std::string() : ui.messageBoxes()[0].text.toStdString());
            EXPECT_EQ(ui.messageBoxCount(), 0)
                << (ui.messageBoxes().empty() ? std::string() : ui.messageBoxes()[0].text.toStdString());
            // Until the journal is gone the old pair holds; after it, the new one.
            const bool oldPairHolds = step <= static_cast<int>(SaveStep::FoldersSynced) + 1;
            oldPairHolds ? expectOldPair() : expectNewPair();
            EXPECT_EQ(model.MstFld, oldPairHolds ? OldWidths : NewWidths);
            EXPECT_EQ(model.recordCount(), oldPairHolds ? 40 : 30);
            EXPECT_EQ(filesOnDisk().join(u' ').toStdString(), pair.join(u' ').toStdString());
        }
        EXPECT_EQ(killed, static_cast<int>(SaveStep::KeptRemoved) + 1);
    }

    std::unique_ptr<Disk> disk_;
    QString folder_;
};

TEST_F(RemountTest, ASaveCutShortOnAnExt4DiskComesBackOnAnotherLoopDevice)
{
    if (!onDisk(Disk::Kind::Ext4))
        GTEST_SKIP() << disk_->why().toStdString();
    killAtEveryStepAndMountAgain(Disk::Kind::Ext4);
}

TEST_F(RemountTest, ASaveCutShortOnAFatStickComesBackWhenItIsMountedAgain)
{
    if (!onDisk(Disk::Kind::Fat))
        GTEST_SKIP() << disk_->why().toStdString();
    killAtEveryStepAndMountAgain(Disk::Kind::Fat);
}

// The journal as the format before wrote it, which named the folder and each file by the numbers a
// mount makes too; here those of another disk.
QByteArray formerJournal(const masters::SaveJournal &journal, const QByteArray &key)
{
    const auto identity = [](const std::optional<masters::FileIdentity> &file, int inode) -> QByteArray {
        if (!file)
            return "-";
        return "64769 " + QByteArray::number(inode) + ' ' + QByteArray::number(file->size) +
               " 1700000000123456789 " + QByteArray::number(file->owner) + ' ' + file->digest;
    };
    QByteArray text = "harbrook master save 3\nsuffix " + journal.suffix.toLatin1() + "\nfolder 64769 2\n";
    text += "master " + journal.masterName.toHex() + "\nwidth " + journal.widthName.toHex() + '\n';
    text += "master-old " + identity(journal.oldMaster, 12) + "\nmaster-new " +
            identity(journal.newMaster, 13) + "\nwidth-old " + identity(journal.oldWidth, 14) +
            "\nwidth-new " + identity(journal.newWidth, 15) + '\n';
    return text + "check " + QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex() +
           '\n';
}

// A save cut short before the program was upgraded, on a disk mounted again since: its journal is
// carried out by what its files hold, and only when it is closed with the operator's key.
TEST_F(RemountTest, AJournalOfTheFormatBeforeIsCarriedOutByWhatItsFilesHold)
{
    const struct {
        SaveStep step;
        bool ours;
    } cases[] = {{SaveStep::WidthKept, true},
                 {SaveStep::MasterReplaced, true},
                 {SaveStep::JournalRemoved, true},
                 {SaveStep::MasterReplaced, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "killed after step " << static_cast<int>(c.step)
                                        << (c.ours ? "" : ", closed with another key"));
        ASSERT_TRUE(QDir(casePath("m")).removeRecursively());
        writeOldPair();
        ASSERT_TRUE(killedAt(static_cast<int>(c.step) + 1));
        QStringList journals = entriesWith(casePath("m"), QStringLiteral(".harbrook-save-"));
        if (journals.isEmpty())
            journals = entriesWith(casePath("m"), QStringLiteral(".harbrook-done-"));
        ASSERT_EQ(journals.size(), 1);
        const QString journal = casePath("m/") + journals[0];
        const std::optional<QByteArray> key = masters::saveJournalKey(false);
        ASSERT_TRUE(key.has_value());
        const std::optional<masters::SaveJournal> written =
            masters::SaveJournal::parse(readFile(journal), *key);
        ASSERT_TRUE(written.has_value());
        // Written over in place: a done name that is a second name of the journal shows it too.
        ASSERT_TRUE(writeFile(journal, formerJournal(*written, c.ours ? *key : QByteArray(32, 'x'))));
        const auto before = snapshot(casePath("m"));

        testsupport::RecordingUiService ui;
        masters::MasterEditModel model(ui);
        const bool opened = model.openFile(master, {});
        if (!c.ours) {
            // The new master beside the old width file: refused, and nothing touched.
            EXPECT_FALSE(opened);
            EXPECT_EQ(ui.messageBoxCount(), 1);
            EXPECT_EQ(snapshot(casePath("m")), before);
            continue;
        }
        EXPECT_TRUE(opened);
        EXPECT_EQ(ui.messageBoxCount(), 0)
            << (ui.messageBoxes().empty() ? std::string() : ui.messageBoxes()[0].text.toStdString());
        if (c.step < SaveStep::JournalRemoved)
            expectOldPair();
        else
            expectNewPair();
        EXPECT_EQ(files(), (QStringList{"master.dat", "master.fld"}));
    }
}

// A program that does not wait for the master's turn writes the master over, to the same size, as a
// save finishes: the save records no digest of what it did not write, and the next save, cut short,
// brings that master back.
QString writtenOver;
bool writeOverAsTheSaveFinishes(SaveStep step)
{
    if (step == SaveStep::JournalRemoved) {
        EXPECT_TRUE(writeFile(writtenOver, QByteArray(readFile(writtenOver)).replace("N1 ", "X1 ")));
    }
    return true;
}

TEST_F(RemountTest, AMasterWrittenOverAsASaveFinishesIsDigestedByTheNextSave)
{
    writeOldPair();
    writtenOver = master;
    masters::setSaveStepHook(writeOverAsTheSaveFinishes);
    ASSERT_TRUE(save());
    masters::setSaveStepHook(nullptr);
    const QByteArray changed = readFile(master);
    ASSERT_NE(changed, newRecords(30));
    ASSERT_EQ(changed.size(), newRecords(30).size());
    ASSERT_TRUE(killedAt(static_cast<int>(SaveStep::MasterReplaced) + 1));

    testsupport::RecordingUiService ui;
    masters::MasterEditModel model(ui);
    EXPECT_TRUE(model.openFile(master, {}));
    EXPECT_EQ(ui.messageBoxCount(), 0);
    EXPECT_EQ(readFile(master), changed);
    EXPECT_EQ(files(), (QStringList{"master.dat", "master.fld"}));
}

// FAT keeps no change time, and its FUSE driver moves no time as a file is written: a master written
// over since the last save, to the same size, is read again by the next save, and a cut short one
// brings it back.
TEST_F(RemountTest, AMasterWrittenOverOnAFatStickSinceTheLastSaveComesBackWhole)
{
    if (!onDisk(Disk::Kind::Fat))
        GTEST_SKIP() << disk_->why().toStdString();
    writeOldPair();
    ASSERT_TRUE(save());
    QByteArray changed = newRecords(30);
    changed.replace("N1 ", "X1 ");
    ASSERT_NE(changed, newRecords(30));
    ASSERT_TRUE(writeFile(master, changed));
    ASSERT_TRUE(killedAt(static_cast<int>(SaveStep::MasterReplaced) + 1));
    ASSERT_TRUE(disk_->mountAgain());

    testsupport::RecordingUiService ui;
    masters::MasterEditModel model(ui);
    EXPECT_TRUE(model.openFile(master, {}));
    EXPECT_EQ(ui.messageBoxCount(), 0)
        << (ui.messageBoxes().empty() ? std::string() : ui.messageBoxes()[0].text.toStdString());
    EXPECT_EQ(readFile(master), changed);
    EXPECT_EQ(readFile(widthFile), QByteArray("5,3,4\r\n"));
    EXPECT_EQ(filesOnDisk().join(u' ').toStdString(), "master.dat master.fld");
}

} // namespace
