/*
 * Digests a file while it is written. The constructor starts a thread on run, written adds to the
 * count of bytes to read, and result marks the end, joins the thread and returns its digest. The
 * thread reads at its own offset with pread, at most ReadBlock bytes at a time and never past the
 * count it last saw.
 */
#include "TrailingDigest.h"

#include "masters/save/Sha256.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace masters {

namespace {

constexpr qint64 ReadBlock = 1 << 20;

} // namespace

// thread_ is declared last, so the mutex, condition and counters exist before the thread's first
// use of them.
TrailingDigest::TrailingDigest(int fd) : thread_([this, fd] { run(fd); }) {}

TrailingDigest::~TrailingDigest()
{
    // A joinable std::thread destroyed unjoined ends the program; result() stops and joins it.
    if (thread_.joinable())
        result();
}

void TrailingDigest::written(qint64 count)
{
    {
        const std::lock_guard lock(mutex_);
        written_ += count;
    }
    more_.notify_one();
}

std::optional<QByteArray> TrailingDigest::result()
{
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    more_.notify_one();
    thread_.join();
    return digest_;
}

void TrailingDigest::run(int fd)
{
    Sha256 hash;
    QByteArray block(ReadBlock, '\0');
    qint64 at = 0;
    for (;;) {
        qint64 until = 0;
        bool ended = false;
        {
            std::unique_lock lock(mutex_);
            // The thread sleeps until there are bytes it has not read, or until result() has been
            // called.
            more_.wait(lock, [&] { return written_ > at || ended_; });
            until = written_;
            ended = ended_;
        }
        while (at < until) {
            const ssize_t got = ::pread(fd, block.data(), std::min(until - at, ReadBlock), at);
            if (got < 0 && errno == EINTR)
                continue;
            // A zero read means the file holds less than the count written.
            if (got <= 0) {
                // Nothing describes a file that could not be read back; the writer finds out at the end.
                const std::lock_guard lock(mutex_);
                digest_.reset();
                return;
            }
            hash.addData(QByteArrayView(block.constData(), got));
            at += got;
        }
        if (ended) {
            const std::lock_guard lock(mutex_);
            // No digest is given when bytes were counted after the last snapshot, because they
            // were never read.
            if (at == written_)
                digest_ = hash.hexResult();
            return;
        }
    }
}

} // namespace masters
