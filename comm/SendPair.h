#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

// The PC file of a send and the width list beside it, read as one pair. A save of a master replaces
// the master and its width file one after the other: a send must never hand on one file from before
// a save and one from after it, neither of a save that stopped partway (its journal still beside the
// master) nor of one running while the send starts (it holds the master's lock file). Every send of
// the communication library reads its file this way.
namespace comm {

// A file open for reading, closed with the object.
class OpenedFile {
public:
    explicit OpenedFile(int fd) : fd_(fd) {}
    ~OpenedFile();
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// How long a send waits for a program that holds the master's lock, and what it does meanwhile.
struct PairWait {
    std::chrono::milliseconds limit{30000}; // as long as the master editor waits
    std::function<void()> whileWaiting;
};

struct SendPair {
    int code = 0;                           // 0; 6 no such file; 12 refused or unreadable
    QString reason;                         // a refusal's reason for the operator, naming the file
    QString fieldList;                      // the width file's first line, when asked for
    std::shared_ptr<const OpenedFile> file; // the PC file, open: a save replacing it later changes nothing
};

// Opens pcFile, and with withWidthList reads its width list (readFldFile), at a moment no save of it
// is under way: under its lock where one lies beside the file (links followed), which is taken and
// given back but never made; else checking afterwards that no save began meanwhile. Refused when a
// save of it stopped partway, when another program keeps the lock for the whole wait, or when saves
// keep beginning.
SendPair readSendPair(const QString &pcFile, bool withWidthList, const PairWait &wait);

} // namespace comm
