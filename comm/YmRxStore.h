#pragma once

#include <QDate>
#include <QString>
#include <chrono>

// Moving a received file from its temporary file into the receive folder. The operator's old file
// stays untouched until the new content is complete and on disk; then one rename puts the new file
// in place. Several receives may store one name at once (two cradles, two programs, two users of a
// shared folder): each has its turn at the file, so that every one that succeeds is in it.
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
    // cannot be replaced (a read-only file, a folder, another user's entry in a sticky folder), when
    // another receive kept storing it for the whole wait (setStoreTurnWait), or on any read or write
    // error, the last flush included; the folder is then as before.
    bool replace(const QString &name, const QString &source, StoreFailure *failure = nullptr);

    // Replaces the plain file name by its own bytes followed by the bytes of source (a missing name
    // counts as empty): the new records are all added or none is. Anything at the name that is not
    // a plain file is refused and left alone. Failures otherwise as for replace.
    bool append(const QString &name, const QString &source, StoreFailure *failure = nullptr);

private:
    using Deadline = std::chrono::steady_clock::time_point;

    bool store(const QString &name, const QString &source, bool append, StoreFailure *failure);
    // One look at the name and what follows; again tells that the name changed hands meanwhile.
    bool storeOnce(const QString &name, const QString &source, bool append, Deadline deadline, bool &again,
                   StoreFailure *failure);

    QString path_; // ends in a separator
    int fd_ = -1;
    int openError_ = 0;
};

// How long a store waits for its turn at a file other receives are storing: by default half a
// minute, as the master editor waits for another program's save. For tests.
void setStoreTurnWait(std::chrono::milliseconds limit);
void resetStoreTurnWait();

} // namespace comm
