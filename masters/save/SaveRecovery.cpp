#include "SaveRecovery.h"

#include "masters/file/MasterFields.h"
#include "masters/file/WidthFile.h"
#include "masters/save/MasterLock.h"
#include "masters/save/SaveJournalKey.h"
#include "platform/AtomicFile.h"
#include "platform/FileErrorReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace masters {

namespace {

RecoveryStepHook stepHook = nullptr;

void stepDone()
{
    if (stepHook != nullptr)
        stepHook();
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool failed(QString *error, const QString &what, const QString &path, int code)
{
    if (error != nullptr)
        *error = platform::loggedFileErrorReason(what, path, code);
    return false;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

bool isFolder(const QString &path, quint64 device, quint64 inode)
{
    struct stat info {};
    return ::stat(native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == device &&
           info.st_ino == inode;
}

// What stands at a name the journal gives, against what the journal says may stand there.
enum class State { Absent, Old, New, Other };

bool sameStatus(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_uid == b.st_uid &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether the file at path is the one identity describes, its content read again only when its
// status moved since it was verified.
bool isStill(const QString &path, const FileIdentity &identity, const VerifiedFiles &verified)
{
    struct stat now {};
    const auto seen = verified.find(path);
    if (seen != verified.end() && ::lstat(native(path).constData(), &now) == 0 &&
        sameStatus(seen->second, now))
        return true;
    return isFile(path, identity);
}

// Only a plain file of the user running the program is ever one of a save's: anything else, or a
// file whose status or content differs from what the save recorded, is Other.
State stateOf(const QString &path, const std::optional<FileIdentity> &old, const FileIdentity *made,
              VerifiedFiles &verified)
{
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0)
        return errno == ENOENT ? State::Absent : State::Other;
    const std::optional<FileIdentity> status = statusFrom(info);
    if (!status)
        return State::Other;
    // Verified before, or named by this very save, and unchanged since: not read again. A save goes
    // on to settle its own names even where the files are another user's, as the master it replaces
    // may be.
    if (const auto seen = verified.find(path); seen != verified.end() && sameStatus(seen->second, info)) {
        if (old && status->sameStatus(*old))
            return State::Old;
        if (made != nullptr && status->sameStatus(*made))
            return State::New;
    }
    if (status->owner != ::geteuid())
        return State::Other;
    // The content is read only for a file whose status is one the journal names.
    const bool mayBeOld = old && status->sameStatus(*old);
    const bool mayBeNew = made != nullptr && status->sameStatus(*made);
    if (!mayBeOld && !mayBeNew)
        return State::Other;
    const std::optional<FileIdentity> there = identityAt(path);
    const State state = there && mayBeOld && *there == *old    ? State::Old
                        : there && mayBeNew && *there == *made ? State::New
                                                               : State::Other;
    if (state != State::Other)
        verified[path] = info;
    return state;
}

struct Step {
    enum class Kind { PutBack, Remove } kind;
    QString from; // what is renamed or removed
    QString to;   // where it is put back
    FileIdentity is;
};

// The steps that settle one of the two files, or false when what is on disk is not what the
// journal describes.
bool plan(const QString &target, const QString &suffix, const std::optional<FileIdentity> &old,
          const FileIdentity &made, bool done, std::vector<Step> &steps, VerifiedFiles &verified)
{
    const QString kept = keptPath(target, suffix);
    const QString fresh = madePath(target, suffix);
    // Once the new pair holds, what stands at the target does not matter.
    const State atTarget = done ? State::Absent : stateOf(target, old, &made, verified);
    const State atKept = stateOf(kept, old, nullptr, verified);
    const State atFresh = stateOf(fresh, std::nullopt, &made, verified);
    if (atKept == State::Other || atFresh == State::Other)
        return false;
    if (done) {
        // The new pair holds: only the save's own second names go, whatever became of the targets.
        if (atKept == State::Old)
            steps.push_back({Step::Kind::Remove, kept, {}, *old});
    } else if (atTarget == State::Other) {
        return false;
    } else if (atTarget == State::New || (atTarget == State::Absent && old)) {
        if (old) {
            if (atKept != State::Old)
                return false; // the old file is not where the journal says it was kept
            steps.push_back({Step::Kind::PutBack, kept, target, *old});
        } else {
            steps.push_back({Step::Kind::Remove, target, {}, made});
        }
    } else if (atKept == State::Old) {
        steps.push_back({Step::Kind::Remove, kept, {}, *old}); // a second link of the file in place
    }
    if (atFresh == State::New)
        steps.push_back({Step::Kind::Remove, fresh, {}, made});
    return true;
}

struct JournalFile {
    QByteArray text;
    FileIdentity identity;
};

// A journal file that may be ours (see readOwnFile), with what identifies it.
std::optional<JournalFile> readJournal(const QString &path)
{
    int fd = -1;
    const std::optional<QByteArray> text = readOwnFile(path, JournalLimit, &fd);
    if (!text)
        return std::nullopt;
    std::optional<JournalFile> read;
    if (const std::optional<FileIdentity> identity = identityOf(fd))
        read = JournalFile{*text, *identity};
    ::close(fd);
    return read;
}

// The plain files at the second names the save with suffix gives the old pair. Only named to the
// operator: without the key nothing proves what they hold.
void noteKeptFiles(Recovery &recovery, const QString &masterTarget, const std::optional<QString> &widthTarget,
                   const QString &suffix)
{
    for (const QString &target : {masterTarget, widthTarget.value_or(QString())}) {
        struct stat info {};
        const QString kept = target.isEmpty() ? QString() : keptPath(target, suffix);
        if (!kept.isEmpty() && ::lstat(native(kept).constData(), &info) == 0 && S_ISREG(info.st_mode))
            recovery.keptFiles.emplace_back(kept, QFileInfo(target).fileName());
    }
}

QString journalsText(const QStringList &journals)
{
    return QStringLiteral("途中で止まった保存の記録は次のファイルに残っています。\r\n") +
           journals.join(QStringLiteral("\r\n"));
}

} // namespace

void setRecoveryStepHook(RecoveryStepHook hook)
{
    stepHook = hook;
}

QString Recovery::refusalText(bool saving) const
{
    switch (status) {
    case Status::Busy:
        return path + (saving ? QStringLiteral("\r\nは他のプログラムが使用中のため、保存できません。")
                              : QStringLiteral("\r\nは他のプログラムが使用中のため、開けません。"));
    case Status::Refused: {
        const QString stopped =
            path +
            QStringLiteral("\r\nは前回の保存が途中で止まったため、フィールド情報と合わず、開けません。");
        if (missingKey.isEmpty())
            return stopped + QStringLiteral("\r\nバックアップから戻してから開いてください。") +
                   journalsText(leftAlone);
        QString text = stopped + QStringLiteral("\r\n保存の鍵「%1」がないため、途中で止まった保存の記録が"
                                                "この利用者のものか確かめられず、元に戻せません。")
                                     .arg(missingKey);
        if (!keptFiles.empty()) {
            text += QStringLiteral("\r\n保存前のマスターとフィールド情報は次の隠しファイルに残っています。"
                                   "矢印の先の名前に戻すか、管理者に戻してもらってください。");
            for (const auto &[kept, name] : keptFiles)
                text += QStringLiteral("\r\n%1 → %2").arg(kept, name);
        }
        return text + QStringLiteral("\r\n") + journalsText(leftAlone);
    }
    case Status::Done:
    case Status::Failed:
        break;
    }
    return {};
}

QString Recovery::leftAloneText() const
{
    if (leftAlone.isEmpty())
        return {};
    const QString why =
        missingKey.isEmpty()
            ? QStringLiteral("この利用者の保存のものと確かめられないため")
            : QStringLiteral("保存の鍵「%1」がないためこの利用者の保存のものと確かめられず").arg(missingKey);
    return leftAlone.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nの保存記録は、") + why +
           QStringLiteral("、使わずにそのまま残しました。");
}

Settled settleJournal(const QString &journalFile, const FileIdentity &journalIdentity,
                      const SaveJournal &journal, bool done, const QString &masterTarget,
                      const QString &widthTarget, QString *error, VerifiedFiles *known)
{
    // The journal speaks of this master and this width file, both in the folder where it lies, or of
    // nothing.
    if (!isFolder(folderOf(masterTarget), journal.folderDevice, journal.folderInode) ||
        journal.masterName != native(QFileInfo(masterTarget).fileName()) ||
        journal.widthName != native(QFileInfo(widthTarget).fileName()) ||
        folderOf(widthTarget) != folderOf(masterTarget) || folderOf(journalFile) != folderOf(masterTarget))
        return Settled::NotProved;
    std::vector<Step> steps;
    VerifiedFiles none;
    VerifiedFiles &verified = known != nullptr ? *known : none;
    if (!plan(masterTarget, journal.suffix, journal.oldMaster, journal.newMaster, done, steps, verified) ||
        !plan(widthTarget, journal.suffix, journal.oldWidth, journal.newWidth, done, steps, verified))
        return Settled::NotProved;
    const auto fail = [&](const QString &what, const QString &path, int code) {
        failed(error, what, path, code);
        return Settled::Failed;
    };
    for (const Step &step : steps) {
        // Looked at again right before: nothing is renamed or removed that is not the journal's file.
        if (!isStill(step.from, step.is, verified))
            return fail(QStringLiteral("changed while it was put back:"), step.from, EAGAIN);
        if (step.kind == Step::Kind::PutBack) {
            if (::rename(native(step.from).constData(), native(step.to).constData()) != 0)
                return fail(QStringLiteral("cannot put back"), step.to, errno);
        } else if (::unlink(native(step.from).constData()) != 0 && errno != ENOENT) {
            return fail(QStringLiteral("cannot remove"), step.from, errno);
        }
        stepDone();
    }
    if (const int code = platform::syncFolder(folderOf(masterTarget)); code != 0)
        return fail(QStringLiteral("cannot sync"), folderOf(masterTarget), code);
    if (isFile(journalFile, journalIdentity) && ::unlink(native(journalFile).constData()) != 0 &&
        errno != ENOENT)
        return fail(QStringLiteral("cannot remove"), journalFile, errno);
    stepDone();
    if (const int code = platform::syncFolder(folderOf(journalFile)); code != 0)
        return fail(QStringLiteral("cannot sync"), journalFile, code);
    return Settled::Done;
}

bool pairFits(const QString &masterTarget, const QString &widthTarget)
{
    struct stat info {};
    if (::lstat(native(widthTarget).constData(), &info) != 0 && errno == ENOENT)
        return false;
    const WidthFileRead widths = readWidthFileAt(widthTarget);
    QFile master(masterTarget);
    if (widths.status != WidthFileRead::Status::Ok || !master.open(QIODevice::ReadOnly))
        return false;
    const qint64 length = recordLength(widths.widths) + 2;
    const qint64 size = master.size();
    if (size % length != 0)
        return false;
    for (const qint64 end : {length, size}) {
        if (size == 0)
            break;
        if (!master.seek(end - 2) || master.read(2) != "\r\n")
            return false;
    }
    return true;
}

Recovery recoverInterruptedSaves(const MasterLock &lock)
{
    Recovery recovery;
    const QString masterTarget = resolveMaster(lock.target()).value_or(lock.target());
    switch (lock.status()) {
    case MasterLock::Status::Held:
    case MasterLock::Status::NoLockFile:
        break;
    case MasterLock::Status::Busy:
        return Recovery{Recovery::Status::Busy, lock.target(), lock.errorString(), {}};
    case MasterLock::Status::Failed:
        return Recovery{Recovery::Status::Failed, lock.target(), lock.errorString(), {}};
    }
    // A width file out of the master's folder is read with the master, but no journal names it.
    const std::optional<QString> widthTarget = widthTargetOf(masterTarget);
    const QString widthRead =
        platform::AtomicFile::followLinks(widthFilePath(masterTarget)).value_or(widthFilePath(masterTarget));
    const QFileInfo master(masterTarget);
    const QDir folder(master.path());
    // Read at the first journal; no key, no journal of ours: all of them are left alone.
    std::optional<QByteArray> key;
    for (const QString &entry : folder.entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const std::optional<JournalName> name = journalName(entry, master.fileName());
        if (!name)
            continue;
        const QString path = folder.filePath(entry);
        const std::optional<JournalFile> file = readJournal(path);
        if (!key) {
            bool missing = false;
            key = saveJournalKey(false, nullptr, &missing).value_or(QByteArray());
            if (missing)
                recovery.missingKey = saveJournalKeyPath();
        }
        const std::optional<SaveJournal> journal = file ? SaveJournal::parse(file->text, *key) : std::nullopt;
        const Settled settled = journal && journal->suffix == name->suffix && widthTarget
                                    ? settleJournal(path, file->identity, *journal, name->done, masterTarget,
                                                    *widthTarget, &recovery.error)
                                    : Settled::NotProved;
        if (settled == Settled::Failed) {
            recovery.status = Recovery::Status::Failed;
            recovery.path = path;
            return recovery;
        }
        if (settled == Settled::NotProved) {
            recovery.leftAlone << path;
            if (!recovery.missingKey.isEmpty())
                noteKeptFiles(recovery, masterTarget, widthTarget, name->suffix);
        }
    }
    // What saves before these journals left proves nothing either.
    const QString first = firstJournalPath(masterTarget);
    if (const std::optional<JournalFile> file = readJournal(first); file && isFirstJournal(file->text))
        recovery.leftAlone << first;
    if (!recovery.leftAlone.isEmpty() && !pairFits(masterTarget, widthRead)) {
        recovery.status = Recovery::Status::Refused;
        recovery.path = lock.target();
    }
    return recovery;
}

Recovery recoverInterruptedSave(const QString &masterPath)
{
    const std::optional<QString> masterTarget = resolveMaster(masterPath);
    if (!masterTarget)
        return {}; // nothing was saved there: the links go round
    const MasterLock lock(*masterTarget);
    return recoverInterruptedSaves(lock);
}

} // namespace masters
