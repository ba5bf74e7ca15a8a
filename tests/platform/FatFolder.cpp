#include "tests/platform/FatFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

namespace testsupport {
namespace {

// The exit code of program, its output dropped (the FUSE daemon it may leave keeps none open).
int run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace

FatFolder::FatFolder(const QString &folder) : path_(folder + QStringLiteral("/fat"))
{
    const QString mkfs = QStandardPaths::findExecutable(
        QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    if (mkfs.isEmpty() || fusefat.isEmpty()) {
        why_ = QStringLiteral("needs mkfs.vfat (dosfstools) and fusefat");
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = QStringLiteral("needs /dev/fuse, which this user cannot open");
        return;
    }
    const QString image = folder + QStringLiteral("/fat.img");
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024) || run(mkfs, {image}) != 0) {
        why_ = QStringLiteral("cannot make a FAT image at %1").arg(image);
        return;
    }
    file.close();
    // hard_remove: a file removed while a killed writer's descriptor is still being released goes at
    // once, instead of lingering as FUSE's own ".fuse_hidden…" until the release reaches the driver.
    if (!QDir().mkpath(path_) ||
        run(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+,hard_remove"), image, path_}) != 0) {
        why_ = QStringLiteral("fusefat cannot mount the image here");
        return;
    }
    mounted_ = true;
}

FatFolder::~FatFolder()
{
    if (mounted_ && run(QStringLiteral("fusermount"), {QStringLiteral("-u"), path_}) != 0)
        qWarning("cannot unmount %s", qPrintable(path_));
}

} // namespace testsupport
