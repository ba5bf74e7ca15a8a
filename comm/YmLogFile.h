#pragma once

#include <QFile>
#include <QString>

// The transfer log file. Its folder is the operator's choice and may be shared with other users.
namespace comm {

// Opens path for appending, creating it when missing. Only a plain file is taken: a link, a pipe or
// a device at the log's name is refused rather than written through, and the open never waits on a
// pipe. 0, or the system's error (ELOOP for a link, EINVAL for anything else that is no plain file).
int openLogFile(QFile &file, const QString &path);

} // namespace comm
