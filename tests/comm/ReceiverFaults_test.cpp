// The receiver against a terminal that goes wrong: refused headers and frames, lost and repeated
// frames, silence in every state, CAN, invalid field definitions, and files that cannot be stored.
// Every time-out runs at its real value on the fake clock.

#include "ReceiverHarness.h"
#include "platform/Cp932.h"

#include <QFileInfo>
#include <functional>
#include <gmock/gmock.h>
#include <sys/stat.h>

using namespace receivertest;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Takes the frame by value, so the caller's frame stays as it was; only the byte at `at` is
// replaced.
QByteArray withByte(QByteArray frame, qsizetype at, int value)
{
    frame[at] = static_cast<char>(value);
    return frame;
}

QByteArray badCrc(const QByteArray &frame)
{
    // Flipping the lowest bit of the final byte keeps the frame's length, block number and
    // complement, so only the check at the end can refuse it.
    return withByte(frame, frame.size() - 1, frame.back() ^ 0x01);
}

QByteArray content(int size)
{
    // Bytes cycle 'a' to 'z', so content(28) ends "zab". A frame that is stored twice, skipped or
    // shifted changes the result, and 'Z' never occurs.
    QByteArray b;
    for (int i = 0; i < size; ++i)
        b += static_cast<char>('a' + i % 26);
    return b;
}

int countOf(const QByteArray &wire, char byte)
{
    // Counts one byte value over everything the receiver wrote, wherever it stands.
    return static_cast<int>(wire.count(byte));
}

// The two CANs that a failed transfer ends with; several tests check that the wire ends with them.
const QByteArray CanCan("\x18\x18", 2);
// 1500 bytes, which framesOf splits into a 1024-byte frame and a shorter second one.
const QByteArray TwoFrameData = content(1500);
// Step by step: 'C' for the FLD header, ACK of the header, 'C' for its frame, ACK of the frame,
// ACK of its EOT, then 'C' for the next header.
const QByteArray FldAccepted = "C\x06"
                               "C\x06\x06"
                               "C"; // the FLD file taken, 'C' for the data header

TEST_F(ReceiverTest, DataWithoutFieldDefinitionIsRefusedUntilTheTenthTime)
{
    putInbox("DATA.TXT", "OLD");
    const QByteArray header = headerFrame("DATA.TXT", 9);
    Term.on(comm::CRC_C, header);
    // The header comes after the 'C' and again after each of nine NAKs, so it arrives ten times in
    // all.
    for (int i = 0; i < 9; ++i)
        Term.on(comm::NAK, header);
    Start.LogFlag = true;

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 14);
    EXPECT_EQ(result.RcvFileName, QString());
    // The first nine refusals are NAKs; the tenth is answered with CAN CAN instead, and the result
    // is code 14.
    EXPECT_EQ(wire(), "C" + QByteArray(9, comm::NAK) + CanCan);
    // The two CANs are 100 ms plus PaceMs apart.
    EXPECT_THAT(gaps(timesOf(comm::CAN)), ElementsAre(100 + PaceMs));
    // The refused header leaves the file in the receive folder untouched.
    EXPECT_EQ(inboxFile("DATA.TXT"), QByteArray("OLD"));
    EXPECT_THAT(platform::cp932::decode(logText()).toStdString(), HasSubstr("リトライエラー"));
}

struct BadHeaderCase {
    const char *what;
    QByteArray frame;
};

// Gives gtest the case label to print instead of a dump of the frame bytes.
void PrintTo(const BadHeaderCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReceiverBadHeader : public ReceiverTest, public testing::WithParamInterface<BadHeaderCase> {};

TEST_P(ReceiverBadHeader, IsRefusedWithNakAndTheNextGoodOneTaken)
{
    putInbox("A.PD4", "OLD");
    // The bad header comes first; the NAK it earns makes the script send a good header for A.PD4.
    Term.on(comm::CRC_C, GetParam().frame);
    Term.on(comm::NAK, headerFrame("A.PD4", 3));
    Term.on(comm::ACK);
    Term.on(comm::CRC_C, dataFrame(1, "NEW", comm::ShortData));
    Term.on(comm::ACK, QByteArray(1, comm::EOT));
    Term.on(comm::ACK);
    Term.batchEnd();

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 0);
    // An empty step list means the receiver gave every scripted answer, in order, and the script
    // ran to its end.
    EXPECT_TRUE(Term.steps.empty());
    // 'C' asks for the header, NAK refuses the bad one, ACK takes the good one.
    EXPECT_EQ(wire().left(3), QByteArray("C\x15\x06"));
    EXPECT_EQ(inboxFile("A.PD4"), QByteArray("NEW"));
    EXPECT_EQ(inboxNames(), QStringList({"A.PD4"}));
    // Nothing was written beside the receive folder either.
    EXPECT_EQ(QDir(QFileInfo(Inbox.path()).path()).entryList({"X.PD4", "*.PD4"}, QDir::Files), QStringList());
    // A refused name never reaches the progress labels either.
    EXPECT_FALSE(Progress.Labels.contains(QStringLiteral("../X.PD4 ﾌﾟﾛｸﾞﾗﾑ受信")));
}

// Refused names: any path separator or "..", any byte below 0x20, 0x7F, a byte that starts no
// CP932 character, and a 13-byte name. Refused sizes: zero, none at all, and 2147483648, one past
// the largest signed 32-bit value. The frame itself is refused for a flipped check byte, for block
// number 1 with its matching complement 254, and for a complement that does not match block 0.
INSTANTIATE_TEST_SUITE_P(
    Headers, ReceiverBadHeader,
    testing::Values(BadHeaderCase{"parent_folder", headerFrame("../X.PD4", 3)},
                    BadHeaderCase{"slash", headerFrame("SUB/X.PD4", 3)},
                    BadHeaderCase{"backslash", headerFrame("..\\X.PD4", 3)},
                    BadHeaderCase{"dot_dot", headerFrame("..", 3)},
                    BadHeaderCase{"line_break", headerFrame("A\nB.PD4", 3)},
                    BadHeaderCase{"control_byte", headerFrame("A\x01.PD4", 3)},
                    BadHeaderCase{"delete_byte", headerFrame("A\x7F.PD4", 3)},
                    BadHeaderCase{"byte_without_character", headerFrame("A\x80.PD4", 3)},
                    BadHeaderCase{"name_of_13_bytes", headerFrame("ABCDEFGHI.PD4", 3)},
                    BadHeaderCase{"size_zero", headerFrame("A.PD4", 0)},
                    BadHeaderCase{"size_past_32_bits", headerFrameOf(QByteArray("A.PD4\0"
                                                                                "2147483648",
                                                                                16))},
                    BadHeaderCase{"no_size", headerFrameOf(QByteArray("A.PD4\0", 6))},
                    BadHeaderCase{"bad_crc", badCrc(headerFrame("A.PD4", 3))},
                    BadHeaderCase{"block_number_1",
                                  withByte(withByte(headerFrame("A.PD4", 3), 1, 1), 2, 254)},
                    BadHeaderCase{"bad_complement", withByte(headerFrame("A.PD4", 3), 2, 0)}),
    [](const testing::TestParamInfo<BadHeaderCase> &info) { return std::string(info.param.what); });

struct BadFrameCase {
    const char *what;
    // Each variant replaces only the first data frame; the header and the frames after it are
    // good.
    QByteArray frame;  // what comes instead of the first data frame
    qint64 nakAfterMs; // when the NAK follows the frame's arrival
};

void PrintTo(const BadFrameCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReceiverBadFrame : public ReceiverTest, public testing::WithParamInterface<BadFrameCase> {};

// A correct first frame of 1024 bytes, from which the bad variants are made.
const QByteArray FrameOne = dataFrame(1, content(1024));

TEST_P(ReceiverBadFrame, IsRefusedWithNakAndTheResentOneStoredOnce)
{
    const QByteArray data = content(1500);
    const QList<QByteArray> frames = Terminal::framesOf(data);
    Term.on(comm::CRC_C, headerFrame("A.PD4", data.size()));
    Term.on(comm::ACK);
    // The bad frame answers the 'C' that asks for the first data frame; after the NAK, the good
    // frame 1 is sent.
    Term.on(comm::CRC_C, GetParam().frame);
    Term.on(comm::NAK, frames[0]);
    Term.on(comm::ACK, frames[1]);
    Term.on(comm::ACK, QByteArray(1, comm::EOT));
    Term.on(comm::ACK);
    Term.batchEnd();

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 0);
    EXPECT_TRUE(Term.steps.empty());
    // The file equals the 1500 bytes exactly, so nothing of the refused frame was kept.
    EXPECT_EQ(inboxFile("A.PD4"), data);
    EXPECT_EQ(countOf(wire(), comm::NAK), 1);
    // The bad frame arrived 5 ms after the 'C' that asked for it.
    const std::vector<qint64> cs = timesOf(comm::CRC_C);
    ASSERT_EQ(timesOf(comm::NAK).size(), 1u);
    // cs[0] asked for the header and cs[1] for the first frame. The NAK is measured from that
    // frame's arrival, 5 ms after cs[1].
    EXPECT_EQ(timesOf(comm::NAK)[0] - (cs[1] + 5), GetParam().nakAfterMs);
}

// The corrupted byte is set to 'Z', which content never holds, so the frame really changes. The
// lost-bytes case sends 700 bytes of the frame, and the NAK waits for the 500 ms frame limit.
INSTANTIATE_TEST_SUITE_P(
    Frames, ReceiverBadFrame,
    testing::Values(BadFrameCase{"bad_crc", badCrc(FrameOne), PaceMs},
                    BadFrameCase{"block_number_2", dataFrame(2, content(1024)), PaceMs},
                    BadFrameCase{"bad_complement", withByte(FrameOne, 2, 0), PaceMs},
                    BadFrameCase{"corrupted_data", withByte(FrameOne, 500, 'Z'), PaceMs},
                    // Bytes lost on the line: the frame is given up 500 ms after its first byte.
                    BadFrameCase{"lost_bytes", FrameOne.left(700), 500 + PaceMs}),
    [](const testing::TestParamInfo<BadFrameCase> &info) { return std::string(info.param.what); });

TEST_F(ReceiverTest, RepeatedFrameIsAcknowledgedAndNotStoredTwice)
{
    // The terminal missed the ACK of each frame once and sends it again.
    const QByteArray data = content(2100);
    const QList<QByteArray> frames = Terminal::framesOf(data);
    Term.on(comm::CRC_C, headerFrame("A.PD4", data.size()));
    Term.on(comm::ACK);
    Term.on(comm::CRC_C, frames[0]);
    // Each frame is sent again after its own ACK, as if the terminal had not seen it. The receiver
    // must ACK the copy without a NAK and store it only once.
    Term.on(comm::ACK, frames[0]);
    Term.on(comm::ACK, frames[1]);
    Term.on(comm::ACK, frames[1]);
    Term.on(comm::ACK, frames[2]);
    Term.on(comm::ACK, QByteArray(1, comm::EOT));
    Term.on(comm::ACK);
    Term.batchEnd();

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 0);
    // 2100 bytes in three frames of 1024, 1024 and 52; a copy stored twice would make the file
    // longer.
    EXPECT_EQ(inboxFile("A.PD4"), data);
    EXPECT_EQ(countOf(wire(), comm::NAK), 0);
}

// The data of a file whose last frame holds the bytes that end a file, EOT and 0xB0.
QByteArray withEndBytes(int size)
{
    QByteArray data = content(size);
    // From offset 1024, inside the second frame, every 7th byte becomes an end byte: EOT at even
    // offsets, for example 1024, and EOT_ALT at odd ones, such as 1031. These bytes must be stored
    // as data and must not end the file.
    for (qsizetype at = 1024; at < data.size(); at += 7)
        data[at] = at % 2 == 0 ? comm::EOT : comm::EOT_ALT;
    return data;
}

struct LostFrameAckCase {
    const char *what;
    bool recordData;
    bool resendOnNak; // the terminal waits for our NAK before it sends the frame again
};

void PrintTo(const LostFrameAckCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReceiverLostLastFrameAck : public ReceiverTest, public testing::WithParamInterface<LostFrameAckCase> {};

TEST_P(ReceiverLostLastFrameAck, TheLastFrameAgainIsAcknowledgedAndStoredOnce)
{
    const LostFrameAckCase &c = GetParam();
    // 200 records of 7 bytes and CR LF, or a program of the same size: two frames either way.
    QByteArray data;
    if (c.recordData) {
        // Each record is four digits, the three bytes 0x04 0xB0 0x04 and CR LF, 9 bytes in all;
        // 200 records make 1800 bytes, two frames.
        for (int i = 0; i < 200; ++i)
            data += QByteArray::number(1000 + i) + "\x04\xB0\x04\r\n";
        // The widths 4, 1 and 2 add up to the 7 bytes before CR LF.
        Term.file("DATA.FLD", fldText("DATA.DAT", data.size(), 200, "4 1 2"));
        putInbox("DATA.DAT", "OLD0000\r\n");
        // WriteMode 1 appends the records to the existing file, as the final check expects.
        Start.WriteMode = 1;
    } else {
        data = withEndBytes(1800);
    }
    const QByteArray name = c.recordData ? "DATA.DAT" : "A.PD4";
    const QList<QByteArray> frames = Terminal::framesOf(data);
    ASSERT_EQ(frames.size(), 2);
    Term.on(comm::CRC_C, headerFrame(name, data.size()));
    Term.on(comm::ACK);
    Term.on(comm::CRC_C, frames[0]);
    Term.on(comm::ACK, frames[1]);
    // Our ACK of the last frame is lost.
    if (c.resendOnNak) {
        // The terminal sends nothing after our ACK of the last frame. It waits for the receiver's
        // time-out NAK and then sends the frame again.
        Term.on(comm::ACK);
        Term.on(comm::NAK, frames[1]);
    } else {
        // Without a NAK, the terminal sends the last frame again after 1000 ms of its own.
        Term.on(comm::ACK, frames[1], 1000);
    }
    Term.on(comm::ACK, QByteArray(1, comm::EOT));
    Term.on(comm::ACK);
    Term.batchEnd();

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 0);
    EXPECT_TRUE(Term.steps.empty());
    // In append mode the records follow the old line once; a second copy of the last frame would
    // show up here.
    EXPECT_EQ(inboxFile(QString::fromLatin1(name)), c.recordData ? "OLD0000\r\n" + data : data);
    // A NAK is sent only in the case where the terminal waits for one.
    EXPECT_EQ(countOf(wire(), comm::NAK), c.resendOnNak ? 1 : 0);
    EXPECT_EQ(countOf(wire(), comm::CAN), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiverLostLastFrameAck,
                         testing::Values(LostFrameAckCase{"binary", false, false},
                                         LostFrameAckCase{"binary_after_our_nak", false, true},
                                         LostFrameAckCase{"record_data_appended", true, false}),
                         [](const testing::TestParamInfo<LostFrameAckCase> &info) {
                             return std::string(info.param.what);
                         });

struct LostEotAckCase {
    const char *what;
    // The script builds the whole batch, which can be more than one file.
    std::function<void(Terminal &)> script; // the batch, with the EOT whose ACK is lost marked
    const char *target;
    QByteArray stored;
};

void PrintTo(const LostEotAckCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReceiverLostEotAck : public ReceiverTest, public testing::WithParamInterface<LostEotAckCase> {};

// One file whose EOT the terminal sends again: it missed our ACK and, deaf to our 'C', repeats the
// EOT after a wait of its own.
void fileWithLostEotAck(Terminal &t, const QByteArray &name, const QByteArray &data, char eot = comm::EOT)
{
    // t.file scripts the whole file, ending with the step that ACKs its EOT.
    t.file(name, data, eot);
    t.steps.pop_back(); // the ACK of the EOT
    // The receiver still ACKs the EOT, but the terminal gives no answer to it.
    t.on(comm::ACK);
    // The next 'C' asks for a header, but 2500 ms later the same EOT comes again. The ACK after it
    // must end that file without storing anything more.
    t.on(comm::CRC_C, QByteArray(1, eot), 2500);
    t.on(comm::ACK);
}

TEST_P(ReceiverLostEotAck, TheEotAgainIsAcknowledgedAndNothingIsStoredTwice)
{
    const LostEotAckCase &c = GetParam();
    putInbox("DATA.DAT", "OLD0000\r\n");
    c.script(Term);
    Term.batchEnd();
    Start.WriteMode = 1;
    Start.LogFlag = true;

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 0);
    // Even when it is the FLD's EOT that comes again, the data file is the one named as received.
    EXPECT_EQ(result.RcvFileName, QString::fromLatin1(c.target));
    EXPECT_TRUE(Term.steps.empty());
    EXPECT_EQ(inboxFile(QString::fromLatin1(c.target)), c.stored);
    EXPECT_EQ(countOf(wire(), comm::CAN), 0);
    // One CR LF means one log line, so the repeated EOT was not logged as another file.
    EXPECT_EQ(logText().count("\r\n"), 1) << logText().toStdString();
}

// Two 9-byte records that fit the widths "4 1 2".
const QByteArray TwoRecords = "ABCD123\r\nEFGH456\r\n";

// Cases: the EOT repeated after binary data, after data ended by EOT_ALT, after appended records,
// and after the field definition that comes before its data file.
INSTANTIATE_TEST_SUITE_P(
    Files, ReceiverLostEotAck,
    testing::Values(
        LostEotAckCase{"binary", [](Terminal &t) { fileWithLostEotAck(t, "A.PD4", TwoFrameData); }, "A.PD4",
                       TwoFrameData},
        LostEotAckCase{"binary_ended_by_b0",
                       [](Terminal &t) { fileWithLostEotAck(t, "A.PD4", TwoFrameData, comm::EOT_ALT); },
                       "A.PD4", TwoFrameData},
        LostEotAckCase{"record_data_appended",
                       [](Terminal &t) {
                           t.file("DATA.FLD", fldText("DATA.DAT", TwoRecords.size(), 2, "4 1 2"));
                           fileWithLostEotAck(t, "DATA.DAT", TwoRecords);
                       },
                       "DATA.DAT", "OLD0000\r\n" + TwoRecords},
        LostEotAckCase{"field_definition",
                       [](Terminal &t) {
                           fileWithLostEotAck(t, "DATA.FLD",
                                              fldText("DATA.DAT", TwoRecords.size(), 2, "4 1 2"));
                           t.file("DATA.DAT", TwoRecords);
                       },
                       "DATA.DAT", "OLD0000\r\n" + TwoRecords}),
    [](const testing::TestParamInfo<LostEotAckCase> &info) { return std::string(info.param.what); });

// A header of 2000 bytes, one frame of 1024, then the EOT.
void shortFile(Terminal &t)
{
    // The header announces 2000 bytes, but only one 1024-byte frame follows before the EOT.
    t.on(comm::CRC_C, headerFrame("A.PD4", 2000));
    t.on(comm::ACK);
    t.on(comm::CRC_C, dataFrame(1, content(1024)));
    t.on(comm::ACK, QByteArray(1, comm::EOT));
}

struct ShortFileCase {
    const char *what;
    std::function<void(Terminal &)> script; // a file that ends before its announced size
};

void PrintTo(const ShortFileCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReceiverShortFile : public ReceiverTest, public testing::WithParamInterface<ShortFileCase> {};

TEST_P(ReceiverShortFile, IsDroppedAndTheTransferFails)
{
    putInbox("A.PD4", "OLD");
    GetParam().script(Term);
    Term.batchEnd();
    Start.LogFlag = true;

    const TransferResult result = run();
    // Code 16; the partial file is dropped, no new name appears and the old A.PD4 keeps its
    // content.
    EXPECT_EQ(result.ErrorNo, 16);
    EXPECT_EQ(result.RcvFileName, QString());
    EXPECT_TRUE(wire().endsWith(CanCan)) << wire().toHex().toStdString();
    EXPECT_EQ(inboxNames(), QStringList({"A.PD4"}));
    EXPECT_EQ(inboxFile("A.PD4"), QByteArray("OLD"));
    EXPECT_THAT(platform::cp932::decode(logText()).toStdString(), HasSubstr("受信  受信データエラー"));
}

// In the first case the file ends with none of its 3 announced bytes; in the second it ends with
// 1024 of 2000.
INSTANTIATE_TEST_SUITE_P(Cases, ReceiverShortFile,
                         testing::Values(ShortFileCase{"eot_before_the_first_frame",
                                                       [](Terminal &t) {
                                                           t.on(comm::CRC_C, headerFrame("A.PD4", 3));
                                                           t.on(comm::ACK);
                                                           // 0xB0 ends no file before its data: it is
                                                           // skipped.
                                                           t.on(comm::CRC_C, bytes({0xB0, comm::EOT}));
                                                       }},
                                         ShortFileCase{"eot_after_part_of_the_data", shortFile}),
                         [](const testing::TestParamInfo<ShortFileCase> &info) {
                             return std::string(info.param.what);
                         });

TEST_F(ReceiverTest, SilenceBeforeTheNextHeaderEndsOneBatch)
{
    // A single file and no end of batch, so the terminal falls silent when the next header is due.
    Term.file("A.PD4", "AAA");
    Start.LogFlag = true;

    const TransferResult result = run();
    // The tenth time-out ends the batch with CAN CAN and code 13, even though the file before it
    // was taken.
    EXPECT_EQ(result.ErrorNo, 13);
    EXPECT_EQ(result.RcvFileName, QString());
    EXPECT_TRUE(wire().endsWith(CanCan));
    // The invitation after the file, then one for each of nine time-outs: the first after 1 s,
    // the others after 3 s as in every other state.
    const std::vector<qint64> cs = timesOf(comm::CRC_C);
    // Two 'C's within the file, the invitation after it, then nine more, one for each time-out
    // before the tenth.
    ASSERT_EQ(cs.size(), 3u + 9u);
    // The gaps are taken from the invitation onward.
    const std::vector<qint64> between = gaps(std::vector<qint64>(cs.begin() + 2, cs.end()));
    EXPECT_EQ(between.front(), 1000 + PaceMs);
    EXPECT_THAT(std::vector<qint64>(between.begin() + 1, between.end()), Each(3000 + PaceMs));
    EXPECT_THAT(platform::cp932::decode(logText()).toStdString(), HasSubstr("受信  タイムアウト"));
}

TEST_F(ReceiverTest, SilenceBeforeTheNextBatchIsInvitedWithoutLimit)
{
    Term.file("A.PD4", "AAA");
    // Sixty 'C's go unanswered; in continuous receive (RcvMode 1) none of them counts towards a
    // time-out limit.
    for (int i = 0; i < 60; ++i)
        Term.on(comm::CRC_C);
    Start.RcvMode = 1;

    const TransferResult result = run(true);
    // The run ends with code 1, the cancel text, and no CAN is written.
    EXPECT_EQ(result.ErrorNo, 1);
    EXPECT_EQ(countOf(wire(), comm::CAN), 0);
    const std::vector<qint64> cs = timesOf(comm::CRC_C);
    ASSERT_GT(cs.size(), 60u);
    // From the fourth 'C' on, after the file's own three, the receiver asks again every 1000 ms
    // plus PaceMs.
    const std::vector<qint64> between = gaps(std::vector<qint64>(cs.begin() + 3, cs.end()));
    EXPECT_THAT(between, Each(1000 + PaceMs));
}

TEST_F(ReceiverTest, TenthBadFrameEndsTheTransferAndKeepsTheOldFile)
{
    putInbox("A.PD4", "OLD PROGRAM");
    const QByteArray bad = badCrc(FrameOne);
    Term.on(comm::CRC_C, headerFrame("A.PD4", 1500));
    Term.on(comm::ACK);
    Term.on(comm::CRC_C, bad);
    // The bad frame is resent after each of nine NAKs, so the same frame is refused ten times in
    // all.
    for (int i = 0; i < 9; ++i)
        Term.on(comm::NAK, bad);

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 14);
    // ACK of the header, 'C' for the first frame, nine NAKs; the tenth refusal becomes CAN CAN
    // with code 14.
    EXPECT_EQ(wire(), "C\x06"
                      "C" +
                          QByteArray(9, comm::NAK) + CanCan);
    EXPECT_EQ(inboxFile("A.PD4"), QByteArray("OLD PROGRAM"));
    // No temporary or partial file is left in the receive folder.
    EXPECT_EQ(inboxNames(), QStringList({"A.PD4"}));
}

struct SilenceCase {
    const char *what;
    std::function<void(Terminal &)> script; // what the terminal sends before it falls silent
    char retry;                             // the receiver's answer to each time-out
    int retries;                            // answers before the tenth time-out ends it
    qint64 retryGap;                        // time between two answers
};

void PrintTo(const SilenceCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReceiverSilence : public ReceiverTest, public testing::WithParamInterface<SilenceCase> {};

TEST_P(ReceiverSilence, EndsWithTimeOutAfterTheTenthWait)
{
    const SilenceCase &c = GetParam();
    putInbox("A.PD4", "OLD");
    c.script(Term);
    Start.LogFlag = true;

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 13);
    EXPECT_EQ(result.RcvFileName, QString());
    EXPECT_TRUE(wire().endsWith(CanCan));
    const std::vector<qint64> retries = timesOf(c.retry);
    EXPECT_EQ(countOf(wire(), c.retry), c.retries);
    // The check below needs at least five gaps, that is six answers.
    ASSERT_GE(retries.size(), 3u);
    // From the second answer on, every one follows the one before after the full wait.
    const std::vector<qint64> between = gaps(retries);
    // Only the last five gaps are compared, because the first answer can come at a different point
    // in the wait.
    EXPECT_THAT(std::vector<qint64>(between.end() - 5, between.end()), Each(c.retryGap));
    EXPECT_EQ(inboxFile("A.PD4"), QByteArray("OLD"));
    EXPECT_THAT(platform::cp932::decode(logText()).toStdString(), HasSubstr("タイムアウト"));
}

// Silence is tested inside the header (60 bytes), after a refused header, before the first frame,
// inside a frame (1000 bytes), before the next frame and before the EOT. Before the first frame
// the answer is the ACK: one for the header and nine repeats. Its gap adds 100 ms and a second
// PaceMs for the 'C' that comes with each ACK.
INSTANTIATE_TEST_SUITE_P(
    States, ReceiverSilence,
    testing::Values(SilenceCase{"inside_the_header",
                                [](Terminal &t) { t.on(comm::CRC_C, headerFrame("A.PD4", 1500).left(60)); },
                                comm::NAK, 9, 3000 + PaceMs},
                    SilenceCase{"after_a_refused_header",
                                [](Terminal &t) { t.on(comm::CRC_C, badCrc(headerFrame("A.PD4", 1500))); },
                                comm::NAK, 9, 3000 + PaceMs},
                    // Waiting for the first frame, the receiver repeats its ACK and 'C'.
                    SilenceCase{"before_the_first_frame",
                                [](Terminal &t) {
                                    t.on(comm::CRC_C, headerFrame("A.PD4", 1500));
                                    t.on(comm::ACK);
                                },
                                comm::ACK, 1 + 9, 3000 + PaceMs + 100 + PaceMs},
                    SilenceCase{"inside_a_frame",
                                [](Terminal &t) {
                                    t.on(comm::CRC_C, headerFrame("A.PD4", 1500));
                                    t.on(comm::ACK);
                                    t.on(comm::CRC_C, Terminal::framesOf(TwoFrameData)[0].left(1000));
                                },
                                comm::NAK, 9, 3000 + PaceMs},
                    SilenceCase{"before_the_next_frame",
                                [](Terminal &t) {
                                    t.on(comm::CRC_C, headerFrame("A.PD4", 1500));
                                    t.on(comm::ACK);
                                    t.on(comm::CRC_C, Terminal::framesOf(TwoFrameData)[0]);
                                },
                                comm::NAK, 9, 3000 + PaceMs},
                    SilenceCase{"before_the_eot",
                                [](Terminal &t) {
                                    const QList<QByteArray> frames = Terminal::framesOf(TwoFrameData);
                                    t.on(comm::CRC_C, headerFrame("A.PD4", 1500));
                                    t.on(comm::ACK);
                                    t.on(comm::CRC_C, frames[0]);
                                    t.on(comm::ACK, frames[1]);
                                },
                                comm::NAK, 9, 3000 + PaceMs}),
    [](const testing::TestParamInfo<SilenceCase> &info) { return std::string(info.param.what); });

TEST_F(ReceiverTest, SilenceBeforeAHeaderIsInvitedWithoutLimit)
{
    for (int i = 0; i < 200; ++i)
        Term.on(comm::CRC_C);
    // 200 unanswered 'C' steps are scripted; the run records 201 'C's.
    const TransferResult result = run(true);
    // The operator's stop while nothing came is a cancel, without CAN on the line.
    EXPECT_EQ(result.ErrorNo, 1);
    EXPECT_EQ(wire(), QByteArray(201, comm::CRC_C));
    // Before any header, each ask follows the last after 1000 ms plus PaceMs, with no limit.
    EXPECT_THAT(gaps(timesOf(comm::CRC_C)), Each(1000 + PaceMs));
}

TEST_F(ReceiverTest, FrameTimeCountsFromTheFrameStart)
{
    // The first data frame starts 2800 ms after the receiver asked for it. It may take 500 ms from
    // its first byte: a frame whole after 450 ms is taken, one still short after 500 ms is not.
    const QList<QByteArray> frames = Terminal::framesOf(TwoFrameData);
    Term.on(comm::CRC_C, headerFrame("A.PD4", TwoFrameData.size()));
    Term.on(comm::ACK);
    // The first 100 bytes come 2800 ms after the ask, within the 3000 ms wait. The rest arrives
    // 450 ms after the frame's first byte, inside the 500 ms frame limit.
    Term.steps.push_back(Step{comm::CRC_C, frames[0].left(100), 2800, frames[0].mid(100), 2800 + 450});
    // The second frame's rest comes 520 ms after its first byte, past the limit, so this frame is
    // refused.
    Term.steps.push_back(Step{comm::ACK, frames[1].left(100), 2800, frames[1].mid(100), 2800 + 520});
    Term.on(comm::NAK, frames[1]);
    Term.on(comm::ACK, QByteArray(1, comm::EOT));
    Term.on(comm::ACK);
    Term.batchEnd();

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 0);
    EXPECT_EQ(inboxFile("A.PD4"), TwoFrameData);
    const std::vector<qint64> acks = timesOf(comm::ACK);
    const std::vector<qint64> naks = timesOf(comm::NAK);
    ASSERT_EQ(naks.size(), 1u);
    // acks[1] is the ACK of the first frame. The NAK comes 2800 ms until the frame starts, then
    // 500 ms of frame limit, plus PaceMs.
    EXPECT_EQ(naks[0] - acks[1], 2800 + 500 + PaceMs);
}

struct CanCase {
    const char *what;
    std::function<void(Terminal &)> script;
};

void PrintTo(const CanCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReceiverCan : public ReceiverTest, public testing::WithParamInterface<CanCase> {};

TEST_P(ReceiverCan, FromTheTerminalIsAnInterruption)
{
    putInbox("A.PD4", "OLD");
    GetParam().script(Term);
    Start.LogFlag = true;

    const TransferResult result = run();
    // Code 2, the interruption text; the old file stays and nothing new is stored.
    EXPECT_EQ(result.ErrorNo, 2);
    EXPECT_EQ(result.RcvFileName, QString());
    // The receiver does not answer a CAN with CAN.
    EXPECT_EQ(countOf(wire(), comm::CAN), 0);
    EXPECT_EQ(inboxFile("A.PD4"), QByteArray("OLD"));
    EXPECT_EQ(inboxNames(), QStringList({"A.PD4"}));
    EXPECT_THAT(platform::cp932::decode(logText()).toStdString(), HasSubstr("受信  中断"));
}

// After a refused header the terminal sends a single CAN; in the other states it sends two.
INSTANTIATE_TEST_SUITE_P(
    States, ReceiverCan,
    testing::Values(CanCase{"waiting_for_a_header",
                            [](Terminal &t) { t.on(comm::CRC_C, QByteArray(2, comm::CAN)); }},
                    CanCase{"after_a_refused_header",
                            [](Terminal &t) {
                                t.on(comm::CRC_C, badCrc(headerFrame("A.PD4", 3)));
                                t.on(comm::NAK, QByteArray(1, comm::CAN));
                            }},
                    CanCase{"before_the_first_frame",
                            [](Terminal &t) {
                                t.on(comm::CRC_C, headerFrame("A.PD4", 1500));
                                t.on(comm::ACK);
                                t.on(comm::CRC_C, QByteArray(2, comm::CAN));
                            }},
                    CanCase{"between_frames",
                            [](Terminal &t) {
                                t.on(comm::CRC_C, headerFrame("A.PD4", 1500));
                                t.on(comm::ACK);
                                t.on(comm::CRC_C, Terminal::framesOf(TwoFrameData)[0]);
                                t.on(comm::ACK, QByteArray(2, comm::CAN));
                            }}),
    [](const testing::TestParamInfo<CanCase> &info) { return std::string(info.param.what); });

struct FailedFileCase {
    const char *what;
    std::function<void(Terminal &)> script; // a file that fails
};

void PrintTo(const FailedFileCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReceiverContinuous : public ReceiverTest, public testing::WithParamInterface<FailedFileCase> {};

TEST_P(ReceiverContinuous, GoesOnAfterAFailedFile)
{
    GetParam().script(Term);
    // The failed file is followed by a good B.PD4 in the same script.
    Term.file("B.PD4", "BBB");
    Term.batchEnd();
    Start.RcvMode = 1;

    // Continuous receive goes on: all steps are used, and only B.PD4 ends up stored, so the failed
    // A.PD4 left nothing behind.
    run(true);
    EXPECT_TRUE(Term.steps.empty());
    EXPECT_EQ(inboxNames(), QStringList({"B.PD4"}));
}

INSTANTIATE_TEST_SUITE_P(Failures, ReceiverContinuous,
                         testing::Values(FailedFileCase{"interruption",
                                                        [](Terminal &t) {
                                                            t.on(comm::CRC_C, headerFrame("A.PD4", 1500));
                                                            t.on(comm::ACK);
                                                            t.on(comm::CRC_C, QByteArray(1, comm::CAN));
                                                        }},
                                         FailedFileCase{"short_file", shortFile}),
                         [](const testing::TestParamInfo<FailedFileCase> &info) {
                             return std::string(info.param.what);
                         });

struct InvalidFldCase {
    const char *what;
    QByteArray text;
    // With 0 no data header is scripted, and the receiver's answer to the FLD file alone is
    // checked.
    qint64 dataSize = 0; // a data header follows with this size, which the text contradicts
};

void PrintTo(const InvalidFldCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReceiverInvalidFld : public ReceiverTest, public testing::WithParamInterface<InvalidFldCase> {};

QByteArray manyWidths(int count)
{
    QByteArray list;
    // Builds "1", "1 1", "1 1 1" and so on, giving `count` widths of one byte each.
    for (int i = 0; i < count; ++i)
        list += i == 0 ? "1" : " 1";
    return list;
}

TEST_P(ReceiverInvalidFld, EndsOneBatchWithFieldError)
{
    putInbox("DATA.DAT", "OLD");
    Term.file("DATA.FLD", GetParam().text);
    if (GetParam().dataSize > 0)
        Term.on(comm::CRC_C, headerFrame("DATA.DAT", GetParam().dataSize));
    Start.LogFlag = true;

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 15);
    // The refused definition leaves no field list in the result.
    EXPECT_EQ(result.FieldList, QString());
    EXPECT_TRUE(wire().endsWith(CanCan));
    if (GetParam().dataSize > 0) {
        // The data header is answered with CAN CAN straight after the accepted FLD bytes.
        EXPECT_EQ(wire(), FldAccepted + CanCan); // the data header is not acknowledged
    }
    EXPECT_EQ(inboxNames(), QStringList({"DATA.DAT"}));
    EXPECT_EQ(inboxFile("DATA.DAT"), QByteArray("OLD"));
    EXPECT_THAT(platform::cp932::decode(logText()).toStdString(), HasSubstr("受信ﾌｨｰﾙﾄﾞﾃﾞｰﾀｴﾗｰ"));
}

// Refused texts include a record count that does not divide the size, an empty file name, 2^32
// records, and 257 widths (257 bytes plus CR LF makes 259 per record). Two valid texts are refused
// only because the data header's 900 bytes differ from their 1800 and 450.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReceiverInvalidFld,
    testing::Values(
        InvalidFldCase{"record_longer_than_on_the_wire", fldText("DATA.DAT", 1000, 100, "4 1 2")},
        InvalidFldCase{"size_not_a_multiple", fldText("DATA.DAT", 100, 11, "4 1 2")},
        InvalidFldCase{"no_file", fldText("", 900, 100, "4 1 2")},
        InvalidFldCase{"size_past_32_bits", fldText("DATA.DAT", 4294967296LL * 9, 4294967296LL, "4 1 2")},
        InvalidFldCase{"more_than_256_widths", fldText("DATA.DAT", 259 * 3, 3, manyWidths(257))},
        // Valid texts, but the data file's header announces another size.
        InvalidFldCase{"more_records_than_the_file", fldText("DATA.DAT", 1800, 200, "4 1 2"), 900},
        InvalidFldCase{"fewer_records_than_the_file", fldText("DATA.DAT", 450, 50, "4 1 2"), 900}),
    [](const testing::TestParamInfo<InvalidFldCase> &info) { return std::string(info.param.what); });

TEST_F(ReceiverTest, FieldDefinitionOf256WidthsIsTaken)
{
    // 256 widths of one byte each plus CR LF make one 258-byte record; 256 widths are accepted.
    const QByteArray record = QByteArray(256, 'R') + "\r\n";
    Term.file("DATA.FLD", fldText("DATA.DAT", record.size(), 1, manyWidths(256)));
    Term.file("DATA.DAT", record);
    Term.batchEnd();

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 0);
    EXPECT_EQ(inboxFile("DATA.DAT"), record);
}

TEST_F(ReceiverTest, DataAfterAnInvalidFieldDefinitionIsRefused)
{
    // In continuous receive the receiver asks for the next header; a terminal that goes on with the
    // data file anyway is refused, since its layout was not accepted.
    Term.file("DATA.FLD", fldText("DATA.DAT", 1000, 100, "4 1 2"));
    Term.steps.pop_back(); // no ACK follows the EOT
    // The invalid definition's EOT is answered with CAN alone.
    Term.on(comm::CAN);
    Term.on(comm::CRC_C, headerFrame("DATA.DAT", 1000));
    // The data header is refused with NAK; the terminal then sends a null header, and the receiver
    // ACKs it.
    Term.on(comm::NAK, nullHeader());
    Term.on(comm::ACK);
    Start.RcvMode = 1;

    run(true);
    EXPECT_TRUE(Term.steps.empty());
    // Nothing was stored, not even the refused data file.
    EXPECT_EQ(inboxNames(), QStringList());
}

TEST_F(ReceiverTest, DataInALaterBatchNeedsItsOwnFieldDefinition)
{
    // Continuous receive in append mode: the second batch brings the data file alone.
    putInbox("DATA.DAT", "OLD0000\r\n");
    Term.file("DATA.FLD", fldText("DATA.DAT", 9, 1, "4 1 2"));
    Term.file("DATA.DAT", "ONE1111\r\n");
    Term.batchEnd();
    const QByteArray four = "TWO2222\r\nTRE3333\r\nFOR4444\r\nFIV5555\r\n";
    Term.on(comm::CRC_C, headerFrame("DATA.DAT", four.size()));
    // The second batch's data header gets one NAK, because the first batch's definition is not
    // carried over. The terminal then cancels.
    Term.on(comm::NAK, QByteArray(1, comm::CAN)); // the terminal gives up
    Start.RcvMode = 1;
    Start.WriteMode = 1;

    run(true);
    EXPECT_TRUE(Term.steps.empty());
    // Only the first batch's record was appended to the old line.
    EXPECT_EQ(inboxFile("DATA.DAT"), QByteArray("OLD0000\r\nONE1111\r\n"));
    EXPECT_EQ(countOf(wire(), comm::NAK), 1);
}

TEST_F(ReceiverTest, NothingBeyondTheHeadersSizeIsStored)
{
    // A data file named like a picture takes its field definition's count without the size check;
    // the header's size still bounds what is stored.
    QByteArray data;
    QByteArray stored;
    for (int i = 0; i < 100; ++i) {
        const QByteArray record = QByteArray::number(1000000 + i) + "\r\n";
        data += record;
        // Each wire record is 9 bytes, CR LF included, and the single width 9 takes it whole. The
        // stored line gets another CR LF after it.
        stored += record + "\r\n";
    }
    // The definition names 200 records but the data holds 100 in 900 bytes; only those 900 bytes
    // are stored.
    Term.file("A.FLD", fldText("A.BMP.DAT", data.size(), 200, "9"));
    Term.file("A.BMP.DAT", data);
    Term.batchEnd();

    const TransferResult result = run();
    EXPECT_EQ(result.ErrorNo, 0);
    EXPECT_EQ(inboxFile("A.BMP.DAT"), stored);
}

struct StoreFailureCase {
    const char *what;
    bool recordData;
    std::function<void(TransferStart &)> setUp;
    QByteArray wire; // what the receiver wrote
};

void PrintTo(const StoreFailureCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReceiverStoreFailure : public ReceiverTest, public testing::WithParamInterface<StoreFailureCase> {};

TEST_P(ReceiverStoreFailure, EndsTheTransferWithFileError)
{
    const StoreFailureCase &c = GetParam();
    putInbox("A.PD4", "OLD");
    putInbox("A.DAT", "OLD");
    const QByteArray records = "ABCD123\r\n";
    if (c.recordData) {
        Term.file("A.FLD", fldText("A.DAT", records.size(), 1, "4 1 2"));
        Term.file("A.DAT", records);
    } else {
        Term.file("A.PD4", content(100));
    }
    Term.batchEnd();
    // A second batch is scripted, but it must never be received, because the file error ends
    // continuous receive.
    Term.file("B.PD4", "BBB");
    Term.batchEnd();
    // Even continuous receive ends on a file error.
    Start.RcvMode = 1;
    Start.LogFlag = true;
    c.setUp(Start);

    const TransferResult result = run(true);
    EXPECT_EQ(result.ErrorNo, 12);
    EXPECT_EQ(result.RcvFileName, QString());
    EXPECT_EQ(wire(), c.wire);
    EXPECT_EQ(inboxFile("A.PD4"), QByteArray("OLD"));
    EXPECT_EQ(inboxFile("A.DAT"), QByteArray("OLD"));
    // Both old files keep their content and no other name appears, B.PD4 included.
    EXPECT_EQ(inboxNames(), QStringList({"A.DAT", "A.PD4"}));
    EXPECT_THAT(platform::cp932::decode(logText()).toStdString(), HasSubstr("受信  ファイルアクセスエラー"));
}

// the FLD file taken, 'C' for the data header

INSTANTIATE_TEST_SUITE_P(
    Failures, ReceiverStoreFailure,
    testing::Values(StoreFailureCase{"binary_temp_file_not_created", false,
                                     [](TransferStart &s) { s.Tmp2File = s.Tmp2File + ".missing/tmp"; },
                                     "C" + CanCan},
                    StoreFailureCase{"record_temp_file_not_created", true,
                                     [](TransferStart &s) { s.Tmp1File = s.Tmp1File + ".missing/tmp"; },
                                     FldAccepted + CanCan},
                    // The temporary file is written in large pieces: a failing write shows when
                    // the file is closed at its EOT at the latest, which then gets CAN CAN.
                    StoreFailureCase{"binary_temp_file_write_fails", false,
                                     [](TransferStart &s) { s.Tmp2File = "/dev/full"; },
                                     "C\x06"
                                     "C\x06" +
                                         CanCan},
                    StoreFailureCase{"record_temp_file_write_fails", true,
                                     [](TransferStart &s) { s.Tmp1File = "/dev/full"; },
                                     FldAccepted +
                                         "\x06"
                                         "C\x06" +
                                         CanCan},

                    StoreFailureCase{"binary_target_not_writable", false,
                                     [](TransferStart &s) { s.RxFolder = s.RxFolder + "gone/"; },
                                     "C\x06"
                                     "C\x06" +
                                         CanCan},
                    StoreFailureCase{"record_target_not_writable", true,
                                     [](TransferStart &s) { s.RxFolder = s.RxFolder + "gone/"; },
                                     FldAccepted +
                                         "\x06"
                                         "C\x06" +
                                         CanCan}),
    [](const testing::TestParamInfo<StoreFailureCase> &info) { return std::string(info.param.what); });

// The log's folder may be shared with other users too: a link or a pipe put at the log's name is
// neither written through nor waited on, and the receive does not start.
TEST_F(ReceiverTest, ALogNameThatIsNoPlainFileIsRefused)
{
    // Records the message boxes shown during each run.
    commtest::RecordingUi ui;
    // A file with known content that a link may point at; it must keep "KEEP" through every case.
    const QString kept = Work.filePath("profile");
    const QString missing = Work.filePath("authorized_keys");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("KEEP"), 4);
    }
    const struct {
        const char *what;
        std::function<bool(const QString &)> plant;
    } cases[] = {
        {"link to a file", [&](const QString &log) { return QFile::link(kept, log); }},
        {"link to no file", [&](const QString &log) { return QFile::link(missing, log); }},
        {"pipe", [](const QString &log) { return ::mkfifo(QFile::encodeName(log).constData(), 0666) == 0; }},
    };
    // Each case plants at its own log name, shared0.log and up, so one case's link or pipe is not
    // met by another.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Start.LogFile = Work.filePath(QStringLiteral("shared%1.log").arg(n++));
        Start.LogFlag = true;
        ASSERT_TRUE(c.plant(Start.LogFile));
        // Only the current case's box is counted.
        ui.Boxes.clear();

        // The receive does not start: code 12 and one box naming the log file.
        EXPECT_EQ(run().ErrorNo, 12);
        ASSERT_EQ(ui.Boxes.size(), 1u);
        EXPECT_EQ(ui.Boxes[0].text,
                  Start.LogFile + QStringLiteral("\r\nの通信履歴保存ファイル作成／アクセスできません。"));
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Writing through the link would have changed this file's content.
        EXPECT_EQ(f.readAll(), QByteArray("KEEP"));
        // A link to a missing name must not create that file.
        EXPECT_FALSE(QFile::exists(missing));
    }
    // No case received a file.
    EXPECT_EQ(inboxNames(), QStringList());
}

TEST_F(ReceiverTest, TempFileWriteFailureStopsALargeFileWhileItArrives)
{
    // 200 blocks of 1024 bytes, far more than the write size, so the full disk shows before the
    // EOT.
    constexpr int Blocks = 200;
    putInbox("A.PD4", "OLD");
    Term.file("A.PD4", content(Blocks * 1024));
    Term.batchEnd();
    Start.Tmp2File = "/dev/full";

    const TransferResult result = run(true);
    EXPECT_EQ(result.ErrorNo, 12);
    const QByteArray sent = wire();
    EXPECT_TRUE(sent.endsWith(CanCan)) << sent.toHex().toStdString();
    // Header ACK, then fewer block ACKs than blocks: the failure did not wait for the EOT.
    EXPECT_LT(sent.count('\x06'), 1 + Blocks);
    EXPECT_EQ(inboxFile("A.PD4"), QByteArray("OLD"));
}

} // namespace
