// Feeds arbitrary bytes to the job settings file reader. Whatever it accepts must save as a
// well-formed file, and that file must read back whole. The one exception is a value holding a CR
// that the reader kept (it ends lines at LF): no line of a written file may hold one, so the save
// refuses such a set and writes nothing.
#include <QBuffer>

#include <cstdint>
#include <memory>

#include "jobs/BnfFile.h"
#include "jobs/DataType.h"
#include "tests/support/FuzzCheck.h"

namespace {

BnfResult openBytes(const QByteArray &bytes, TSetData &set, BasePageValues &base)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return OpenBnf(buffer, set, base);
}

BnfResult saveBytes(TSetData &set, const BasePageValues &base, QByteArray &file)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const auto known = [](const QString &name) { return name.endsWith(QLatin1String(".PD4")); };
    const BnfResult result = SaveBnf(buffer, set, base, known);
    file = buffer.data();
    return result;
}

// The input with every CR that does not end a line turned into a space, and whether there was one.
bool blankInnerCarriageReturns(QByteArray &bytes)
{
    bool found = false;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n')) {
            bytes[at] = ' ';
            found = true;
        }
    }
    return found;
}

} // namespace

// Every line of a written file is 500 bytes and CR LF, whatever the set held.
bool wellFormed(const QByteArray &file)
{
    if (file.isEmpty() || file.size() % 502 != 0)
        return false;
    for (qsizetype at = 0; at < file.size(); at += 502) {
        const QByteArrayView line = QByteArrayView(file).sliced(at, 502);
        if (!line.endsWith("\r\n") || line.first(500).contains('\n') || line.first(500).contains('\r'))
            return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto set = std::make_unique<TSetData>();
    InitSetData(*set);
    BasePageValues base;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (openBytes(input, *set, base) != BnfResult::Ok)
        return 0;

    // A set read from a file holds only what a file can carry.
    FUZZ_REQUIRE(CheckBnfWritable(*set) == BnfResult::Ok);
    QByteArray saved;
    const BnfResult result = saveBytes(*set, base, saved);
    if (result == BnfResult::BrokenLine) {
        // Only such a CR makes the save refuse: without it the same file saves.
        QByteArray blanked = input;
        FUZZ_REQUIRE(saved.isEmpty() && blankInnerCarriageReturns(blanked));
        auto blankedSet = std::make_unique<TSetData>();
        InitSetData(*blankedSet);
        BasePageValues blankedBase;
        if (openBytes(blanked, *blankedSet, blankedBase) == BnfResult::Ok)
            FUZZ_REQUIRE(saveBytes(*blankedSet, blankedBase, saved) == BnfResult::Ok && wellFormed(saved));
        return 0;
    }
    FUZZ_REQUIRE(result == BnfResult::Ok && wellFormed(saved));

    // What was written reads back whole. (Its values need not be the same: the reader's rules
    // lose the stored flag and the input mode, and reshape limits that are not numbers.)
    auto again = std::make_unique<TSetData>();
    InitSetData(*again);
    BasePageValues againBase;
    FUZZ_REQUIRE(openBytes(saved, *again, againBase) == BnfResult::Ok);
    FUZZ_REQUIRE(again->GyCount == set->GyCount && again->MstNum == set->MstNum);
    QByteArray savedAgain;
    FUZZ_REQUIRE(saveBytes(*again, againBase, savedAgain) == BnfResult::Ok && wellFormed(savedAgain));
    return 0;
}
