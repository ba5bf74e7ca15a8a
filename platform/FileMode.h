#pragma once

#include <sys/types.h>

// Giving a new file that replaces another the old one's permission bits and owner.
//
// Some file systems keep neither (FAT, through the kernel or FUSE; a desktop's network mount): they
// refuse the change with ENOSYS, ENOTSUP or EPERM, and every file there shows the mount's own mode
// and owner. Such a refusal is no fault of the new file, so it fails nothing; and only root may give
// a file away, so another owner that cannot be kept leaves the file ours.
namespace platform {

// 0, or the system's error of a change the file system could have made and did not.
int giveMode(int fd, mode_t mode);
int giveOwner(int fd, uid_t owner, gid_t group);

} // namespace platform
