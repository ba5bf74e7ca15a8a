#pragma once

#include <QDate>
#include <QString>

// Moving a received file from its temporary file into the receive folder. The operator's old file
// stays untouched until the new content is complete and on disk; then one rename puts the new file
// in place.
namespace comm {

// The stored name of a record data file: every "YYMMDD" becomes the given day as yymmdd.
QString withReceiveDate(const QString &name, const QDate &today);

// Why a file was not stored: the operator's reason (for the transfer log) and the system's detail
// (for the program's own output).
struct StoreFailure {
    QString reason;
    QString detail;
};

// The receive folder, held open for the whole receive. The folder may be shared (a team's drop
// folder), so another user may have put a link, a pipe or a device at the name of a file the terminal
// sends. Every step is taken relative to the folder's handle with the bare name, and nothing at a
// name is ever followed or opened for writing: a received file lands only as a plain file of this
// folder.
class ReceiveFolder {
public:
    // Opens the folder the operator chose (links on its way are followed, as the operator chose it).
    // A folder that cannot be opened fails every store, with the reason.
    explicit ReceiveFolder(const QString &path);
    ~ReceiveFolder();
    ReceiveFolder(const ReceiveFolder &) = delete;
    ReceiveFolder &operator=(const ReceiveFolder &) = delete;

    // Puts a copy of source in the place of name, whatever is at that name. False when the name
    // cannot be replaced (a read-only file, a folder, another user's entry in a sticky folder), or on
    // any read or write error, the last flush included; the folder is then as before.
    bool replace(const QString &name, const QString &source, StoreFailure *failure = nullptr);

    // Replaces the plain file name by its own bytes followed by the bytes of source (a missing name
    // counts as empty): the new records are all added or none is. Anything at the name that is not
    // a plain file is refused and left alone. Failures otherwise as for replace.
    bool append(const QString &name, const QString &source, StoreFailure *failure = nullptr);

private:
    bool store(const QString &name, const QString &source, bool append, StoreFailure *failure);

    QString path_; // ends in a separator
    int fd_ = -1;
    int openError_ = 0;
};

} // namespace comm
