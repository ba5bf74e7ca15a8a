#include "MasterSave.h"

#include "masters/file/RecordStore.h"
#include "masters/file/WidthFile.h"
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

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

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

QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

// A rename that takes no name somebody else has; where the file system cannot tell, the name was
// seen free when the suffix was chosen.
bool renameExclusively(const QString &from, const QString &to)
{
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

// Gives the old file a second name, so that it can be put back with one rename (which needs no room
// on a full disk). Without hard links the file moves to that name: the journal puts it back.
bool keep(const QString &target, bool exists, const QString &suffix, QString &why)
{
    if (!exists)
        return true;
    const QString kept = keptPath(target, suffix);
    if (::link(native(target).constData(), native(kept).constData()) == 0)
        return true;
    const int linkError = errno;
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != EMLINK && linkError != EXDEV &&
        linkError != ENOSYS) {
        why = systemFailure(QStringLiteral("cannot keep"), target, linkError);
        return false;
    }
    if (!renameExclusively(target, kept)) {
        why = systemFailure(QStringLiteral("cannot keep"), target, errno);
        return false;
    }
    return true;
}

bool putInPlace(SaveFile &file, const QString &target, QString &why)
{
    if (!file.link()) {
        why = file.errorString();
        return false;
    }
    if (::rename(native(file.path()).constData(), native(target).constData()) != 0) {
        why = systemFailure(QStringLiteral("cannot put the new file in place of"), target, errno);
        return false;
    }
    return true;
}

bool syncFolder(const QString &target, QString &why)
{
    if (const int code = platform::syncFolder(folderOf(target)); code != 0) {
        why = systemFailure(QStringLiteral("cannot sync"), folderOf(target), code);
        return false;
    }
    return true;
}

bool folderIdentity(const QString &path, quint64 &device, quint64 &inode, QString &why)
{
    struct stat info {};
    if (::stat(native(folderOf(path)).constData(), &info) != 0) {
        why = systemFailure(QStringLiteral("cannot look at"), folderOf(path), errno);
        return false;
    }
    device = info.st_dev;
    inode = info.st_ino;
    return true;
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

// The identity of the file at path, its digest taken from what a save of ours recorded of it while
// it is unchanged since, else read.
std::optional<FileIdentity> knownIdentityAt(const QString &path)
{
    struct stat info {};
    if (::lstat(native(path).constData(), &info) == 0) {
        std::optional<FileIdentity> identity = statusFrom(info);
        if (const std::optional<QByteArray> digest = savedDigest(info); identity && digest) {
            identity->digest = *digest;
            return identity;
        }
    }
    return identityAt(path);
}

void rememberSaved(const QString &target, const FileIdentity &made)
{
    struct stat info {};
    const std::optional<FileIdentity> there =
        ::lstat(native(target).constData(), &info) == 0 ? statusFrom(info) : std::nullopt;
    if (there && there->sameStatus(made))
        rememberDigest(info, made.digest);
}

void note(VerifiedFiles &verified, const QString &path)
{
    struct stat info {};
    if (::lstat(native(path).constData(), &info) == 0)
        verified[path] = info;
}

// Every name this save deals in, as it stands now: what the save itself put there or recorded a
// moment ago, under the master's lock, and so not read again, whoever owns the master it replaces.
// Taken only now, since every rename moves the change time of the file it replaces.
void noteNames(VerifiedFiles &verified, const QString &masterTarget, const QString &widthTarget,
               const QString &suffix)
{
    for (const QString &target : {masterTarget, widthTarget}) {
        for (const QString &path : {target, keptPath(target, suffix), madePath(target, suffix)})
            note(verified, path);
    }
}

// Puts the old pair back after a failure once the journal exists; what cannot be put back now is
// left with the journal for the next open or save.
void undo(const QString &journalFile, const FileIdentity &journalIdentity, const SaveJournal &journal,
          const QString &masterTarget, const QString &widthTarget, VerifiedFiles &verified)
{
    noteNames(verified, masterTarget, widthTarget, journal.suffix);
    QString why;
    if (settleJournal(journalFile, journalIdentity, journal, false, masterTarget, widthTarget, &why,
                      &verified) != Settled::Done)
        qWarning("cannot put back the old pair of %s: %s", qPrintable(masterTarget), qPrintable(why));
}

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
    const std::optional<QString> followed = resolveMaster(masterPath);
    if (!followed)
        return failed(error, systemFailure(QStringLiteral("too many symbolic links in"), masterPath, ELOOP));
    const QString masterTarget = *followed;
    const MasterLock lock(masterTarget);
    if (lock.status() != MasterLock::Status::Held) {
        if (busy != nullptr)
            *busy = lock.status() == MasterLock::Status::Busy;
        return failed(error, lock.errorString());
    }
    // A pair beside a journal that proves nothing is replaced all the same: the journal stays.
    if (const Recovery recovery = recoverInterruptedSaves(lock); recovery.status == Recovery::Status::Failed)
        return failed(error, recovery.error);
    // The journal can answer only for files in the master's folder.
    const std::optional<QString> widthInFolder = widthTargetOf(masterTarget);
    if (!widthInFolder)
        return failed(error, QStringLiteral(
                                 "「%1」はマスター「%2」のフォルダーの外を指すリンクのため、保存できません。")
                                 .arg(widthFilePath(masterTarget), masterTarget));
    const QString widthTarget = *widthInFolder;

    QString why;
    const std::optional<QByteArray> key = saveJournalKey(true, &why);
    if (!key)
        return failed(error, why);
    struct stat oldMasterInfo {};
    struct stat oldWidthInfo {};
    bool masterExists = false;
    bool widthExists = false;
    if (!mayReplace(masterTarget, oldMasterInfo, masterExists, why) ||
        !mayReplace(widthTarget, oldWidthInfo, widthExists, why))
        return failed(error, why);
    const QString suffix = freeSuffix(masterTarget, widthTarget);
    // The old master's digest is taken while the new one is written.
    std::future<std::optional<FileIdentity>> oldMaster =
        std::async(std::launch::async, [masterTarget, masterExists]() -> std::optional<FileIdentity> {
            return masterExists ? knownIdentityAt(masterTarget) : std::nullopt;
        });

    SaveFile master(madePath(masterTarget, suffix), masterTarget);
    if (!master.create(masterExists ? &oldMasterInfo : nullptr) || !copyRecords(store, master, why))
        return failed(error, why.isEmpty() ? master.errorString() : why);
    if (!reached(SaveStep::MasterWritten, why))
        return failed(error, why);
    if (!master.finish())
        return failed(error, master.errorString());
    if (!reached(SaveStep::MasterSynced, why))
        return failed(error, why);
    const QByteArray widthText = widthFileText(widths);
    SaveFile width(madePath(widthTarget, suffix), widthTarget);
    if (!width.create(widthExists ? &oldWidthInfo : nullptr) || !width.write(widthText) || !width.finish())
        return failed(error, width.errorString());
    if (!reached(SaveStep::WidthSynced, why))
        return failed(error, why);

    SaveJournal journal;
    journal.suffix = suffix;
    journal.masterName = native(QFileInfo(masterTarget).fileName());
    journal.widthName = native(QFileInfo(widthTarget).fileName());
    if (!folderIdentity(masterTarget, journal.folderDevice, journal.folderInode, why))
        return failed(error, why);
    // The files the save keeps, as they are now; the lock keeps other programs' saves from them.
    journal.oldMaster = oldMaster.get();
    journal.oldWidth = widthExists ? identityAt(widthTarget) : std::nullopt;
    if (masterExists != journal.oldMaster.has_value() || widthExists != journal.oldWidth.has_value())
        return failed(error, systemFailure(QStringLiteral("cannot look at"), masterTarget, EAGAIN));
    journal.newMaster = *master.identity();
    journal.newWidth = *width.identity();
    const QString journalFile = journalPath(masterTarget, suffix, false);
    SaveFile journalWriter(journalFile, masterTarget);
    const QByteArray journalText = journal.text(*key);
    // Nobody else may write it: a recovery obeys no journal another user could have changed.
    struct stat privateFile {};
    privateFile.st_mode = S_IFREG | 0600;
    privateFile.st_uid = ::geteuid();
    privateFile.st_gid = ::getegid();
    if (!journalWriter.create(&privateFile) || !journalWriter.write(journalText) || !journalWriter.finish() ||
        !journalWriter.link())
        return failed(error, journalWriter.errorString());
    journalWriter.handOver();
    master.handOver();
    width.handOver();
    const FileIdentity journalIdentity = *journalWriter.identity();
    VerifiedFiles verified;

    if (const int code = platform::syncFolder(folderOf(journalFile)); code != 0) {
        undo(journalFile, journalIdentity, journal, masterTarget, widthTarget, verified);
        return failed(error, systemFailure(QStringLiteral("cannot sync"), journalFile, code));
    }

    const bool replaced = reached(SaveStep::JournalWritten, why) &&
                          keep(masterTarget, masterExists, suffix, why) &&
                          reached(SaveStep::MasterKept, why) && keep(widthTarget, widthExists, suffix, why) &&
                          reached(SaveStep::WidthKept, why) && putInPlace(master, masterTarget, why) &&
                          reached(SaveStep::MasterReplaced, why) && putInPlace(width, widthTarget, why) &&
                          reached(SaveStep::WidthReplaced, why) && syncFolder(masterTarget, why) &&
                          reached(SaveStep::FoldersSynced, why);
    if (!replaced) {
        undo(journalFile, journalIdentity, journal, masterTarget, widthTarget, verified);
        return failed(error, why);
    }
    // The one rename after which the new pair holds.
    const QString doneFile = journalPath(masterTarget, suffix, true);
    if (!renameExclusively(journalFile, doneFile)) {
        why = systemFailure(QStringLiteral("cannot finish the save journal"), journalFile, errno);
        undo(journalFile, journalIdentity, journal, masterTarget, widthTarget, verified);
        return failed(error, why);
    }
    if (platform::syncFolder(folderOf(doneFile)) != 0 || !reached(SaveStep::JournalRemoved, why)) {
        // The new pair is in place and stays: what is left goes with the next open or save.
        return true;
    }
    noteNames(verified, masterTarget, widthTarget, suffix);
    if (settleJournal(doneFile, journalIdentity, journal, true, masterTarget, widthTarget, &why, &verified) !=
        Settled::Done)
        qWarning("%s", qPrintable(why));
    rememberSaved(masterTarget, journal.newMaster);
    reached(SaveStep::KeptRemoved, why);
    return true;
}

} // namespace masters
