#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The names of the hidden files a save of a master makes beside it, as far as programs that only read
// a master need them: to find the lock every program that opens or saves the master takes turns on,
// and to tell whether a save of it stopped partway. masters/save/SaveJournal.h describes the files.
namespace savenames {

// What the hidden names of the file called name begin with: ".<name>.harbrook-", or for a name too
// long for that ".<head>.harbrook-<digest>-", the head cut short at a whole character and the digest
// of the whole name telling it from every other.
QString stemOf(const QString &name);
// The hidden file of kind ("lock", "save-Ab12Cd"...) beside target.
QString markedPath(const QString &target, const QString &kind);
// Whether text is the suffix of a save's names: six letters or digits.
bool isSuffix(QStringView text);

// The lock file of the master at masterTarget (its links followed).
QString lockPath(const QString &masterTarget);

// For the name of a file beside the master: whether it is a journal name of that master, its suffix
// and whether it is a done one.
struct JournalName {
    QString suffix;
    bool done = false;
};
std::optional<JournalName> journalName(const QString &fileName, const QString &masterName);

} // namespace savenames
