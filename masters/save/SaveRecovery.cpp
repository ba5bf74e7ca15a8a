#include "SaveRecovery.h"

#include "masters/file/MasterFields.h"
#include "masters/file/WidthFile.h"
#include "masters/save/MasterFolder.h"
#include "masters/save/MasterLock.h"
#include "masters/save/SaveJournalKey.h"
#include "masters/save/SaveLeftovers.h"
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

bool failed(QString *error, const QString &what, const QString &path, int code)
{
    if (error != nullptr)
        *error = platform::loggedFileErrorReason(what, path, code);
    return false;
}

// What stands at a name the journal gives, against what the journal says may stand there.
enum class State { Absent, Old, New, Other };

bool sameStatus(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_uid == b.st_uid &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether the file called name is the one identity describes, its content read again only when its
// status moved since it was verified.
bool isStill(const MasterFolder &folder, const QString &name, const FileIdentity &identity,
             const VerifiedFiles &verified)
{
    struct stat now {};
    const auto seen = verified.find(name);
    if (seen != verified.end() && folder.statAt(name, now) && sameStatus(seen->second, now))
        return true;
    return folder.isFile(name, identity);
}

// Where no hard link could be made, the save kept a copy of the old file: a file of one name, ours or
// the old file's owner's, of the old file's size.
bool mayBeCopyOf(const struct stat &info, const FileIdentity &old)
{
    return info.st_nlink == 1 && info.st_size == old.size &&
           (info.st_uid == ::geteuid() || info.st_uid == old.owner);
}

// A plain file whose status and whole content are what the save recorded, owner
// included, is the save's, whoever owns it: the journal that says so is the
// operator's own, and the save replaced a colleague's master with the
// colleague's leave. At the old file's second name (copy), a copy of its whole
// content is the old file too. Anything else is Other.
State stateOf(const MasterFolder &folder, const QString &name, const std::optional<FileIdentity> &old,
              const FileIdentity *made, VerifiedFiles &verified, bool copy = false)
{
    struct stat info {};
    if (!folder.statAt(name, info))
        return errno == ENOENT ? State::Absent : State::Other;
    const std::optional<FileIdentity> status = statusFrom(info);
    if (!status)
        return State::Other;
    const bool copied = copy && old && !status->sameStatus(*old) && mayBeCopyOf(info, *old);
    // The content is read only for a file whose status is one the journal names.
    const bool mayBeOld = old && (copied || status->sameStatus(*old));
    const bool mayBeNew = made != nullptr && status->sameStatus(*made);
    if (!mayBeOld && !mayBeNew)
        return State::Other;
    // Verified before, or named by this very save, and unchanged since: not read
    // again.
    if (const auto seen = verified.find(name); seen != verified.end() && sameStatus(seen->second, info))
        return mayBeOld ? State::Old : State::New;
    const std::optional<FileIdentity> there = folder.identityAt(name);
    const bool holdsOld =
        there && (copied ? there->size == old->size && there->digest == old->digest : *there == *old);
    const State state = mayBeOld && holdsOld                   ? State::Old
                        : there && mayBeNew && *there == *made ? State::New
                                                               : State::Other;
    if (state != State::Other)
        verified[name] = info;
    return state;
}

struct Step {
    enum class Kind { PutBack, Remove } kind;
    QString from; // what is renamed or removed
    QString to;   // where it is put back
    FileIdentity is;
    bool toFree = false; // nothing was there: nothing there is replaced
};

// Whether an entry at the target that is neither file may be one of them, changed since: the new
// file has left its own name, which only the save's rename into the target takes it from, or the old
// one is not under its second name, as it stood at the target until it was kept. Files are told
// apart by their content alone, as nothing else survives the disk being mounted again, so an entry
// someone else put at the target then errs this way too, where nothing is done.
bool mayBeChanged(const std::optional<FileIdentity> &old, State atKept, State atFresh)
{
    return atFresh != State::New || (old && atKept != State::Old);
}

// Whether the folder a journal names is the one held: by the path the save's open resolved, or, for
// the same folder reached by another path, by what that path leads to now.
bool isFolder(const MasterFolder &folder, const QByteArray &path)
{
    struct stat info {};
    return path == QFile::encodeName(folder.path()) ||
           (::stat(path.constData(), &info) == 0 && quint64(info.st_dev) == folder.device() &&
            quint64(info.st_ino) == folder.inode());
}

// How one of the two files can be settled.
enum class Outcome {
    Back,    // the steps bring back the old file (or none), or for a done journal clear the save's names
    Foreign, // someone else's entry stands at the target: it stays, and so does the old file if kept
    Stuck,   // the new file stands at the target and the old one cannot be proven: nothing is done
};

// The steps that settle one of the two files; kept tells whether the journal still answers for a
// file left where it is. A file at one of the save's own names that is not the save's stays where it
// is.
Outcome plan(const MasterFolder &folder, const QString &target, const QString &suffix,
             const std::optional<FileIdentity> &old, const FileIdentity &made, bool done,
             std::vector<Step> &steps, bool &kept, VerifiedFiles &verified)
{
    const QString keptAs = keptName(target, suffix);
    const QString fresh = madeName(target, suffix);
    // Once the new pair holds, what stands at the target does not matter.
    const State atTarget = done ? State::Absent : stateOf(folder, target, old, &made, verified);
    const State atKept = stateOf(folder, keptAs, old, nullptr, verified, true);
    const State atFresh = stateOf(folder, fresh, std::nullopt, &made, verified);
    Outcome outcome = Outcome::Back;
    if (done) {
        // The new pair holds: only the save's own second names go, whatever became of the targets.
        if (atKept == State::Old)
            steps.push_back({Step::Kind::Remove, keptAs, {}, *old});
    } else if (atTarget == State::Other) {
        // The old or the new file itself, changed since, proves nothing of what the pair is.
        if (mayBeChanged(old, atKept, atFresh))
            return Outcome::Stuck;
        // Someone else's entry: the new file never took the target, and the old one, if kept, waits
        // under its second name for the target to be free.
        outcome = Outcome::Foreign;
        kept = kept || atKept == State::Old;
    } else if (atTarget == State::New || (atTarget == State::Absent && old)) {
        if (old) {
            if (atKept != State::Old)
                return Outcome::Stuck; // the old file is not where the journal says it was kept
            steps.push_back({Step::Kind::PutBack, keptAs, target, *old, atTarget == State::Absent});
        } else {
            steps.push_back({Step::Kind::Remove, target, {}, made});
        }
    } else if (atKept == State::Old) {
        steps.push_back({Step::Kind::Remove, keptAs, {}, *old}); // a second link of the file in place
    }
    if (atFresh == State::New)
        steps.push_back({Step::Kind::Remove, fresh, {}, made});
    return outcome;
}

struct JournalFile {
    QByteArray text;
    FileIdentity identity;
};

// A journal file that may be ours (see readOwnFile), with what identifies it.
std::optional<JournalFile> readJournal(const MasterFolder &folder, const QString &name)
{
    int fd = -1;
    const std::optional<QByteArray> text = folder.readOwnFile(name, JournalLimit, &fd);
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
void noteKeptFiles(Recovery &recovery, const MasterFolder &folder, const QString &widthName,
                   const QString &suffix)
{
    for (const QString &name : {folder.masterName(), widthName}) {
        struct stat info {};
        const QString kept = name.isEmpty() ? QString() : keptName(name, suffix);
        if (!kept.isEmpty() && folder.statAt(kept, info) && S_ISREG(info.st_mode))
            recovery.keptFiles.emplace_back(folder.pathOf(kept), name);
    }
}

QString journalsText(const QStringList &journals)
{
    return QStringLiteral("途中で止まった保存の記録は次のファイルに残っています。\r\n") +
           journals.join(QStringLiteral("\r\n"));
}

bool sameInode(const MasterFolder &folder, const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return folder.statAt(a, first) && folder.statAt(b, second) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The users whose files the journals left alone are, when every one is a plain file of another
// user's: their saves stopped partway, and only their own next open can settle them.
QStringList otherUsersOf(const QStringList &journals)
{
    QStringList users;
    for (const QString &journal : journals) {
        struct stat info {};
        if (::lstat(QFile::encodeName(journal).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid == ::geteuid())
            return {};
        const QString user = platform::userName(info.st_uid);
        if (!users.contains(user))
            users << user;
    }
    return users;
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
    case Status::OthersSave:
        return path +
               QStringLiteral("\r\nは利用者「%1」の保存が途中で止まったため、開けません。"
                              "\r\n「%1」が次にこのマスターを開くと、保存の前の状態に戻ります。"
                              "途中で止まった保存の記録は次のファイルに残っています。\r\n")
                   .arg(otherUsersOf(leftAlone).join(QStringLiteral("」「"))) +
               leftAlone.join(QStringLiteral("\r\n"));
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
    if (const QStringList otherUsers = otherUsersOf(leftAlone); !otherUsers.isEmpty())
        return leftAlone.join(QStringLiteral("\r\n")) +
               QStringLiteral("\r\nは利用者「%1」の途中で止まった保存の記録のため、そのまま残しました。"
                              "「%1」が次にこのマスターを開くと、その保存の前か後の状態にそろえられます。")
                   .arg(otherUsers.join(QStringLiteral("」「")));
    const QString why =
        missingKey.isEmpty()
            ? QStringLiteral("この利用者の保存のものと確かめられないため")
            : QStringLiteral("保存の鍵「%1」がないためこの利用者の保存のものと確かめられず").arg(missingKey);
    return leftAlone.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nの保存記録は、") + why +
           QStringLiteral("、使わずにそのまま残しました。");
}

Settled settleJournal(const MasterFolder &folder, const QString &journalName,
                      const FileIdentity &journalIdentity, const SaveJournal &journal, bool done,
                      const QString &widthName, QString *error, VerifiedFiles *known)
{
    // The journal speaks of this master and this width file, both in the folder where it lies, or of
    // nothing. One of the format before names its folder by numbers a mount makes: its files prove it.
    if ((!journal.folder.isEmpty() && !isFolder(folder, journal.folder)) ||
        journal.masterName != QFile::encodeName(folder.masterName()) ||
        journal.widthName != QFile::encodeName(widthName))
        return Settled::NotProved;
    // One file under two names would be planned twice over.
    if (widthName == folder.masterName())
        return Settled::NotProved;
    std::vector<Step> steps;
    bool kept = false;
    VerifiedFiles none;
    VerifiedFiles &verified = known != nullptr ? *known : none;
    // Each file is settled on its own, so that someone else's entry at one name keeps nothing else
    // from coming back; only a new file in place whose old one cannot come back stops both, as
    // putting back the other would mix the pair.
    const Outcome master = plan(folder, folder.masterName(), journal.suffix, journal.oldMaster,
                                journal.newMaster, done, steps, kept, verified);
    const Outcome width = plan(folder, widthName, journal.suffix, journal.oldWidth, journal.newWidth, done,
                               steps, kept, verified);
    if (master == Outcome::Stuck || width == Outcome::Stuck)
        return Settled::NotProved;
    const auto fail = [&](const QString &what, const QString &name, int code) {
        failed(error, what, folder.pathOf(name), code);
        return Settled::Failed;
    };
    for (const Step &step : steps) {
        // Looked at again right before: nothing is renamed or removed that is not the journal's file.
        if (!isStill(folder, step.from, step.is, verified))
            return fail(QStringLiteral("changed while it was put back:"), step.from, EAGAIN);
        if (step.kind == Step::Kind::PutBack) {
            if (const int code = folder.rename(step.from, step.to, step.toFree); code != 0)
                return fail(QStringLiteral("cannot put back"), step.to, code);
        } else if (const int code = folder.unlink(step.from); code != 0) {
            return fail(QStringLiteral("cannot remove"), step.from, code);
        }
        stepDone();
    }
    if (const int code = folder.sync(); code != 0)
        return fail(QStringLiteral("cannot sync"), folder.path(), code);
    // A save holds its done name as a second name of the journal until the new pair holds.
    const QString doneName = journalFileName(folder.masterName(), journal.suffix, true);
    if (!done && folder.isFile(doneName, journalIdentity)) {
        if (const int code = folder.unlink(doneName); code != 0)
            return fail(QStringLiteral("cannot remove"), doneName, code);
        stepDone();
    }
    // The journal goes only when nothing it answers for is left.
    if (kept) {
        if (const int code = folder.sync(); code != 0)
            return fail(QStringLiteral("cannot sync"), folder.path(), code);
        return Settled::Partly;
    }
    if (folder.isFile(journalName, journalIdentity)) {
        if (const int code = folder.unlink(journalName); code != 0)
            return fail(QStringLiteral("cannot remove"), journalName, code);
    }
    stepDone();
    if (const int code = folder.sync(); code != 0)
        return fail(QStringLiteral("cannot sync"), folder.path(), code);
    return Settled::Done;
}

bool pairFits(const QString &masterTarget, const QString &widthTarget)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(widthTarget).constData(), &info) != 0 && errno == ENOENT)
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
    QString error;
    if (const std::optional<MasterFolder> folder = MasterFolder::open(lock.target(), &error))
        return recoverInterruptedSaves(*folder, lock);
    if (lock.status() == MasterLock::Status::Busy)
        return Recovery{Recovery::Status::Busy, lock.target(), lock.errorString(), {}};
    return Recovery{Recovery::Status::Failed,
                    lock.target(),
                    lock.status() == MasterLock::Status::Failed ? lock.errorString() : error,
                    {}};
}

Recovery recoverInterruptedSaves(const MasterFolder &folder, const MasterLock &lock)
{
    Recovery recovery;
    switch (lock.status()) {
    case MasterLock::Status::Held:
    case MasterLock::Status::NoLockFile:
        break;
    case MasterLock::Status::Busy:
        return Recovery{Recovery::Status::Busy, lock.target(), lock.errorString(), {}};
    case MasterLock::Status::Failed:
        return Recovery{Recovery::Status::Failed, lock.target(), lock.errorString(), {}};
    }
    const QString masterTarget = folder.masterPath();
    // A width file out of the master's folder is read with the master, but no journal names it; at a
    // link the save would not follow, the link is what stands at the journal's name.
    const QString widthName = folder.widthName().value_or(folder.widthNameBeside());
    const QString widthRead =
        platform::AtomicFile::followLinks(widthFilePath(masterTarget)).value_or(widthFilePath(masterTarget));
    // Read at the first journal; no key, no journal of ours: all of them are left alone.
    std::optional<QByteArray> key;
    for (const QString &entry : folder.entries()) {
        const std::optional<JournalName> name = journalName(entry, folder.masterName());
        if (!name)
            continue;
        // A done name that is a second name of the save's journal is that save's, settled with it.
        if (const QString saving = journalFileName(folder.masterName(), name->suffix, false);
            name->done && sameInode(folder, entry, saving))
            continue;
        const std::optional<JournalFile> file = readJournal(folder, entry);
        if (!key) {
            bool missing = false;
            key = saveJournalKey(false, nullptr, &missing).value_or(QByteArray());
            if (missing)
                recovery.missingKey = saveJournalKeyPath();
        }
        const std::optional<SaveJournal> journal = file ? SaveJournal::parse(file->text, *key) : std::nullopt;
        const Settled settled = journal && journal->suffix == name->suffix
                                    ? settleJournal(folder, entry, file->identity, *journal, name->done,
                                                    widthName, &recovery.error)
                                    : Settled::NotProved;
        if (settled == Settled::Failed) {
            recovery.status = Recovery::Status::Failed;
            recovery.path = folder.pathOf(entry);
            return recovery;
        }
        if (settled == Settled::NotProved || settled == Settled::Partly) {
            recovery.leftAlone << folder.pathOf(entry);
            if (!recovery.missingKey.isEmpty())
                noteKeptFiles(recovery, folder, widthName, name->suffix);
        }
    }
    // Settled first: a file of a save goes only once no journal is left of it.
    if (lock.status() == MasterLock::Status::Held)
        removeSaveLeftovers(folder, widthName);
    // What saves before these journals left proves nothing either.
    const QString first = QFileInfo(firstJournalPath(masterTarget)).fileName();
    if (const std::optional<JournalFile> file = readJournal(folder, first);
        file && isFirstJournal(file->text)) {
        recovery.leftAlone << folder.pathOf(first);
    }
    if (!recovery.leftAlone.isEmpty() && !pairFits(masterTarget, widthRead)) {
        recovery.status = otherUsersOf(recovery.leftAlone).isEmpty() ? Recovery::Status::Refused
                                                                     : Recovery::Status::OthersSave;
        recovery.path = lock.target();
    }
    return recovery;
}

Recovery recoverInterruptedSave(const QString &masterPath)
{
    const std::optional<MasterFolder> folder = MasterFolder::open(masterPath);
    if (!folder)
        return {}; // nothing was saved there: the links go round, or there is no folder
    const MasterLock lock(folder->masterPath());
    return recoverInterruptedSaves(*folder, lock);
}

} // namespace masters
