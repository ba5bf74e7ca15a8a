#pragma once

#include "masters/save/SaveJournal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct stat;

namespace masters {

// The folder of one master, held open, and the names its save and recovery use there. The master's
// path is resolved once, when this is made (its links followed, as a link the operator opened leads);
// every later step works in the folder held with bare names and follows no link, so that a link or a
// rename someone else makes in a shared folder cannot send a step to another file or folder.
class MasterFolder {
public:
    // Nothing, with the reason in error, when the links go round or the folder cannot be opened.
    static std::optional<MasterFolder> open(const QString &masterPath, QString *error = nullptr);
    // The folder of the file at path as it is named there, its links not followed; see isOpen().
    static MasterFolder openBeside(const QString &path);
    ~MasterFolder();
    MasterFolder(MasterFolder &&other) noexcept;
    MasterFolder &operator=(MasterFolder &&other) noexcept;
    MasterFolder(const MasterFolder &) = delete;
    MasterFolder &operator=(const MasterFolder &) = delete;

    // The folder's path as it was resolved, and the master's and any name's path in it: for the
    // operator's messages, the log and the lock file, never to reach a file by.
    QString path() const { return path_; }
    QString masterName() const { return masterName_; }
    QString masterPath() const { return pathOf(masterName_); }
    QString pathOf(const QString &name) const;
    quint64 device() const { return device_; }
    quint64 inode() const { return inode_; }
    int fd() const { return fd_; }
    // Whether the folder could be opened; if not, the system's error.
    bool isOpen() const { return fd_ >= 0; }
    int openError() const { return openError_; }

    // The width file's name beside the master, and the name it is saved under: that one, or where a
    // link of the operator's own there leads within this folder. Nothing, with the operator's message
    // in refusal, when a link there is another user's, leads out of the folder or to the master.
    QString widthNameBeside() const;
    std::optional<QString> widthName(QString *refusal = nullptr) const;
    // The entries of the folder, hidden ones too.
    QStringList entries() const;

    // The status of the entry name (a link is not followed); false with errno set.
    bool statAt(const QString &name, struct stat &info) const;
    // The plain file at name without or with its whole-content digest; nothing for anything else.
    std::optional<FileIdentity> statusAt(const QString &name) const;
    std::optional<FileIdentity> identityAt(const QString &name) const;
    // A descriptor to read the entry name by, its link not followed and a pipe not waited on; -1
    // with errno set. The caller closes it.
    int openToRead(const QString &name) const;
    // Whether the file at name is the one identity describes, its content read only when the status
    // agrees.
    bool isFile(const QString &name, const FileIdentity &identity) const;
    // A file that can only be ours, as readOwnFile.
    std::optional<QByteArray> readOwnFile(const QString &name, qint64 limit, int *fd = nullptr) const;

    // 0 or the system's error. link() and linkFile() take no name that is there already; rename()
    // with noReplace neither (where the file system can neither refuse a taken name in a rename nor
    // make hard links, it renames to a name it found free a moment before).
    int link(const QString &from, const QString &to) const;
    int linkFile(int fd, const QString &to) const;
    int rename(const QString &from, const QString &to, bool noReplace = false) const;
    int unlink(const QString &name) const;
    // Makes the renames in the folder durable.
    int sync() const;

private:
    MasterFolder() = default;
    QByteArray native(const QString &name) const;

    int fd_ = -1;
    int openError_ = 0;
    QString path_;
    QString masterName_;
    quint64 device_ = 0;
    quint64 inode_ = 0;
};

} // namespace masters
