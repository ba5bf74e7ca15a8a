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

// The key in the file at path; missing tells a file that is not there from one that is no key.
std::optional<QByteArray> readKey(const QString &path, bool &missing, QString *error)
{
    missing = false;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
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

bool makeKey(const QString &path, QString *error)
{
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo::exists(folder) &&
        (!QDir().mkpath(QFileInfo(folder).path()) ||
         (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)))
        return failed(error, systemFailure(QStringLiteral("cannot create"), folder, errno));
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
        return failed(error, file.errorString());
    }
    file.handOver();
    if (const int code = platform::syncFolder(folder); code != 0)
        return failed(error, systemFailure(QStringLiteral("cannot sync"), folder, code));
    return true;
}

} // namespace

QString saveJournalKeyPath()
{
    const QString store = platform::registry::storePath();
    return store.isEmpty() ? QString() : QFileInfo(store).path() + QStringLiteral("/save-journal.key");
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
