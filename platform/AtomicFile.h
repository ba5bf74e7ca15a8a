#pragma once

#include "platform/NewFileInFolder.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>

// Replaces a file as a whole, so that a reader, a crash or a full disk never leaves half of it.
//
// The new content goes to a new file of the target's folder that no one takes for data, unnamed or
// hidden (NewFileInFolder.h); what a writer that died leaves there, the next one removes. commit()
// flushes it, checks every write that went before, syncs and closes it, and only then renames it
// over the target. Until commit() succeeds the target is untouched; after any failure it is byte
// for byte as it was, the new file is gone, and errorString() says why. Every atomic write of the
// programs goes through here: QSaveFile of the Qt in use reports its commit as successful after its
// final flush failed (a full disk), and a caller cannot see that failure from outside.
//
// A target that is a symbolic link is followed: the file it finally points at is replaced and the
// link stays a link. That suits a file of the user's own that may be a link (the settings store),
// not a folder other users may write, where a link put at the name would send the write anywhere:
// such a folder is worked in through a handle, never through this class.
//
// An existing target must be a plain file that is not read-only; read-only means no write
// permission for us or no write bit at all, so that root, too, leaves a file marked read-only
// alone. A replaced file keeps its permission bits (and its owner, where we may set it); a new file
// gets what a plain create gives (0666 less the umask).
namespace platform {

class AtomicFile {
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile(); // an uncommitted file is discarded
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Resolves the target and creates the new file. False when the target is read-only or not
    // a plain file, or its folder takes no new file.
    bool open();
    bool isOpen() const { return file_.fd() >= 0; }
    // The new file, for writers that take a device. Writes are buffered (64 KiB): a failing
    // one may show only in commit(), which checks.
    QIODevice &device();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // False on any failure, the target then as before. The file is closed either way.
    bool commit();
    // The two halves of commit(), for a set of files that replace their targets together: finish()
    // checks, syncs and closes the new file, which stays unnamed or hidden; replaceTarget() then
    // renames it over the target and leaves syncing the folder to the caller.
    bool finish();
    bool replaceTarget();
    // Discards what was written; the target stays as it was.
    void cancel();

    QString errorString() const { return error_; }
    // The file commit() replaces: the given path with its symbolic links followed.
    QString targetPath() const { return target_; }

    // The path with symbolic links followed to a file that is no link (which need not exist).
    // Nothing when the links go round or nest too deep.
    static std::optional<QString> followLinks(const QString &path);

private:
    bool fail(const QString &what, const QString &path, int error);
    void discard();
    class Device;

    QString path_;
    QString target_;
    int folder_ = -1; // the target's folder, while the new file is there
    NewFileInFolder file_;
    std::unique_ptr<Device> device_;
    bool finished_ = false;
    QString error_;
};

// Six random letters and digits, as the names of temporary files end.
QString randomNameSuffix();

// Makes the renames in folder durable. 0, or the system's error; a file system that cannot sync a
// folder counts as done.
int syncFolder(const QString &folder);

// Writes bytes as the whole new content of path through an AtomicFile.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace platform
