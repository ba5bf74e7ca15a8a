#include "SaveJournalKey.h"

#include "masters/save/SaveFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileErrorReason.h"
#include "platform/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace masters {

namespace {

constexpr int KeyBytes = 32;

bool failed(QString *error, const QString &why)
{
    if (error != nullptr)
        *error = why;
    return false;
}

QString systemFailure(const QString &what, const QString &path, int code)
{
    return platform::loggedFileErrorReason(what, path, code);
}

QString notAKey(const QString &path, const char *why)
{
    qWarning("%s is no save key: %s", qPrintable(path), why);
    return QStringLiteral(
               "「%1」は保存の鍵に使えません。この利用者だけが読み書きできるファイルにしてください。")
        .arg(path);
}

// The key in the file at path; missing tells a file that is not there (nor the folder for it) from
// one that is no key.
std::optional<QByteArray> readKey(const QString &path, bool &missing, QString *error)
{
    missing = false;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        failed(error, systemFailure(QStringLiteral("cannot read the save key"), path, errno));
        return std::nullopt;
    }
    std::optional<QByteArray> key;
    struct stat info {};
    QByteArray bytes(KeyBytes + 1, '\0');
    if (::fstat(fd, &info) != 0)
        failed(error, systemFailure(QStringLiteral("cannot look at the save key"), path, errno));
    else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0600)
        failed(error, notAKey(path, "not a plain file of this user of mode 600"));
    else if (::pread(fd, bytes.data(), bytes.size(), 0) != KeyBytes)
        failed(error, notAKey(path, "not 32 bytes long"));
    else
        key = bytes.left(KeyBytes);
    ::close(fd);
    return key;
}

// Why nothing can be made in folder, in the operator's words: a refusal names the folder, a full or
// read-only disk the folder the entry would be in.
QString refusedIn(const QString &folder, const QString &entry, int code)
{
    return systemFailure(QStringLiteral("cannot make the save key in"),
                         code == EACCES || code == EPERM ? folder : entry, code);
}

// Makes folder (mode 700) and the folders missing above it: an empty text, or why not.
QString makeFolder(const QString &folder)
{
    QStringList missing;
    QString at = folder;
    struct stat info {};
    while (::stat(QFile::encodeName(at).constData(), &info) != 0) {
        const int code = errno;
        if (code != ENOENT && code != ENOTDIR)
            return systemFailure(QStringLiteral("cannot look at"), at, code);
        if (code == ENOENT)
            missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            return systemFailure(QStringLiteral("cannot look at"), at, ENOENT);
        at = up;
    }
    if (!S_ISDIR(info.st_mode)) {
        qWarning("%s is no folder: the save key cannot be made under it", qPrintable(at));
        return QStringLiteral("「%1」はフォルダーではありません。").arg(at);
    }
    for (const QString &path : missing) {
        if (::mkdir(QFile::encodeName(path).constData(), path == folder ? 0700 : 0777) != 0 &&
            errno != EEXIST)
            return refusedIn(QFileInfo(path).path(), path, errno);
    }
    return {};
}

bool cannotMake(QString *error, const QString &folder, const QString &why)
{
    return failed(error,
                  QStringLiteral("マスターの保存には、設定のフォルダー「%1」に置く保存の鍵が必要ですが、"
                                 "次の理由でそこに鍵を作れないため、保存できません。\r\n%2")
                      .arg(folder, why));
}

bool makeKey(const QString &path, QString *error)
{
    const QString folder = QFileInfo(path).path();
    if (const QString why = makeFolder(folder); !why.isEmpty())
        return cannotMake(error, folder, why);
    QByteArray key(KeyBytes, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(key.data()),
                                         reinterpret_cast<quint32 *>(key.data() + key.size()));
    struct stat own {};
    own.st_mode = S_IFREG | 0600;
    own.st_uid = ::geteuid();
    own.st_gid = ::getegid();
    // Named only once whole; a key another program made meanwhile is the one kept.
    SaveFile file(path);
    if (!file.create(&own) || !file.write(key) || !file.finish() || !file.link()) {
        if (QFileInfo::exists(path))
            return true;
        // A folder the operator may not write is named itself, not the key that could not be made.
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0 &&
            (errno == EACCES || errno == EPERM))
            return cannotMake(error, folder, refusedIn(folder, path, errno));
        return cannotMake(error, folder, file.errorString());
    }
    file.handOver();
    if (const int code = platform::syncFolder(folder); code != 0)
        return cannotMake(error, folder, systemFailure(QStringLiteral("cannot sync"), path, code));
    return true;
}

} // namespace

QString saveJournalKeyPath()
{
    const QString store = platform::registry::storePath();
    // Without a home the store is under "//.config", which the operator is better shown as one slash.
    return store.isEmpty() ? QString()
                           : QDir::cleanPath(QFileInfo(store).path() + QStringLiteral("/save-journal.key"));
}

std::optional<QByteArray> saveJournalKey(bool make, QString *error, bool *missing)
{
    bool none = false;
    if (missing == nullptr)
        missing = &none;
    *missing = false;
    const QString path = saveJournalKeyPath();
    if (path.isEmpty()) {
        failed(error, QStringLiteral("設定を保存するフォルダーがないため、保存の鍵を読み書きできません。"));
        return std::nullopt;
    }
    std::optional<QByteArray> key = readKey(path, *missing, error);
    if (key || !*missing || !make)
        return key;
    if (!makeKey(path, error))
        return std::nullopt;
    return readKey(path, *missing, error);
}

} // namespace masters
