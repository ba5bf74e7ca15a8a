#pragma once

#include <QByteArray>
#include <optional>

struct stat;

// The digests of the masters this user's saves put in place, so that the next save of a master
// need not read the whole old master again to record it. A file is found by what only an unchanged
// file keeps: device, inode, size, and the modification and change times to the nanosecond (nobody
// can set a change time, and every write moves it); on a file system whose change times have no
// part of a second (FAT, whose times are whole seconds at best, and which one of its drivers does not
// move as a file is written) nothing is recorded, and every save reads the old master whole. The record lies
// beside the save key (SaveJournalKey.h), a file of this user that nobody else may write; anything else is no
// record.
namespace masters {

std::optional<QByteArray> savedDigest(const struct stat &info);
// Best effort: a record that cannot be written only costs the next save a read.
void rememberDigest(const struct stat &info, const QByteArray &digest);

} // namespace masters
