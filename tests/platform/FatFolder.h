#pragma once

#include <QString>

// A folder on FAT through FUSE, for the tests of writers on a file system that keeps no modes
// (chmod fails with ENOSYS) and makes no hard links nor unnamed files, and whose locks the kernel
// keeps. Mounting needs /dev/fuse, mkfs.vfat (dosfstools) and fusefat; where any is missing,
// mounted() is false and why() says why, for GTEST_SKIP.
namespace testsupport {

class FatFolder {
public:
    // Makes an 8 MiB image in folder and mounts it on a new folder beside it.
    explicit FatFolder(const QString &folder);
    ~FatFolder(); // unmounts
    FatFolder(const FatFolder &) = delete;
    FatFolder &operator=(const FatFolder &) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString path() const { return path_; }

private:
    QString path_;
    QString why_;
    bool mounted_ = false;
};

} // namespace testsupport
