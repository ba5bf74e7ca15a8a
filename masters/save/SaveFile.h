#pragma once

#include "masters/save/SaveJournal.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace masters {

class MasterFolder;
class TrailingDigest;

// One new file of a save, written in the master's folder where its name will be. Where the file
// system allows it the file has no name until the save takes its names (a crash before then leaves
// nothing behind); elsewhere it is created under its name at once, or under a part name first when
// its name must only ever hold it whole. Either way the name is taken exclusively: a file that is
// there already, whoever's it is, stays as it was.
class SaveFile {
public:
    // name: bare, in folder, which must outlive this. shownAs: the file the operator knows this one
    // as (the master it will replace), named in the error instead of the hidden name; the log keeps
    // both. part: where the file is not unnamed, it is written under that name and renamed to its
    // own by link().
    SaveFile(const MasterFolder &folder, const QString &name, const QString &shownAs = QString(),
             const QString &part = QString());
    // A file at path, in its folder as named.
    explicit SaveFile(const QString &path);
    ~SaveFile(); // discards the file unless it was handed over
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;

    // Creates the file, with the permission bits and owner of like when there is one; unnamed only
    // where the file system allows it and mayBeUnnamed says so (a file that will have a name no
    // hard link can give it is not).
    bool create(const struct stat *like = nullptr, bool mayBeUnnamed = true);
    // Unbuffered: callers write large blocks.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Syncs it; the identity is then known, with the digest of its whole content.
    bool finish();
    // Gives it the owner of like where the file system keeps owners and we may, for a file that
    // stays ours until it is whole.
    bool giveOwnerOf(const struct stat &like);
    // From here the journal that names the file answers for it: it is no longer removed with this.
    void handOver() { handedOver_ = true; }
    // Gives the finished file its name (a file written under its part name is renamed to it); EEXIST
    // in errorCode() when the name is someone else's. The file stays open, and stays the save's: a
    // failure does not discard it.
    bool link();
    // Another name of the same file, as link() takes it; 0 or the system's error.
    int linkAs(const QString &name) const;
    // Closes the named file; a close that fails (as on a network file system) is reported here,
    // before the file is put anywhere.
    bool close();
    // Removes the file: the unnamed one is dropped, the named one unlinked while it is still ours.
    void discard();

    QString name() const { return name_; }
    int errorCode() const { return code_; }
    const std::optional<FileIdentity> &identity() const { return identity_; }
    // Its status when it was finished, for this process alone: no journal names a file by it.
    const struct stat &status() const { return status_; }
    QString errorString() const { return error_; }

private:
    bool fail(const QString &what, int code);

    bool isStillOurs() const;
    // The named file's identity, read through a descriptor of its own.
    std::optional<FileIdentity> readBack() const;

    std::unique_ptr<MasterFolder> own_;
    const MasterFolder &folder_;
    QString name_;
    QString shownAs_;
    QString part_;
    QString at_; // the name it has while it is named
    int fd_ = -1;
    bool named_ = false;
    int code_ = 0;
    bool handedOver_ = false;
    std::optional<FileIdentity> identity_;
    struct stat status_ {};
    std::unique_ptr<TrailingDigest> digest_;
    QString error_;
};

// Whether the file called name in folder may be replaced: missing, or a plain file that is not
// read-only (no write permission for us or no write bit at all) and, in a sticky folder, ours or in a
// folder of ours (or we may override owners). Its status goes to info; false (why says why) else. A link
// there is no file of the save's: it was put there since the master was opened.
bool mayReplace(const MasterFolder &folder, const QString &name, struct stat &info, bool &exists,
                QString &why);

} // namespace masters
