#include "MasterSave.h"

#include "masters/file/RecordStore.h"
#include "masters/file/WidthFile.h"
#include "masters/save/MasterFolder.h"
#include "masters/save/MasterLock.h"
#include "masters/save/SaveFile.h"
#include "masters/save/SaveJournal.h"
#include "masters/save/SaveJournalKey.h"
#include "masters/save/SaveRecovery.h"
#include "masters/save/SavedDigests.h"
#include "platform/AtomicFile.h"
#include "platform/FileErrorReason.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace masters {

namespace {

SaveStepHook stepHook = nullptr;

bool failed(QString *error, const QString &why)
{
    if (error != nullptr)
        *error = why;
    return false;
}

QString systemFailure(const QString &what, const QString &path, int code)
{
    return platform::loggedFileErrorReason(what, path, code);
}

bool reached(SaveStep step, QString &why)
{
    if (stepHook == nullptr || stepHook(step))
        return true;
    why = systemFailure(QStringLiteral("save stopped at step"), QString::number(static_cast<int>(step)), EIO);
    return false;
}

// Whether code is a file system's way of saying it makes no hard links (FAT, some network shares).
bool noHardLinks(int code)
{
    return code == EPERM || code == EOPNOTSUPP || code == EMLINK || code == EXDEV || code == ENOSYS;
}

// What stands at name of folder, for a message saying it took a name the save was to use.
QString whatIsAt(const MasterFolder &folder, const QString &name)
{
    struct stat info {};
    if (!folder.statAt(name, info))
        return QStringLiteral("他のファイル");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("フォルダー");
    if (info.st_uid == ::geteuid())
        return QStringLiteral("他のファイル");
    return QStringLiteral("利用者「%1」の%2")
        .arg(platform::userName(info.st_uid),
             S_ISLNK(info.st_mode) ? QStringLiteral("リンク") : QStringLiteral("ファイル"));
}

// The whole content of the plain file at name into file, read through a descriptor that follows no
// link.
bool copyFile(const MasterFolder &folder, const QString &name, SaveFile &file, QString &why)
{
    const int fd = folder.openToRead(name);
    if (fd < 0) {
        why = platform::loggedFileErrorReason(QStringLiteral("cannot open"), folder.pathOf(name), errno);
        return false;
    }
    QByteArray block(RecordStoreBlock, '\0');
    bool copied = true;
    for (qint64 at = 0;;) {
        const ssize_t got = ::pread(fd, block.data(), size_t(block.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = platform::loggedFileErrorReason(QStringLiteral("cannot read"), folder.pathOf(name), errno);
            copied = false;
        } else if (got > 0 && !file.write(block.constData(), got)) {
            why = file.errorString();
            copied = false;
        }
        if (got <= 0 || !copied)
            break;
        at += got;
    }
    ::close(fd);
    return copied;
}

bool copyRecords(RecordStore &store, SaveFile &file, QString &why)
{
    const qint64 perBlock = std::max<qint64>(1, RecordStoreBlock / std::max(store.recordLength(), 1));
    QByteArray block;
    for (qint64 first = 0; first < store.count(); first += perBlock) {
        if (!store.readRecords(first, static_cast<int>(perBlock), block)) {
            why = store.errorString();
            return false;
        }
        if (!file.write(block)) {
            why = file.errorString();
            return false;
        }
    }
    return true;
}

// The identity of the file called name, its digest taken from what a save of ours recorded of it
// while it is unchanged since, else read.
std::optional<FileIdentity> knownIdentityAt(const MasterFolder &folder, const QString &name)
{
    struct stat info {};
    if (folder.statAt(name, info)) {
        std::optional<FileIdentity> identity = statusFrom(info);
        if (const std::optional<QByteArray> digest = savedDigest(info); identity && digest) {
            identity->digest = *digest;
            return identity;
        }
    }
    return folder.identityAt(name);
}

// The digest of the new master, recorded while the file at its name is still the very one written.
void rememberSaved(const MasterFolder &folder, const QString &name, const struct stat &made,
                   const QByteArray &digest)
{
    struct stat info {};
    if (folder.statAt(name, info) && info.st_dev == made.st_dev && info.st_ino == made.st_ino &&
        info.st_size == made.st_size && info.st_mtim.tv_sec == made.st_mtim.tv_sec &&
        info.st_mtim.tv_nsec == made.st_mtim.tv_nsec)
        rememberDigest(info, digest);
}

// One save of the pair: the new files, the journal and the names, each taken by this save alone.
class PairSave {
public:
    enum class Result { Saved, Failed, NameTaken };

    PairSave(RecordStore &store, const MasterFolder &folder, const QString &widthName, const QByteArray &key)
        : store_(store), folder_(folder), masterName_(folder.masterName()), widthName_(widthName), key_(key)
    {
    }

    // Whether both files may be replaced, and what the journal records of the old ones.
    bool look(QString &why)
    {
        if (!mayReplace(folder_, masterName_, oldMasterInfo_, masterExists_, why) ||
            !mayReplace(folder_, widthName_, oldWidthInfo_, widthExists_, why))
            return false;
        // The old master's digest is taken while the new one is written.
        oldMasterDigest_ = std::async(std::launch::async, [this]() -> std::optional<FileIdentity> {
            return masterExists_ ? knownIdentityAt(folder_, masterName_) : std::nullopt;
        });
        return true;
    }

    // NameTaken: a name the journal showed was taken by someone else first; everything of this
    // attempt is undone, and another suffix may do.
    Result attempt(const std::vector<int> &widths, QString &why);
    QString takenName() const { return folder_.pathOf(taken_); }

private:
    // A name taken: 0, or the system's error (EEXIST: someone else's name, noted).
    bool took(int code, const QString &name, QString &why);
    bool keep(const QString &target, const std::optional<FileIdentity> &old, const struct stat &oldInfo,
              QString &why);
    Result undo(Result result, bool *back = nullptr);
    void noteNames();
    QStringList leftBehind() const;
    void logLeftBehind(const char *what, const QString &journal, const QString &why) const;

    RecordStore &store_;
    const MasterFolder &folder_;
    const QString masterName_;
    const QString widthName_;
    const QByteArray key_;
    struct stat oldMasterInfo_ {};
    struct stat oldWidthInfo_ {};
    bool masterExists_ = false;
    bool widthExists_ = false;
    std::future<std::optional<FileIdentity>> oldMasterDigest_;
    std::optional<std::optional<FileIdentity>> oldMaster_;
    std::optional<std::optional<FileIdentity>> oldWidth_;

    SaveJournal journal_;
    QString journalName_;
    FileIdentity journalIdentity_;
    VerifiedFiles verified_;
    QString taken_;
};

bool PairSave::took(int code, const QString &name, QString &why)
{
    if (code == 0)
        return true;
    if (code == EEXIST)
        taken_ = name;
    why = systemFailure(QStringLiteral("cannot take the name"), folder_.pathOf(name), code);
    return false;
}

// Gives the old file at target a second name, so that it can be put back with one rename (which needs
// no room on a full disk). Where no hard link can be made, that name holds a copy, written and synced
// under the part name first and named only once its digest is the one the journal recorded: the old
// file stays at its name until the new one replaces it, so that the name never stands empty and
// nobody else can take it meanwhile. The copy stays ours until it is whole, so that what a crash
// leaves of it is ours to remove.
bool PairSave::keep(const QString &target, const std::optional<FileIdentity> &old, const struct stat &oldInfo,
                    QString &why)
{
    const QString kept = keptName(target, journal_.suffix);
    if (const int code = folder_.link(target, kept); !noHardLinks(code))
        return took(code, kept, why);
    const QString part = partName(masterName_, journal_.suffix);
    SaveFile copy(folder_, kept, folder_.pathOf(target), part);
    struct stat ours = oldInfo;
    ours.st_uid = ::geteuid();
    ours.st_gid = ::getegid();
    if (!copy.create(&ours, false) || !copyFile(folder_, target, copy, why) || !copy.finish()) {
        why = why.isEmpty() ? copy.errorString() : why;
        taken_ = copy.errorCode() == EEXIST ? part : QString();
        return false;
    }
    if (!old || copy.identity()->size != old->size || copy.identity()->digest != old->digest) {
        why = systemFailure(QStringLiteral("changed while it was kept"), folder_.pathOf(target), EAGAIN);
        return false;
    }
    if (!copy.giveOwnerOf(oldInfo)) {
        why = copy.errorString();
        return false;
    }
    if (!copy.link())
        return took(copy.errorCode(), kept, why);
    // The journal answers for it now; a failed close leaves the old file at its name all the same.
    copy.handOver();
    if (!copy.close()) {
        why = copy.errorString();
        return false;
    }
    return true;
}

// Every name this save deals in, as it stands now: what the save itself put there or recorded a
// moment ago, under the master's lock, and so not read again, whoever owns the master it replaces.
// Taken only now, since every rename moves the change time of the file it replaces.
void PairSave::noteNames()
{
    for (const QString &target : {masterName_, widthName_}) {
        for (const QString &name :
             {target, keptName(target, journal_.suffix), madeName(target, journal_.suffix)}) {
            struct stat info {};
            if (folder_.statAt(name, info))
                verified_[name] = info;
        }
    }
}

// The save's hidden names still in the folder, each with its owner: a second name of another
// user's file may be beyond this user to remove.
QStringList PairSave::leftBehind() const
{
    QStringList left;
    for (const QString &target : {masterName_, widthName_}) {
        for (const QString &name : {keptName(target, journal_.suffix), madeName(target, journal_.suffix)}) {
            struct stat info {};
            if (folder_.statAt(name, info))
                left << QStringLiteral("%1 (of %2)")
                            .arg(folder_.pathOf(name), platform::userName(info.st_uid));
        }
    }
    return left;
}

// What a settling of the journal could not put back or remove stays with it, by name.
void PairSave::logLeftBehind(const char *what, const QString &journal, const QString &why) const
{
    const QStringList left = leftBehind();
    qWarning("%s %s: %s; left behind with the journal %s: %s", what, qPrintable(folder_.masterPath()),
             why.isEmpty() ? "the files are no longer those it recorded" : qPrintable(why),
             qPrintable(folder_.pathOf(journal)),
             left.isEmpty() ? "nothing else" : qPrintable(left.join(QStringLiteral(", "))));
}

// Puts the old pair back after a failure once the journal exists; what cannot be put back now is
// left with the journal for the next open or save, and then no other suffix is tried. back tells
// whether the old pair is whole again and the journal gone.
PairSave::Result PairSave::undo(Result result, bool *back)
{
    noteNames();
    QString why;
    const bool done = settleJournal(folder_, journalName_, journalIdentity_, journal_, false, widthName_,
                                    &why, &verified_) == Settled::Done;
    if (back != nullptr)
        *back = done;
    if (done) {
        // An entry the undo could not prove its own stays where it is; the log names it.
        if (const QStringList left = leftBehind(); !left.isEmpty())
            qWarning("the save of %s was undone; left alone, as they are not proven the save's own: %s",
                     qPrintable(folder_.masterPath()), qPrintable(left.join(QStringLiteral(", "))));
        return result;
    }
    logLeftBehind("cannot put back the old pair of", journalName_, why);
    return Result::Failed;
}

PairSave::Result PairSave::attempt(const std::vector<int> &widths, QString &why)
{
    const QString masterShown = folder_.masterPath();
    const QString suffix = platform::randomNameSuffix();
    taken_.clear();
    why.clear();
    // Where a file cannot be made unnamed, it takes its name at once: that name may be taken too.
    const auto notMade = [&](const SaveFile &file) {
        why = why.isEmpty() ? file.errorString() : why;
        taken_ = file.errorCode() == EEXIST ? file.name() : QString();
        return taken_.isEmpty() ? Result::Failed : Result::NameTaken;
    };
    SaveFile master(folder_, madeName(masterName_, suffix), masterShown);
    if (!master.create(masterExists_ ? &oldMasterInfo_ : nullptr) || !copyRecords(store_, master, why))
        return notMade(master);
    if (!reached(SaveStep::MasterWritten, why))
        return Result::Failed;
    if (!master.finish()) {
        why = master.errorString();
        return Result::Failed;
    }
    if (!reached(SaveStep::MasterSynced, why))
        return Result::Failed;
    const QByteArray widthText = widthFileText(widths);
    SaveFile width(folder_, madeName(widthName_, suffix), folder_.pathOf(widthName_));
    if (!width.create(widthExists_ ? &oldWidthInfo_ : nullptr) || !width.write(widthText) || !width.finish())
        return notMade(width);
    if (!reached(SaveStep::WidthSynced, why))
        return Result::Failed;

    journal_ = SaveJournal();
    journal_.suffix = suffix;
    journal_.masterName = QFile::encodeName(masterName_);
    journal_.widthName = QFile::encodeName(widthName_);
    journal_.folder = QFile::encodeName(folder_.path());
    // The files the save keeps, as they are now; the lock keeps other programs' saves from them.
    if (!oldMaster_) {
        oldMaster_ = oldMasterDigest_.get();
        oldWidth_ = widthExists_ ? folder_.identityAt(widthName_) : std::nullopt;
    }
    journal_.oldMaster = *oldMaster_;
    journal_.oldWidth = *oldWidth_;
    if (masterExists_ != journal_.oldMaster.has_value() || widthExists_ != journal_.oldWidth.has_value()) {
        why = systemFailure(QStringLiteral("cannot look at"), masterShown, EAGAIN);
        return Result::Failed;
    }
    journal_.newMaster = *master.identity();
    journal_.newWidth = *width.identity();
    journalName_ = journalFileName(masterName_, suffix, false);
    // Where it cannot be unnamed, it is written under the part name: at its own name it is whole.
    SaveFile journalWriter(folder_, journalName_, masterShown, partName(masterName_, suffix));
    const QByteArray journalText = journal_.text(key_);
    // Nobody else may write it: a recovery obeys no journal another user could have changed.
    struct stat privateFile {};
    privateFile.st_mode = S_IFREG | 0600;
    privateFile.st_uid = ::geteuid();
    privateFile.st_gid = ::getegid();
    if (!journalWriter.create(&privateFile) || !journalWriter.write(journalText) || !journalWriter.finish() ||
        !journalWriter.link())
        return notMade(journalWriter);
    // From here the journal answers for every name of the save, which it shows: each is taken
    // before the save uses it, and one that someone else took first ends this attempt.
    journalWriter.handOver();
    master.handOver();
    width.handOver();
    journalIdentity_ = *journalWriter.identity();
    const QString doneName = journalFileName(masterName_, suffix, true);
    if (const int code = folder_.sync(); code != 0) {
        why = systemFailure(QStringLiteral("cannot sync"), folder_.path(), code);
        return undo(Result::Failed);
    }
    const auto link = [&](SaveFile &file) { return file.link() || took(file.errorCode(), file.name(), why); };
    // Without hard links the done name is taken at the end, as the journal is renamed to it.
    bool doneByRename = false;
    const auto takeDoneName = [&] {
        const int code = journalWriter.linkAs(doneName);
        doneByRename = noHardLinks(code);
        return doneByRename || took(code, doneName, why);
    };
    // A target that is free when its new file is put there takes that name as any other: an entry
    // someone else puts there meanwhile stays.
    const bool masterFree = !masterExists_;
    const bool widthFree = !widthExists_;
    const bool taken = reached(SaveStep::JournalWritten, why) && link(master) &&
                       (!masterExists_ || keep(masterName_, journal_.oldMaster, oldMasterInfo_, why)) &&
                       reached(SaveStep::MasterKept, why) && link(width) &&
                       (!widthExists_ || keep(widthName_, journal_.oldWidth, oldWidthInfo_, why)) &&
                       reached(SaveStep::WidthKept, why) && takeDoneName() &&
                       reached(SaveStep::NamesTaken, why);
    if (!taken)
        return undo(taken_.isEmpty() ? Result::Failed : Result::NameTaken);
    if (!master.close() || !width.close() || !journalWriter.close()) {
        why = !master.errorString().isEmpty()  ? master.errorString()
              : !width.errorString().isEmpty() ? width.errorString()
                                               : journalWriter.errorString();
        return undo(Result::Failed);
    }
    QString takenTarget;
    const auto putInPlace = [&](const QString &made, const QString &target, bool free) {
        const int code = folder_.rename(made, target, free);
        if (code != 0)
            why = systemFailure(QStringLiteral("cannot put the new file in place of"), folder_.pathOf(target),
                                code);
        if (code == EEXIST || (free && (code == EISDIR || code == ENOTEMPTY)))
            takenTarget = target;
        return code == 0;
    };
    const auto synced = [&] {
        const int code = folder_.sync();
        if (code != 0)
            why = systemFailure(QStringLiteral("cannot sync"), folder_.path(), code);
        return code == 0;
    };
    const bool replaced =
        putInPlace(master.name(), masterName_, masterFree) && reached(SaveStep::MasterReplaced, why) &&
        putInPlace(width.name(), widthName_, widthFree) && reached(SaveStep::WidthReplaced, why) &&
        synced() && reached(SaveStep::FoldersSynced, why);
    if (!replaced) {
        bool back = false;
        const Result result = undo(Result::Failed, &back);
        if (back && !takenTarget.isEmpty())
            why =
                QStringLiteral("「%1」を保存できませんでした。%2「%3」の名前が、保存の途中で%4に使われたため"
                               "です。マスターは保存前のままです。")
                    .arg(masterShown,
                         takenTarget == masterName_ ? QStringLiteral("マスター")
                                                    : QStringLiteral("フィールド情報のファイル"),
                         folder_.pathOf(takenTarget), whatIsAt(folder_, takenTarget));
        return result;
    }
    // The one removal (or rename) after which the new pair holds: the journal is left under its done
    // name alone.
    if (const int code =
            doneByRename ? folder_.rename(journalName_, doneName, true) : folder_.unlink(journalName_);
        code != 0) {
        if (code == EEXIST)
            took(code, doneName, why);
        else
            why = systemFailure(QStringLiteral("cannot finish the save journal"),
                                folder_.pathOf(journalName_), code);
        return undo(taken_.isEmpty() ? Result::Failed : Result::NameTaken);
    }
    if (folder_.sync() != 0 || !reached(SaveStep::JournalRemoved, why)) {
        // The new pair is in place and stays: what is left goes with the next open or save.
        return Result::Saved;
    }
    noteNames();
    if (settleJournal(folder_, doneName, journalIdentity_, journal_, true, widthName_, &why, &verified_) !=
        Settled::Done)
        logLeftBehind("cannot finish the save of", doneName, why);
    rememberSaved(folder_, masterName_, master.status(), journal_.newMaster.digest);
    reached(SaveStep::KeptRemoved, why);
    return Result::Saved;
}

// How often a save chooses other names when someone else takes one of them first.
constexpr int NameAttempts = 3;

} // namespace

void setSaveStepHook(SaveStepHook hook)
{
    stepHook = hook;
}

bool saveMasterFiles(RecordStore &store, const QString &masterPath, const std::vector<int> &widths,
                     QString *error, bool *busy)
{
    if (busy != nullptr)
        *busy = false;
    QString why;
    const std::optional<MasterFolder> folder = MasterFolder::open(masterPath, &why);
    return folder ? saveMasterFiles(store, *folder, widths, error, busy) : failed(error, why);
}

bool saveMasterFiles(RecordStore &store, const MasterFolder &folder, const std::vector<int> &widths,
                     QString *error, bool *busy)
{
    if (busy != nullptr)
        *busy = false;
    const QString masterTarget = folder.masterPath();
    const MasterLock lock(masterTarget);
    if (lock.status() != MasterLock::Status::Held) {
        if (busy != nullptr)
            *busy = lock.status() == MasterLock::Status::Busy;
        return failed(error, lock.errorString());
    }
    // A pair beside a journal that proves nothing is replaced all the same: the journal stays.
    if (const Recovery recovery = recoverInterruptedSaves(folder, lock);
        recovery.status == Recovery::Status::Failed)
        return failed(error, recovery.error);
    QString why;
    const std::optional<QString> widthName = folder.widthName(&why);
    if (!widthName)
        return failed(error, why);
    const std::optional<QByteArray> key = saveJournalKey(true, &why);
    if (!key)
        return failed(error, why);
    PairSave save(store, folder, *widthName, *key);
    if (!save.look(why))
        return failed(error, why);
    for (int attempt = 1;; ++attempt) {
        switch (save.attempt(widths, why)) {
        case PairSave::Result::Saved:
            return true;
        case PairSave::Result::Failed:
            return failed(error, why);
        case PairSave::Result::NameTaken:
            if (attempt == NameAttempts)
                return failed(error, QStringLiteral("「%1」を保存できませんでした。保存に使う名前「%2」を、"
                                                    "保存の途中で他のファイルに先に使われたためです。")
                                         .arg(masterTarget, save.takenName()));
            break;
        }
    }
}

} // namespace masters
