#pragma once

#include <QByteArray>

// The new file that takes the place of one name in a folder as a whole, under no name anyone would
// take for data while it is written, nor after its writer died.
//
// Where the file system makes unnamed files (O_TMPFILE), the file has no name until replace() links
// it to a hidden name and at once renames that over the target. Elsewhere (FAT, some shares) it has
// the hidden name from the start. The hidden names are ".<name>.harbrook-tmp-Ab12Cd"; a name too long
// for that keeps a head cut at a whole character, and a digest of the whole name tells it from every
// other: ".<head>.harbrook-tmp-<digest>-Ab12Cd".
//
// The writer holds an OFD lock on its file for as long as it has one, and the kernel drops it when
// the writer dies, however it dies. So the next new file for the same name removes the hidden files
// of that name that are this user's and that nobody holds: a writer's that died, never one still at
// work. A file system that keeps no locks keeps such leftovers: nothing proves them unused.
//
// Every step is taken relative to the folder's handle with the bare name, and no name is followed.
namespace platform {

class NewFileInFolder {
public:
    NewFileInFolder() = default;
    ~NewFileInFolder(); // a file not yet in place is removed
    NewFileInFolder(const NewFileInFolder &) = delete;
    NewFileInFolder &operator=(const NewFileInFolder &) = delete;

    // Removes what dead writers of name left in folder (a handle the caller keeps open until the
    // end), then creates the new file, empty, with the mode a plain create gives (0666 less the
    // umask). 0, or the system's error.
    int create(int folder, const QByteArray &name);
    // The descriptor to write through, until close().
    int fd() const { return fd_; }
    // Closes the descriptor written through: 0, or the error of that last flush. The file stays held
    // for replace().
    int close();
    // Puts the closed file at name in one rename, in place of whatever is there (a link there is
    // replaced, not followed). 0, or the system's error; the file is then discarded.
    int replace();
    // The same, but only while nothing has the name: EEXIST when something has it by now.
    int takeFreeName();
    // Removes the file, unless it is in place already.
    void discard();

    // How the hidden names of the new files for name begin.
    static QByteArray hiddenPrefix(const QByteArray &name);

private:
    int fail(int code);
    int place(bool onlyIfFree);

    int folder_ = -1;
    QByteArray name_;
    QByteArray hidden_; // while the file has its hidden name
    int fd_ = -1;       // written through
    int hold_ = -1;     // the same open file, which keeps the lock from create() to the end
};

} // namespace platform
