#pragma once

#include <QByteArray>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// The SHA-256 of a file taken while it is written: a thread of its own reads back, from the page
// cache, what the writer has written so far, so that digesting a large master costs the save no
// more than the longer of writing and digesting (and the digest goes on while the file syncs).
namespace masters {

class TrailingDigest {
public:
    // Starts reading behind the writer of the open file fd, which is empty.
    explicit TrailingDigest(int fd);
    ~TrailingDigest(); // stops the thread, if result() was not called
    TrailingDigest(const TrailingDigest &) = delete;
    TrailingDigest &operator=(const TrailingDigest &) = delete;

    // The writer wrote count more bytes at the end.
    void written(qint64 count);
    // Waits for the thread to read all that was written: the digest (hex), or nothing when a read
    // failed.
    std::optional<QByteArray> result();

private:
    void run(int fd);

    std::mutex mutex_;
    std::condition_variable more_;
    qint64 written_ = 0;
    bool ended_ = false;
    std::optional<QByteArray> digest_;
    std::thread thread_;
};

} // namespace masters
