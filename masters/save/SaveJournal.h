#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct stat;

// The record a save of a master and its width file keeps beside the master while it replaces them,
// and the names of every file a save makes.
//
// All of them are hidden and carry the program's name and the save's own suffix, so that no
// operator's file and no other master can have them: for the master "ITEM" (and likewise for its
// width file) ".ITEM.harbrook-new-Ab12Cd" is the new file, ".ITEM.harbrook-old-Ab12Cd" the second
// name of the old one, ".ITEM.harbrook-save-Ab12Cd" the journal while the old pair holds and
// ".ITEM.harbrook-done-Ab12Cd" once the new pair does (a save takes that name at the start as a
// second name of its journal, and the new pair holds once the first name is gone),
// ".ITEM.harbrook-part-Ab12Cd" a file the save is still writing where it cannot be unnamed;
// ".ITEM.harbrook-lock" is the lock file every program that saves or opens the master takes turns
// on. Where that would pass the longest name a folder takes, the master's name in them is cut short
// at a whole character and followed by a digest of the whole name, so that each still belongs to
// that master alone.
//
// The journal names the master's folder by its path, as the save's open resolved it, and the master
// and its width file by their bare names there, where it lies itself, and says for each of the two
// files what identifies the old file the save keeps and the new file it puts in place: its size, its
// owner and the digest of its whole content. Nothing else survives the disk being mounted again (a
// USB disk under another device, a FAT stick whose file numbers are made afresh at every mount, a
// file system that moves a file's modification time as it renames it). It is closed by a keyed check
// that only the operator's own programs can compute (SaveJournalKey.h). A recovery renames or removes
// a file only when the file on disk is the one the journal describes.
namespace masters {

// What tells one file from another, as far as a journal needs.
struct FileIdentity {
    qint64 size = 0;
    quint32 owner = 0;
    QByteArray digest; // SHA-256 of the whole content, hex; empty where only the status was looked at

    bool operator==(const FileIdentity &) const = default;
    // The same file by its status alone: the digest is not compared.
    bool sameStatus(const FileIdentity &other) const;
};
// The status of a plain file, without its digest; nothing for anything else.
std::optional<FileIdentity> statusFrom(const struct stat &info);
// The status of the plain file at path, without its digest (a link is not followed, and is no plain
// file); nothing for anything else.
std::optional<FileIdentity> statusAt(const QString &path);
// The same with the digest of its whole content, read through a descriptor that follows no link;
// nothing when the file changes while it is read.
std::optional<FileIdentity> identityAt(const QString &path);
// The same for an open file.
std::optional<FileIdentity> identityOf(int fd);
// Whether the file at path is the one identity describes: its status first, its content only when
// the status agrees.
bool isFile(const QString &path, const FileIdentity &identity);

// The whole content of a plain file of this user that nobody else may write, of at most limit
// bytes, read without following a link or waiting on a pipe; fd, when given, is left open on it for
// the caller to close. Nothing for anything else: only such a file can be trusted to be our own.
std::optional<QByteArray> readOwnFile(const QString &path, qint64 limit, int *fd = nullptr);
// The same for the entry name of the open folder.
std::optional<QByteArray> readOwnFileAt(int folder, const QByteArray &name, qint64 limit, int *fd = nullptr);

struct SaveJournal {
    QString suffix; // of every name of the save

    // The master's folder, where the journal lies, as the save's open resolved it. Empty in a journal
    // of the format before, which named the folder and the files by numbers a mount makes; such a
    // journal is carried out by the sizes, owners and digests of its files alone.
    QByteArray folder;
    QByteArray masterName; // the master's file name there, in the file system's bytes
    QByteArray widthName;  // the width file's name there (the target of a link beside the master)

    // Per file: the old one it replaces (nothing when there was none) and the new one.
    std::optional<FileIdentity> oldMaster;
    FileIdentity newMaster;
    std::optional<FileIdentity> oldWidth;
    FileIdentity newWidth;

    // The text, closed by the check made with key.
    QByteArray text(const QByteArray &key) const;
    // Nothing for anything but the whole text of a journal, byte for byte as text() writes it with
    // the same key.
    static std::optional<SaveJournal> parse(const QByteArray &text, const QByteArray &key);
};
// The longest journal text read: a folder's longest path, and two longest names, all in hex.
inline constexpr qint64 JournalLimit = 16 * 1024;

// The master's path as a save and a recovery make every name and check from: absolute, its links
// followed. Nothing when the links go round or nest too deep.
std::optional<QString> resolveMaster(const QString &masterPath);
// The width file of the master at the resolved masterTarget: beside it, or where a link beside it
// leads within the master's folder, named in that folder. Nothing when it lies elsewhere.
std::optional<QString> widthTargetOf(const QString &masterTarget);

// The journal of the save with suffix of the master at masterTarget; done: the one that says the
// new pair holds.
QString journalPath(const QString &masterTarget, const QString &suffix, bool done);
// For the name of a file beside the master: whether it is a journal name of that master, its suffix
// and whether it is a done one.
struct JournalName {
    QString suffix;
    bool done = false;
};
std::optional<JournalName> journalName(const QString &fileName, const QString &masterName);
// The second name of the old target, and the name of the new one, of the save with suffix.
QString keptPath(const QString &target, const QString &suffix);
QString madePath(const QString &target, const QString &suffix);
// The same names bare, for the file called name and the master called masterName in their folder.
QString keptName(const QString &name, const QString &suffix);
QString madeName(const QString &name, const QString &suffix);
QString journalFileName(const QString &masterName, const QString &suffix, bool done);
// The name the save with suffix writes a file under until it is whole, one file at a time: its
// journal where a file cannot be made unnamed, and a copy of an old file where no hard link can be
// made. Only the name it then takes answers for it.
QString partName(const QString &masterName, const QString &suffix);
// The master's lock file.
QString lockPath(const QString &masterTarget);

// The journal that saves before this one kept, "<master>.saving": whether text is one. Such a
// journal names its files by name only and proves nothing, so it is never acted on.
bool isFirstJournal(const QByteArray &text);
QString firstJournalPath(const QString &masterTarget);

} // namespace masters
