/*
 * Keeps a file of fixed-length records open by descriptor and edits it in place with positioned
 * reads and writes, never through the descriptor's own position. count_ is the record count held
 * beside the descriptor. Each index becomes a byte offset by multiplying it by recordLength_, and
 * truncate, the rollback in reserve and the cleanup in copyIn keep the file's length at count_
 * times that length. Insert and remove shift the records behind the place through a buffer of at
 * most RecordStoreBlock bytes, after reserving room. create must succeed first: until then the
 * record operations fail with EBADF, and every failure leaves its reason in error_ through fail.
 */
#include "RecordStore.h"

#include "platform/AtomicFile.h"
#include "platform/FileErrorReason.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace masters {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Closes a descriptor of a source file on every way out.
struct FdCloser {
    // -1 means there is nothing to close, which is also what a failed open returns.
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

RecordStore::~RecordStore()
{
    close();
}

// Keeps the reason for the errno-style code and returns false, so a caller can end with return
// fail(...).
bool RecordStore::fail(const QString &path, int error)
{
    error_ = platform::fileErrorReason(error, path);
    return false;
}

bool RecordStore::create(const QString &path, int recordLength)
{
    close();
    error_.clear();
    // Below 3 bytes a record could not hold even one byte before the two-byte CR LF that
    // findRecordWithoutLineEnd checks.
    if (recordLength < 3)
        return fail(path, EINVAL);
    // O_TRUNC empties an existing file so that its length agrees with count_ 0, and 0600 leaves a
    // new file to its owner alone.
    const int fd = ::open(native(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(path, errno);
    fd_ = fd;
    path_ = path;
    recordLength_ = recordLength;
    count_ = 0;
    return true;
}

// Resets count_ so that a closed store reports no records; path_ and recordLength_ stay for
// messages.
void RecordStore::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    count_ = 0;
}

// pread may return fewer bytes than asked, so the loop goes on from where it stopped, and it
// retries a read cut by a signal.
bool RecordStore::readAll(qint64 offset, char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd_, data, static_cast<size_t>(size), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(path_, errno);
        }
        if (n == 0)
            return fail(path_, EIO); // the file is shorter than its record count says
        data += n;
        offset += n;
        size -= n;
    }
    return true;
}

// Same loop as readAll: a short pwrite continues at the next byte, and EINTR is retried.
bool RecordStore::writeAll(qint64 offset, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, data, static_cast<size_t>(size), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(path_, errno);
        }
        data += n;
        offset += n;
        size -= n;
    }
    return true;
}

// Allocates the file up to size bytes, so that the writes that follow cannot run out of room
// half-way through a move.
bool RecordStore::reserve(qint64 size)
{
    // The current length is taken from count_, not from the file. Example: 100-byte records, count
    // 5, gives 500; reserve(600) allocates bytes 500 to 599.
    const qint64 current = count_ * recordLength_;
    if (size <= current)
        return true;
    // posix_fallocate returns its error number instead of setting errno, so it goes to fail as it
    // is.
    const int error = ::posix_fallocate(fd_, current, size - current);
    if (error != 0) {
        // posix_fallocate may have grown the file before it failed; the records stay as they were.
        if (::ftruncate(fd_, current) != 0) {
            // The length is what the record count is taken from: keep the count as it was.
        }
        return fail(path_, error);
    }
    return true;
}

bool RecordStore::readRecords(qint64 first, int n, QByteArray &records)
{
    records.clear();
    if (!isOpen())
        return fail(path_, EBADF);
    // An out-of-range or empty request is no error: records stays empty and true is returned.
    if (first < 0 || n <= 0 || first >= count_)
        return true;
    // Example: count 10, first 8, n 5 gives take 2, so 2 * recordLength_ bytes are read.
    const qint64 take = std::min<qint64>(n, count_ - first);
    records.resize(take * recordLength_);
    if (!readAll(first * recordLength_, records.data(), records.size())) {
        records.clear();
        return false;
    }
    return true;
}

bool RecordStore::writeRecord(qint64 index, const QByteArray &record)
{
    if (!isOpen())
        return fail(path_, EBADF);
    if (index < 0 || index > count_ || record.size() != recordLength_)
        return fail(path_, EINVAL);
    // Only an append grows the file, so only an append reserves room; overwriting a record inside
    // the file needs none.
    if (index == count_ && !reserve((count_ + 1) * recordLength_))
        return false;
    if (!writeAll(index * recordLength_, record.constData(), recordLength_))
        return false;
    if (index == count_)
        ++count_;
    return true;
}

bool RecordStore::insertRecord(qint64 index, const QByteArray &record)
{
    if (!isOpen())
        return fail(path_, EBADF);
    if (index < 0 || index > count_ || record.size() != recordLength_)
        return fail(path_, EINVAL);
    const qint64 length = recordLength_;
    const qint64 start = index * length;
    const qint64 end = count_ * length;
    // Room for the extra record is had before anything moves, so a refusal here leaves every
    // record where it was.
    if (!reserve(end + length))
        return false;
    // From the last block backwards, each moved one record towards the end.
    QByteArray buffer(static_cast<qsizetype>(std::min(RecordStoreBlock, std::max<qint64>(end - start, 1))),
                      Qt::Uninitialized);
    qint64 top = end;
    // Blocks go from the end backwards because each one is written one record further on than it
    // was read. A forward order would overwrite bytes not yet read. Example: length 100, count 3,
    // index 1: bytes 100 to 299 go to 200 to 399, then the record goes to 100.
    while (top > start) {
        const qint64 size = std::min<qint64>(buffer.size(), top - start);
        const qint64 from = top - size;
        if (!readAll(from, buffer.data(), size) || !writeAll(from + length, buffer.constData(), size))
            return false;
        top = from;
    }
    if (!writeAll(start, record.constData(), length))
        return false;
    // The count rises only after every move and the new record are written.
    ++count_;
    return true;
}

bool RecordStore::removeRecord(qint64 index)
{
    if (!isOpen())
        return fail(path_, EBADF);
    if (index < 0 || index >= count_)
        return fail(path_, EINVAL);
    const qint64 length = recordLength_;
    const qint64 end = count_ * length;
    // At least one byte, so the buffer is valid even when the only record is removed.
    QByteArray buffer(static_cast<qsizetype>(std::min(RecordStoreBlock, std::max<qint64>(end - length, 1))),
                      Qt::Uninitialized);
    // From the first block after the record onwards, each moved one record towards the start.
    for (qint64 from = (index + 1) * length; from < end;) {
        const qint64 size = std::min<qint64>(buffer.size(), end - from);
        if (!readAll(from, buffer.data(), size) || !writeAll(from - length, buffer.constData(), size))
            return false;
        from += size;
    }
    // The last record is now a duplicate; truncate drops it and lowers count_. Example: count 3,
    // index 0: bytes 100 to 299 move to 0 to 199, and the file is cut to 200 bytes.
    return truncate(count_ - 1);
}

bool RecordStore::truncate(qint64 n)
{
    if (!isOpen())
        return fail(path_, EBADF);
    // n above count_ is refused: growing by ftruncate would add zero bytes, not records.
    if (n < 0 || n > count_)
        return fail(path_, EINVAL);
    if (::ftruncate(fd_, n * recordLength_) != 0)
        return fail(path_, errno);
    count_ = n;
    return true;
}

bool RecordStore::copyIn(const QString &source)
{
    if (!isOpen())
        return fail(path_, EBADF);
    // FdCloser closes the source on every return, including after the delegated copy.
    const FdCloser in{::open(native(source).constData(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        return fail(source, errno);
    return copyIn(in.fd, source);
}

bool RecordStore::copyIn(int sourceFd, const QString &source)
{
    if (!isOpen())
        return fail(path_, EBADF);
    struct stat info {};
    if (::fstat(sourceFd, &info) != 0)
        return fail(source, errno);
    if (!S_ISREG(info.st_mode)) // a folder, a pipe, a device: said as the system would
        return fail(source, S_ISDIR(info.st_mode) ? EISDIR : ENXIO);
    // The size is taken once; if the source shrinks while it is copied, the read returning 0 is
    // reported as EIO below.
    const qint64 size = info.st_size;
    // A last record cut short is a damaged file, not one record fewer.
    if (size % recordLength_ != 0) {
        error_ = QStringLiteral("「%1」の大きさがレコード長の倍数ではありません。").arg(source);
        return false;
    }
    // Emptying first means a failed copy leaves an empty store with count_ 0; the whole size is
    // allocated before any byte is copied.
    if (!truncate(0) || !reserve(size))
        return false;
    qint64 done = 0;
    // copy_file_range is tried first. The errors that mean it cannot copy between these two files
    // switch to pread and writeAll for the rest of this call.
    bool kernelCopy = true;
    QByteArray buffer;
    while (done < size) {
        ssize_t n = -1;
        if (kernelCopy) {
            loff_t inOffset = done;
            loff_t outOffset = done;
            // With explicit offsets, neither descriptor's file position is used or moved; both
            // offsets equal done because both copies start at byte 0.
            n = ::copy_file_range(sourceFd, &inOffset, fd_, &outOffset, static_cast<size_t>(size - done), 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buffer.isEmpty())
                buffer.resize(RecordStoreBlock);
            n = ::pread(sourceFd, buffer.data(),
                        static_cast<size_t>(std::min<qint64>(buffer.size(), size - done)), done);
            if (n > 0 && !writeAll(done, buffer.constData(), n)) {
                if (::ftruncate(fd_, 0) != 0) {
                    // The count says the copy is empty whatever its length.
                }
                return false;
            }
        }
        // A copy cut by a signal is retried at the same offset, since done has not advanced.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO; // a source that shrank while it was read
            if (::ftruncate(fd_, 0) != 0) {
                // Nothing more to keep: the count below says the copy is empty.
            }
            count_ = 0;
            return fail(source, error);
        }
        done += n;
    }
    // The count is set only after the whole copy; the size was checked to be a whole number of
    // records.
    count_ = size / recordLength_;
    return true;
}

bool RecordStore::findRecordWithoutLineEnd(qint64 &index)
{
    index = -1;
    if (!isOpen())
        return fail(path_, EBADF);
    const qint64 length = recordLength_;
    // Reads whole records per block, at least one: with 100-byte records that is 10485 records per
    // read.
    const qint64 perBlock = std::max<qint64>(1, RecordStoreBlock / length);
    QByteArray buffer;
    for (qint64 first = 0; first < count_; first += perBlock) {
        const qint64 n = std::min(perBlock, count_ - first);
        buffer.resize(static_cast<qsizetype>(n * length));
        if (!readAll(first * length, buffer.data(), buffer.size()))
            return false;
        for (qint64 r = 0; r < n; ++r) {
            // Points at the record's last two bytes; create's minimum of 3 bytes keeps this inside
            // the record.
            const char *end = buffer.constData() + (r + 1) * length - 2;
            if (end[0] != '\r' || end[1] != '\n') {
                index = first + r;
                return true;
            }
        }
    }
    return true;
}

bool RecordStore::copyOut(platform::AtomicFile &target)
{
    if (!isOpen())
        return fail(path_, EBADF);
    // Reads through readAll, so a file shorter than count_ says fails here instead of writing a
    // short copy.
    const qint64 end = count_ * recordLength_;
    // At least one byte keeps the buffer valid for an empty store, where the loop writes nothing.
    QByteArray buffer(static_cast<qsizetype>(std::min(RecordStoreBlock, std::max<qint64>(end, 1))),
                      Qt::Uninitialized);
    for (qint64 from = 0; from < end;) {
        const qint64 size = std::min<qint64>(buffer.size(), end - from);
        if (!readAll(from, buffer.data(), size))
            return false;
        if (!target.write(buffer.constData(), size)) {
            error_ = target.errorString();
            return false;
        }
        from += size;
    }
    return true;
}

} // namespace masters
