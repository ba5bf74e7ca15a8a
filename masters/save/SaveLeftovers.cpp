#include "SaveLeftovers.h"

#include "common/SaveNames.h"
#include "masters/save/MasterFolder.h"
#include "masters/save/SaveJournal.h"
#include "platform/FileErrorReason.h"

#include <QStringList>
#include <cerrno>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace masters {

namespace {

constexpr int SuffixLength = 6;

bool isOurPlainFile(const MasterFolder &folder, const QString &name)
{
    struct stat info {};
    return folder.statAt(name, info) && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// Whether anything stands at a journal name of the save with suffix: while one does, everything of
// that save is the journal's to settle or to leave alone.
bool hasJournal(const MasterFolder &folder, const QString &suffix)
{
    for (const bool done : {false, true}) {
        struct stat info {};
        if (folder.statAt(journalFileName(folder.masterName(), suffix, done), info) || errno != ENOENT)
            return true;
    }
    return false;
}

} // namespace

void removeSaveLeftovers(const MasterFolder &folder, const QString &widthName)
{
    const QString masterName = folder.masterName();
    // By suffix, the master's leftovers first: the width file's names may be another master's too
    // (ITEM.DAT and ITEM.TXT share ITEM.fld), and only a file of the same save beside the master
    // proves them this master's save's.
    std::map<QString, QStringList> leftovers;
    const QStringList entries = folder.entries();
    for (const QString &entry : entries) {
        const QString suffix = entry.right(SuffixLength);
        if (savenames::isSuffix(suffix) &&
            (entry == madeName(masterName, suffix) || entry == partName(masterName, suffix)) &&
            isOurPlainFile(folder, entry))
            leftovers[suffix] << entry;
    }
    for (const QString &entry : entries) {
        const QString suffix = entry.right(SuffixLength);
        if (!widthName.isEmpty() && leftovers.count(suffix) != 0 && entry == madeName(widthName, suffix) &&
            isOurPlainFile(folder, entry))
            leftovers[suffix].prepend(entry); // removed first, while the master's prove it
    }
    QStringList removed;
    for (const auto &[suffix, names] : leftovers) {
        if (hasJournal(folder, suffix))
            continue;
        for (const QString &name : names) {
            if (const int code = folder.unlink(name); code == 0)
                removed << folder.pathOf(name);
            else
                platform::loggedFileErrorReason(QStringLiteral("cannot remove what a save cut short left:"),
                                                folder.pathOf(name), code);
        }
    }
    if (!removed.isEmpty())
        qInfo("removed what saves cut short left of %s: %s", qPrintable(folder.masterPath()),
              qPrintable(removed.join(QStringLiteral(", "))));
}

} // namespace masters
