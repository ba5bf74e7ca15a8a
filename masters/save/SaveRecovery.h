#pragma once

#include "masters/save/SaveJournal.h"

#include <QString>
#include <QStringList>
#include <map>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace masters {

class MasterFolder;
class MasterLock;

// What an open or a save found of interrupted saves of the master.
struct Recovery {
    enum class Status {
        Done,    // every journal of ours was settled; the pair on disk is the one to use
        Busy,    // another program kept the master's turn for the whole wait
        Refused, // a journal that proves nothing lies beside a pair that does not fit together
        Failed,  // a file could not be put back or read; error says why
        // Every such journal is another user's, beside a pair that does not fit together: that
        // user's save stopped partway, and their next open puts it right.
        OthersSave,
    };
    Status status = Status::Done;
    QString path; // Busy, Refused and OthersSave: the master; Failed: the file
    QString error;
    // The journals that proved nothing and stay, with everything they name.
    QStringList leftAlone;
    // Where journals lay while the operator's key was missing (settings reset, a new profile): the
    // key file, and the plain files at the names those saves give the old master and width file,
    // found by the journals' names alone, each with the name it was kept from, for the operator or
    // an administrator to put back.
    QString missingKey = {};
    std::vector<std::pair<QString, QString>> keptFiles = {};

    bool ok() const { return status == Status::Done; }
    // The operator's message for Busy, Refused and OthersSave, naming the master; empty otherwise.
    QString refusalText(bool saving) const;
    // The operator's message that names the journals left alone; empty when there are none.
    QString leftAloneText() const;
};

// Settles the journals of interrupted saves beside the master the lock is for, which it holds: each
// journal of ours that names the files on disk is carried out (the old pair put back, or for a done
// one its kept files removed) and goes. A journal that is a link, is anyone else's or may be written by
// anyone else, does not parse, is not closed by the operator's key (SaveJournalKey.h), belongs to
// another folder or does not match the files stays, and so does everything it names; the pair on
// disk is then used only when it fits together. No file is ever removed for its name alone; a file a
// journal of ours names is put back or removed, whoever owns it, only when it is exactly the file the
// journal describes (at the old file's second name: or a copy of its whole content, kept where no
// hard link could be made). Then what saves cut short before their journal left goes (see
// SaveLeftovers.h).
Recovery recoverInterruptedSaves(const MasterFolder &folder, const MasterLock &lock);
// The same for the master the lock is for, its folder opened now.
Recovery recoverInterruptedSaves(const MasterLock &lock);
// The same with a lock of its own, for the master at masterPath (its links followed).
Recovery recoverInterruptedSave(const QString &masterPath);

// Carries out one journal, the file journalName of folder (done: one that says the new pair holds),
// for the folder's master and the width file widthName there: each file is renamed or removed only
// when it is the one the journal describes, a file of anyone else's at one of its names is left as
// it is, and the journal file, while it is still the file journalIdentity describes, goes last with
// the other name it holds. Each file is settled on its own. NotProved: nothing was touched, as the old
// pair cannot be put back. Partly: what could be proven was settled, but someone else's entry at a
// name keeps an old file of the journal's under its second name, and the journal stays with it.
enum class Settled { Done, NotProved, Partly, Failed };
// Files whose content was found, or made, to be what a journal says, by name with their status then.
// A file whose status is still the same, its change time included (which nobody can set, and which
// every write and every setting of the modification time moves), still holds those bytes and is not
// read again.
using VerifiedFiles = std::map<QString, struct stat>;
Settled settleJournal(const MasterFolder &folder, const QString &journalName,
                      const FileIdentity &journalIdentity, const SaveJournal &journal, bool done,
                      const QString &widthName, QString *error, VerifiedFiles *verified = nullptr);

// For tests that stop a recovery after each of its renames and removals. Nothing else sets it.
using RecoveryStepHook = void (*)();
void setRecoveryStepHook(RecoveryStepHook hook);

// Whether the master is a whole number of records of the widths in its width file.
bool pairFits(const QString &masterTarget, const QString &widthTarget);

} // namespace masters
