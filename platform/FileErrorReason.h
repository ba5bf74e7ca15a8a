#pragma once

#include <QString>
#include <sys/types.h>

// Why a file could not be used, in the operator's words: the line under "ファイルアクセスができません"
// and the like. Never the system's English text, which is for the log.
namespace platform {

// The system's error code as one Japanese sentence naming path; for a full or read-only drive the
// sentence names the folder path is in, which is what the operator can do something about.
QString fileErrorReason(int code, const QString &path);

// The system's error code as a short phrase, for a text that names the file already: "アクセスの権限
// がありません". 0 stands for a short read or write the system saw no fault in.
QString systemErrorPhrase(int code);

// The same as fileErrorReason, and what was being done ("cannot sync"), path and the system's own text go to
// the log.
QString loggedFileErrorReason(const QString &what, const QString &path, int code);

// The name of the user uid, for a text that names another user; the number where the system knows
// no name.
QString userName(uid_t uid);

} // namespace platform
