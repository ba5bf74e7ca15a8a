// A master on a file system that keeps no permission bits (FAT, a desktop's network mount): its
// refusal to set them is no fault of the new files, and the save goes through; any other failure to
// set them still fails the save with the old pair.
#include "SaveFixture.h"

#include <QFile>
#include <cerrno>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace masterstest;
using namespace savetest;

namespace {

// The error fchmod gives while a test asks for one, for the old pair's mode alone: the lock file and
// the journal have their own.
constexpr mode_t OldPairsMode = 0640;
int modeError = 0;

} // namespace

extern "C" int fchmod(int fd, mode_t mode)
{
    if (modeError != 0 && (mode & 07777) == OldPairsMode) {
        errno = modeError;
        return -1;
    }
    static const auto call = reinterpret_cast<int (*)(int, mode_t)>(::dlsym(RTLD_NEXT, "fchmod"));
    return call(fd, mode);
}

namespace {

class NoModesTest : public SaveFixture {
protected:
    void TearDown() override
    {
        modeError = 0;
        SaveFixture::TearDown();
    }
};

TEST_F(NoModesTest, ARefusalToSetTheModeFailsNothingAndAnyOtherErrorKeepsTheOldPair)
{
    const struct {
        const char *what;
        int code;
        bool saves;
    } cases[] = {
        {"not implemented", ENOSYS, true},
        {"not supported", ENOTSUP, true},
        {"not permitted", EPERM, true},
        {"an I/O error", EIO, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeOldPair();
        for (const QString &file : {master, widthFile})
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), OldPairsMode), 0);
        modeError = c.code;
        QString error;
        const bool saved = save(&error);
        modeError = 0;
        EXPECT_EQ(saved, c.saves) << error.toStdString();
        if (c.saves) {
            expectNewPair();
        } else {
            EXPECT_FALSE(error.isEmpty());
            expectOldPair();
        }
        EXPECT_EQ(files(), (QStringList{"master.dat", "master.fld"}));
    }
}

} // namespace
