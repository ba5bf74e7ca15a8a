/*
 * Turns a system error code into text for the operator: a Japanese sentence naming the path, or
 * naming the folder it is in when the drive is full, over quota or read-only, or a short phrase
 * for a message that already names the file. loggedFileErrorReason gives the same sentence as
 * fileErrorReason and also writes the English system text to the log. userName resolves a user id
 * to a login name and falls back to the number.
 */
#include "platform/FileErrorReason.h"

#include <QFileInfo>
#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Takes the folder part of the path: "/data/a.csv" gives "/data", and a bare "a.csv" gives ".".
QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

} // namespace

QString fileErrorReason(int code, const QString &path)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("「%1」が見つかりません。").arg(path);
    case ENOTDIR:
        return QStringLiteral("「%1」の途中にフォルダーでないものがあります。").arg(path);
    case ENAMETOOLONG:
        return QStringLiteral("「%1」は名前が長すぎます。").arg(path);
    case EACCES:
    case EPERM:
        return QStringLiteral("「%1」へのアクセスが許可されていません。").arg(path);
    // These three cases name the folder rather than the file, since space and write access belong
    // to the drive the folder is on.
    case EROFS:
        return QStringLiteral("フォルダー「%1」は読み取り専用のドライブにあるため、書き込めません。")
            .arg(folderOf(path));
    case ENOSPC:
        return QStringLiteral("ディスクの空き容量が足りないため、フォルダー「%1」に書き込めません。")
            .arg(folderOf(path));
    case EDQUOT:
        return QStringLiteral("ディスクの使用量が上限に達したため、フォルダー「%1」に書き込めません。")
            .arg(folderOf(path));
    case EFBIG:
        return QStringLiteral("「%1」はファイルの大きさの上限を超えるため、書き込めません。").arg(path);
    case EISDIR:
        return QStringLiteral("「%1」はフォルダーです。").arg(path);
    case ELOOP:
        return QStringLiteral("「%1」のシンボリックリンクをたどれません。").arg(path);
    case EIO:
        return QStringLiteral("「%1」の読み書き中にディスクの入出力エラーが起きました。").arg(path);
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("「%1」は使用中です。").arg(path);
    case EAGAIN:
        return QStringLiteral("「%1」は他のプログラムが変更中です。しばらくしてからやり直してください。")
            .arg(path);
    case ENOLCK:
        return QStringLiteral("「%1」のあるフォルダーではファイルをロックできません。").arg(path);
    case EEXIST:
        return QStringLiteral("「%1」は既にあります。").arg(path);
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎるため、「%1」を開けません。").arg(path);
    case ENOMEM:
        return QStringLiteral("メモリが足りないため、「%1」を読み書きできません。").arg(path);
    case ENXIO:
    case ENODEV:
        return QStringLiteral("「%1」は通常のファイルではありません。").arg(path);
    case ESTALE:
    // Errors of a lost or unreachable network share all get the one sentence about connecting to
    // the network folder.
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET:
    case ECONNABORTED:
        return QStringLiteral("「%1」のあるネットワーク上のフォルダーに接続できません。").arg(path);
    default:
        // Any code not listed keeps its number in the text, so that code 71 ends in "(エラー番号71)".
        return QStringLiteral("「%1」を読み書きできません。(エラー番号%2)").arg(path).arg(code);
    }
}

QString systemErrorPhrase(int code)
{
    switch (code) {
    case 0: // a short read or write the system saw no fault in
        return QStringLiteral("読み書きが途中で止まりました");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスの権限がありません");
    case ENOENT:
        return QStringLiteral("ファイルがありません");
    case EIO:
        return QStringLiteral("ディスクの読み書きに失敗しました");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクがいっぱいです");
    case EROFS:
        return QStringLiteral("書き込みのできないディスクです");
    case ENOMEM:
        return QStringLiteral("メモリが足りません");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます");
    default:
        return QStringLiteral("システムのエラー%1").arg(code);
    }
}

QString loggedFileErrorReason(const QString &what, const QString &path, int code)
{
    // The log gets the action, the path and strerror's text; the returned text does not contain
    // strerror's text.
    qWarning("%s %s: %s", qPrintable(what), qPrintable(path), std::strerror(code));
    return fileErrorReason(code, path);
}

QString userName(uid_t uid)
{
    // sysconf returns -1 when it gives no size, and the buffer then starts at 1024 bytes.
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 1024);
    struct passwd entry {};
    struct passwd *found = nullptr;
    int code = 0;
    // On ERANGE the buffer doubles, from 1024 to 2048 and so on, up to 1 MiB; past that the loop
    // stops and the number is returned.
    while ((code = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    // An entry that is not found, fails to load, or has an empty name gives the decimal uid, so
    // 1001 becomes "1001".
    if (code == 0 && found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0')
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

} // namespace platform
