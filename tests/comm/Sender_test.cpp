/*
 * Tests the send side of TYmThread against a FakeSerialPort that runs on a FakeClock, with a
 * SenderTerminal playing the terminal: it invites, acknowledges, refuses, keeps silent or cancels
 * according to a rule. The SenderTest fixture builds a TransferStart for a file in the test's case
 * folder and runs the thread with Execute in the test's own thread. It then checks the result
 * code, the port's timed writes, what the terminal received, the progress labels, the message
 * boxes and the transfer log. All timings are read from the fake clock, so waits of 60000 ms or
 * 3000 ms are checked exactly and without real waiting. While a run is in progress, current points
 * at the thread, so a terminal rule can ask it to stop or end in the middle of a transfer.
 */
#include "FakeClock.h"
#include "FakeProgress.h"
#include "FakeSerialPort.h"
#include "SenderTerminal.h"
#include "YmThreadTestPeer.h"
#include "comm/SendPair.h"
#include "comm/YmFld.h"
#include "comm/YmFrames.h"
#include "comm/YmThread.h"
#include "platform/Cp932.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace commtest;
using Answer = SenderTerminal::Answer;

namespace {

// A single CAN byte. writeTimes matches whole writes, so this finds the writes that consist of one
// CAN.
const QByteArray Can(1, comm::CAN);

// Members are constructed in the order they are declared: port takes clock, and terminal takes
// port. Moving these declarations would hand out references to objects that are not yet
// constructed.
class SenderTest : public testing::Test {
protected:
    // EXPECT is used rather than ASSERT, so the path is still returned. This lets the helper sit
    // inside the case tables' initializers.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = QDir(testsupport::caseFolder()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(content), content.size());
        return path;
    }
    // Every run logs to the same file name, so log and logCodes read what that run wrote. fields
    // is the width list as the library passes it, for example "4,1,2".
    TransferStart sendStart(const QString &path, const QString &bhtName, const QByteArray &fields = {})
    {
        TransferStart s;
        s.TxFlag = true;
        s.TxFName = path;
        s.BhtFName = bhtName;
        s.FieldsDat = fields;
        s.LogFlag = true;
        s.LogFile = QDir(testsupport::caseFolder()).filePath(QStringLiteral("CRLCOM1_2026_12.log"));
        return s;
    }
    // current is set only while Execute runs. A rule that calls StopCom or EndCom through it can
    // therefore act only during a transfer.
    TransferResult run(const TransferStart &start)
    {
        TYmThread thread(port, clock, progress, start);
        current = &thread;
        thread.Execute();
        current = nullptr;
        return thread.result();
    }
    QByteArray log()
    {
        QFile f(QDir(testsupport::caseFolder()).filePath(QStringLiteral("CRLCOM1_2026_12.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // On a log line, the result text starts at byte 47. That is the 15-byte time stamp, the name
    // padded to 14 bytes, 12 bytes of size such as 1234ﾊﾞｲﾄ plus four spaces, and 6 bytes for 送信
    // plus two spaces. Shorter pieces, such as the empty piece after the last newline, are
    // skipped.
    QStringList logCodes()
    {
        QStringList codes;
        for (const QByteArray &line : log().split('\n')) {
            if (line.size() > 47)
                codes << platform::cp932::decode(line.mid(47)).trimmed();
        }
        return codes;
    }
    // Times of the writes of exactly these bytes.
    std::vector<qint64> writeTimes(const QByteArray &bytes)
    {
        std::vector<qint64> at;
        for (const auto &w : port.writes()) {
            if (w.bytes == bytes)
                at.push_back(w.at);
        }
        return at;
    }

    FakeClock clock;
    FakeSerialPort port{clock};
    FakeProgress progress;
    RecordingUi ui;
    SenderTerminal terminal{port};
    TYmThread *current = nullptr;
};

// Blocks are 1024 bytes: 1 and 1024 bytes fill one block and 1025 need two. 300000 bytes need 293
// blocks, because 292 blocks hold 299008 and 992 bytes are left over. The unused end of the last
// block is filled with zero bytes.
TEST_F(SenderTest, BinaryFilesOfBlockEdgeSizes)
{
    struct Case {
        qint64 size;
        int frames;
    };
    // 300000 bytes take 293 blocks: block numbers run past 255.
    for (const Case c : {Case{1, 1}, Case{1024, 1}, Case{1025, 2}, Case{300000, 293}}) {
        SCOPED_TRACE(c.size);
        QByteArray content(c.size, '\0');
        for (qint64 i = 0; i < c.size; ++i)
            content[i] = static_cast<char>((i * 7 + 3) % 251);
        SenderTerminal t(port);
        t.invite();
        const TransferResult result = run(sendStart(writeFile("prg.bin", content), "PRG.PD4", "4,1,2"));
        EXPECT_EQ(result.ErrorNo, 0);
        EXPECT_EQ(result.RcvFileName, QString());
        ASSERT_EQ(t.files().size(), 1u);
        EXPECT_EQ(t.files()[0].name, QByteArray("PRG.PD4"));
        EXPECT_EQ(t.files()[0].size, c.size);
        const QByteArray &got = t.files()[0].data;
        ASSERT_EQ(got.size(), c.frames * 1024);
        EXPECT_EQ(got.left(c.size), content);
        EXPECT_EQ(got.mid(c.size), QByteArray(got.size() - c.size, '\0'));
        EXPECT_TRUE(t.batchEnded());
        EXPECT_EQ(t.eots(), 1);
        EXPECT_EQ(t.cans(), 0);
        // Header, data frames, null header; all STX data frames numbered from 1 modulo 256.
        ASSERT_EQ(t.frames().size(), static_cast<size_t>(c.frames + 2));
        for (int i = 1; i <= c.frames; ++i) {
            EXPECT_EQ(t.frames()[i].lead, comm::STX);
            // Block numbers are compared as quint8: block 256 has to carry 0, and block 257 has to
            // carry 1.
            EXPECT_EQ(t.frames()[i].block, static_cast<quint8>(i));
            EXPECT_TRUE(t.frames()[i].crcGood);
        }
        // The port is reset and a new terminal is made for each case, so the writes and frames of
        // one case are not counted in the next.
        port.reset();
    }
}

TEST_F(SenderTest, BinarySendShowsItsStepsAndLogsTheSize)
{
    terminal.invite();
    EXPECT_EQ(run(sendStart(writeFile("a.pd4", QByteArray(1234, 'x')), "PRG.PD4")).ErrorNo, 0);
    EXPECT_EQ(progress.Labels, (QStringList{"送信", "PRG.PD4 ﾌﾟﾛｸﾞﾗﾑ送信", "PRG.PD4 送信開始",
                                            "PRG.PD4 送信中", "PRG.PD4 送信終了"}));
    EXPECT_EQ(progress.StopCaption, QStringLiteral("中断"));
    // 1234 bytes take two 1024-byte blocks, so the gauge runs to 2 and ends there.
    EXPECT_EQ(progress.GaugeMaximum, 2);
    EXPECT_EQ(progress.GaugePosition, 2);
    EXPECT_EQ(progress.Hides, 1);
    EXPECT_EQ(progress.Finishes, 1);
    const QByteArray line = log();
    EXPECT_EQ(line.mid(15), "PRG.PD4       " + platform::cp932::encode(u"1234ﾊﾞｲﾄ    送信  正常終了") +
                                QByteArray(22, ' ') + "\r\n");
    EXPECT_EQ(line.left(15), QByteArray("12/10 09:05:07 "));
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(SenderTest, BinaryClassesGoWithoutFieldDefinition)
{
    // No field list is given, as the library sends these files.
    const struct {
        const char *name;
        const char *label;
    } cases[] = {
        {"A.ZIP", "A.ZIP ZIPﾌｧｲﾙ送信"}, {"A.EX3", "A.EX3 ﾌﾟﾛｸﾞﾗﾑ送信"}, {"A.FN4", "A.FN4 ﾌﾟﾛｸﾞﾗﾑ送信"},
        {"A.PD3", "A.PD3 ﾌﾟﾛｸﾞﾗﾑ送信"}, {"A.LCS", "A.LCS LCSﾌｧｲﾙ送信"}, {"A.WAV", "A.WAV WAVﾌｧｲﾙ送信"},
    };
    const QByteArray content(1500, '\x5A');
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SenderTerminal t(port);
        t.invite();
        EXPECT_EQ(run(sendStart(writeFile("archive.bin", content), QString::fromLatin1(c.name))).ErrorNo, 0);
        ASSERT_EQ(t.files().size(), 1u);
        EXPECT_EQ(t.files()[0].name, QByteArray(c.name));
        EXPECT_EQ(t.files()[0].size, content.size());
        EXPECT_EQ(t.files()[0].data.left(content.size()), content);
        EXPECT_TRUE(t.batchEnded());
        EXPECT_TRUE(progress.Labels.contains(QString::fromUtf8(c.label)))
            << progress.Labels.join('|').toStdString();
        port.reset();
    }
}

// Three records of 9 bytes each, widths 4+1+2 plus CRLF, make 27 bytes. The field list's commas
// become spaces, and the last argument is its count of three fields. The whole text fits in one
// 128-byte SOH frame, padded with zeros.
TEST_F(SenderTest, RecordDataGoesAfterItsFldText)
{
    const QByteArray records = "ABCDEFG\r\nHIJKLMN\r\nOPQRSTU\r\n";
    terminal.invite();
    const TransferResult result = run(sendStart(writeFile("master.dat", records), "MASTER.DAT", "4,1,2"));
    EXPECT_EQ(result.ErrorNo, 0);
    ASSERT_EQ(terminal.files().size(), 2u);
    EXPECT_EQ(terminal.files()[0].name, QByteArray("MASTER.FLD"));
    const QByteArray fld = comm::buildFldText("MASTER.DAT", 27, 3, "4 1 2", 3);
    EXPECT_EQ(terminal.files()[0].size, fld.size());
    EXPECT_EQ(terminal.files()[0].data, fld + QByteArray(128 - fld.size(), '\0'));
    EXPECT_EQ(terminal.frames()[1].lead, comm::SOH);
    EXPECT_EQ(terminal.files()[1].name, QByteArray("MASTER.DAT"));
    EXPECT_EQ(terminal.files()[1].size, 27);
    EXPECT_EQ(terminal.files()[1].data.left(27), records);
    EXPECT_EQ(terminal.eots(), 2);
    EXPECT_TRUE(terminal.batchEnded());
    // The log counts records for record data.
    EXPECT_EQ(log().mid(29, 12), platform::cp932::encode(u"3件") + QByteArray(9, ' '));

    // What the terminal got passes the receiver's own check of the text.
    comm::FldLayout layout;
    // If checkFldText rejected the text, the sender would have built a definition that the
    // receiver could not take.
    EXPECT_TRUE(comm::checkFldText(fld, layout));
}

TEST_F(SenderTest, RecordCountOfAFileWithAPartialRecord)
{
    // 100 bytes of 9-byte lines: 11 records, the last one 1 byte over.
    terminal.invite();
    EXPECT_EQ(run(sendStart(writeFile("d.dat", QByteArray(100, 'x')), "D.DAT", "4,1,2")).ErrorNo, 0);
    ASSERT_EQ(terminal.files().size(), 2u);
    // The size in the text stays at all 100 bytes, while the count gives only the 11 whole
    // records.
    EXPECT_EQ(terminal.files()[0].data.left(terminal.files()[0].size),
              comm::buildFldText("D.DAT", 100, 11, "4 1 2", 3));
}

// Widths 3 and 2 plus CRLF make 7-byte records, and three lines give 21 bytes. The quotes around
// CC are dropped because DblQuotFlg is set, DDD is cut to DD, and the last line, which has no line
// end, is padded to E and four spaces. Byte 22 is padding.
TEST_F(SenderTest, CsvLinesBecomeFixedRecords)
{
    terminal.invite();
    TransferStart start = sendStart(writeFile("m.csv", "A,B\r\n\"CC\",DDD\nE"), "M.CSV", "3,2");
    start.DblQuotFlg = true;
    EXPECT_EQ(run(start).ErrorNo, 0);
    ASSERT_EQ(terminal.files().size(), 2u);
    EXPECT_EQ(terminal.files()[0].data.left(terminal.files()[0].size),
              comm::buildFldText("M.CSV", 21, 3, "3 2", 2));
    EXPECT_EQ(terminal.files()[1].size, 21);
    EXPECT_EQ(terminal.files()[1].data.left(22), QByteArray("A  B \r\nCC DD\r\nE    \r\n\0", 22));
}

TEST_F(SenderTest, CsvOfManyLinesFillsWholeBlocks)
{
    // Each record is the number padded to width 5, then x and CRLF: 8 bytes. 500 records make 4000
    // bytes, sent in four 1024-byte blocks.
    QByteArray csv;
    QByteArray expected;
    for (int i = 0; i < 500; ++i) {
        csv += QByteArray::number(i) + ",x\n";
        expected += QByteArray::number(i).leftJustified(5, ' ') + "x\r\n";
    }
    terminal.invite();
    EXPECT_EQ(run(sendStart(writeFile("n.csv", csv), "N.CSV", "5,1")).ErrorNo, 0);
    ASSERT_EQ(terminal.files().size(), 2u);
    EXPECT_EQ(terminal.files()[1].size, 4000);
    EXPECT_EQ(terminal.files()[1].data.size(), 4 * 1024);
    EXPECT_EQ(terminal.files()[1].data.left(4000), expected);
}

TEST_F(SenderTest, BnfSendHasItsOwnLabels)
{
    terminal.invite();
    EXPECT_EQ(run(sendStart(writeFile("t.bnf", QByteArray(500, 'b') + "\r\n"), "CNF800.BNF", "500")).ErrorNo,
              0);
    // The labels show a start and a sending step twice, once for the field definition and once for
    // the data. The field definition is named CNF800.FLD, after the .BNF name.
    EXPECT_EQ(progress.Labels, (QStringList{"送信", "業務設定 送信", "業務設定 送信開始", "業務設定 送信中",
                                            "業務設定 送信開始", "業務設定 送信中", "業務設定 送信終了"}));
    ASSERT_EQ(terminal.files().size(), 2u);
    EXPECT_EQ(terminal.files()[0].name, QByteArray("CNF800.FLD"));
}

// SetFldBlock is called directly through the test peer, and each call takes the next piece of the
// field text. A piece of up to 128 bytes goes in an SOH frame and a longer one in a 1024-byte STX
// frame. So 1025 bytes become 1024 in STX plus 1 in SOH, and 2100 bytes become 1024, 1024 and 52.
TEST_F(SenderTest, FldTextBlocksBySize)
{
    struct Case {
        int length;
        std::vector<std::pair<char, int>> frames; // lead byte and data bytes of the text in each
    };
    const std::vector<Case> cases = {
        {128, {{comm::SOH, 128}}},
        {129, {{comm::STX, 129}}},
        {1024, {{comm::STX, 1024}}},
        {1025, {{comm::STX, 1024}, {comm::SOH, 1}}},
        {2100, {{comm::STX, 1024}, {comm::STX, 1024}, {comm::SOH, 52}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        TYmThread t(port, clock, progress, TransferStart{});
        YmThreadTestPeer::MakeCrcTable(t);
        QByteArray text(c.length, 'f');
        YmThreadTestPeer::fieldsDat(t) = text;
        int offset = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            YmThreadTestPeer::SetFldBlock(t);
            const QByteArray frame = YmThreadTestPeer::txFrame(t);
            const int dataSize = c.frames[i].first == comm::STX ? 1024 : 128;
            // A frame is its data plus 5 bytes, and the data begins at offset 3. The test checks
            // the text's bytes there and zeros after them.
            ASSERT_EQ(frame.size(), dataSize + 5);
            EXPECT_EQ(frame[0], c.frames[i].first);
            EXPECT_EQ(static_cast<quint8>(frame[1]), i + 1);
            const int used = c.frames[i].second;
            EXPECT_EQ(frame.mid(3, used), text.mid(offset, used));
            EXPECT_EQ(frame.mid(3 + used, dataSize - used), QByteArray(dataSize - used, '\0'));
            offset += used;
        }
        // After the last frame, the field text is used up completely.
        EXPECT_TRUE(YmThreadTestPeer::fieldsDat(t).isEmpty());
    }
}

TEST_F(SenderTest, PreparationFailuresSendNothing)
{
    struct Case {
        const char *what;
        QString path;
        QString bhtName;
        QByteArray fields;
        int code;
        const char16_t *logText;
    };
    const QString dir = testsupport::caseFolder();
    // A width of 0 or 8193, or an empty width list, is rejected before anything is sent. So is an
    // empty file of any class, and so is a folder named as the file.
    const std::vector<Case> cases = {
        {"missing file", dir + "/none.dat", "NONE.DAT", "4", 6, u"送信ファイルが無い"},
        {"width 0", writeFile("a.dat", "x"), "A.DAT", "4,0", 7, u"想定外のエラー"},
        {"width 8193", writeFile("a.dat", "x"), "A.DAT", "8193", 7, u"想定外のエラー"},
        {"no field list", writeFile("a.dat", "x"), "A.DAT", "", 7, u"想定外のエラー"},
        {"empty data file", writeFile("e.dat", ""), "E.DAT", "4", 9, u"想定外のエラー"},
        {"empty csv file", writeFile("e.csv", ""), "E.CSV", "4", 9, u"想定外のエラー"},
        {"empty binary file", writeFile("e.pd4", ""), "E.PD4", "", 9, u"想定外のエラー"},
        {"a folder", dir, "F.PD4", "", 12, u"ファイルアクセスエラー"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The log is removed before each case, so logCodes has to show exactly this case's single
        // line.
        QFile::remove(QDir(dir).filePath("CRLCOM1_2026_12.log"));
        EXPECT_EQ(run(sendStart(c.path, c.bhtName, c.fields)).ErrorNo, c.code);
        EXPECT_EQ(port.writes().size(), 0u);
        EXPECT_EQ(logCodes(), QStringList{QString::fromUtf16(c.logText)});
    }
}

TEST_F(SenderTest, NoFirstInvitationTimesOutAfterSixtySeconds)
{
    // No terminal invites here. The send gives up 60000 ms after it began and writes two CANs 110
    // ms apart.
    EXPECT_EQ(run(sendStart(writeFile("d.dat", "ABCDEFG\r\n"), "D.DAT", "4,1,2")).ErrorNo, 13);
    ASSERT_EQ(port.writes().size(), 2u);
    EXPECT_EQ(port.written(), QByteArray(2, comm::CAN));
    const qint64 first = port.writes()[0].at;
    EXPECT_GE(first, 60000);
    EXPECT_LE(first, 60000 + 20);
    EXPECT_EQ(port.writes()[1].at - first, 110); // 100 ms apart, plus the pause before every write
    EXPECT_EQ(logCodes(), QStringList{"タイムアウト"});
}

TEST_F(SenderTest, TimeOutsAcrossTheTickWrap)
{
    // The fake clock starts 30000 ms before the 32-bit tick count wraps. The time-out must still
    // come 60000 to 60020 ms after the start, neither early nor never.
    FakeClock wrapping(0xFFFFFFFFu - 30000);
    FakeSerialPort wrapPort(wrapping);
    TYmThread t(wrapPort, wrapping, progress, sendStart(writeFile("d.dat", "ABCDEFG\r\n"), "D.DAT", "7"));
    t.Execute();
    EXPECT_EQ(t.result().ErrorNo, 13);
    ASSERT_FALSE(wrapPort.writes().empty());
    EXPECT_GE(wrapPort.writes()[0].at, 60000);
    EXPECT_LE(wrapPort.writes()[0].at, 60020);
}

TEST_F(SenderTest, SilentTerminalAfterTheHeaderGetsNineResends)
{
    // The header is never answered: it goes again every 3000 ms, and the tenth time-out ends it.
    terminal.setRule([](const SenderTerminal &, const QByteArray &w) {
        return w.size() == comm::ShortFrame ? Answer::Silent : Answer::Normal;
    });
    terminal.invite(1000);
    EXPECT_EQ(run(sendStart(writeFile("p.pd4", "x"), "P.PD4")).ErrorNo, 13);
    const QByteArray header = port.writes()[0].bytes;
    const std::vector<qint64> at = writeTimes(header);
    ASSERT_EQ(at.size(), 10u);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 3000 + 10) << i;
        EXPECT_LE(at[i] - at[i - 1], 3000 + 20) << i;
    }
    EXPECT_EQ(writeTimes(Can).size(), 2u);
    EXPECT_GE(writeTimes(Can)[0] - at.back(), 3000);
    EXPECT_EQ(logCodes(), QStringList{"タイムアウト"});
}

TEST_F(SenderTest, BinaryWithoutInvitationResendsItsHeaderAfterSixtySeconds)
{
    // With no peer and no invitation, the header first goes out at 60000 ms, followed by nine
    // resends and two CANs, for 11 writes in all.
    port.setPeer(nullptr); // a terminal that never answers
    EXPECT_EQ(run(sendStart(writeFile("p.pd4", "x"), "P.PD4")).ErrorNo, 13);
    ASSERT_EQ(port.writes().size(), 9u + 2u);
    EXPECT_GE(port.writes()[0].at, 60000);
    EXPECT_LE(port.writes()[0].at, 60020);
    EXPECT_EQ(port.writes()[0].bytes.size(), comm::ShortFrame);
}

TEST_F(SenderTest, TenthNakInARowEndsWithRetryError)
{
    // Once the header has been taken, so the terminal has a file, every 1024-byte frame is
    // refused. The first block is written ten times before the send gives up.
    terminal.setRule([](const SenderTerminal &t, const QByteArray &w) {
        return w.size() == comm::LongFrame && !t.files().empty() ? Answer::Nak : Answer::Normal;
    });
    terminal.invite();
    EXPECT_EQ(run(sendStart(writeFile("p.pd4", QByteArray(10, 'p')), "P.PD4")).ErrorNo, 14);
    const QByteArray block = terminal.frames().size() > 1 ? port.writes()[1].bytes : QByteArray();
    EXPECT_EQ(writeTimes(block).size(), 10u); // the block and nine resends
    EXPECT_EQ(writeTimes(Can).size(), 2u);
    EXPECT_EQ(logCodes(), QStringList{"リトライエラー"});
}

TEST_F(SenderTest, NaksWithProgressBetweenThemDoNotAddUp)
{
    // Every block is refused six times before it is taken: 6 × 3 blocks = 18 NAKs in all.
    int naks = 0;
    terminal.setRule([&](const SenderTerminal &, const QByteArray &w) {
        if (w.size() != comm::LongFrame)
            return Answer::Normal;
        // naks counts every long frame, so the pattern is six refusals, then one acceptance, for
        // each of the three blocks of 3000 bytes. Each block stays under the limit of ten, because
        // progress starts the count of refusals in a row again.
        if (naks++ % 7 < 6)
            return Answer::Nak;
        return Answer::Normal;
    });
    terminal.invite();
    const QByteArray content(3000, 'q');
    EXPECT_EQ(run(sendStart(writeFile("q.pd4", content), "Q.PD4")).ErrorNo, 0);
    ASSERT_EQ(terminal.files().size(), 1u);
    EXPECT_EQ(terminal.files()[0].data.left(3000), content);
}

TEST_F(SenderTest, LostAckIsMadeUpByAResend)
{
    // The terminal takes the first block but its ACK is lost: 3000 ms later the block comes again.
    bool dropped = false;
    // Only the first long frame is left unanswered. The same block then has to come again 3000 to
    // 3020 ms later, and the send still ends normally.
    terminal.setRule([&](const SenderTerminal &, const QByteArray &w) {
        if (w.size() == comm::LongFrame && !dropped) {
            dropped = true;
            return Answer::Silent;
        }
        return Answer::Normal;
    });
    terminal.invite();
    const QByteArray content(2000, 'r');
    EXPECT_EQ(run(sendStart(writeFile("r.pd4", content), "R.PD4")).ErrorNo, 0);
    const std::vector<qint64> at = writeTimes(port.writes()[1].bytes);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GE(at[1] - at[0], 3000);
    EXPECT_LE(at[1] - at[0], 3020);
}

TEST_F(SenderTest, TerminalCancelAndRefusal)
{
    struct Case {
        const char *what;
        int frameToRefuse; // index of the write that is answered
        Answer answer;
        int code;
        const char16_t *logText;
    };
    // Writes of a binary send: 0 header, 1 first block, 2 EOT, 3 null header.
    for (const Case &c : {Case{"CAN after the header", 0, Answer::Can, 2, u"中断"},
                          Case{"CAN after a block", 1, Answer::Can, 2, u"中断"},
                          Case{"CAN after the null header", 3, Answer::Can, 2, u"中断"}}) {
        SCOPED_TRACE(c.what);
        port.reset();
        SenderTerminal t(port);
        int writes = 0;
        // writes counts every write the terminal sees, so frameToRefuse picks a write by the index
        // listed above. Each case gets its own counter and terminal.
        t.setRule([&](const SenderTerminal &, const QByteArray &) {
            return writes++ == c.frameToRefuse ? c.answer : Answer::Normal;
        });
        t.invite();
        QFile::remove(QDir(testsupport::caseFolder()).filePath("CRLCOM1_2026_12.log"));
        EXPECT_EQ(run(sendStart(writeFile("c.pd4", "c"), "C.PD4")).ErrorNo, c.code);
        EXPECT_EQ(t.cans(), 0); // a CAN from the terminal is not answered with CAN
        EXPECT_EQ(logCodes(), QStringList{QString::fromUtf16(c.logText)});
    }
}

TEST_F(SenderTest, NakInPlaceOfTheInvitationForData)
{
    // The terminal acknowledges the header and then refuses the data with NAK instead of 'C'.
    port.setPeer([](FakeSerialPort &p, const QByteArray &w) {
        if (w.size() == comm::ShortFrame) {
            p.arriveAfter(5, QByteArray(1, comm::ACK));
            p.arriveAfter(6, QByteArray(1, comm::NAK));
        }
    });
    port.arriveAfter(10, "C");
    EXPECT_EQ(run(sendStart(writeFile("n.pd4", "n"), "N.PD4")).ErrorNo, 16);
    EXPECT_EQ(port.writes().size(), 1u);
    EXPECT_EQ(logCodes(), QStringList{"受信データエラー"});
}

TEST_F(SenderTest, StrayBytesBeforeTheInvitationAreSkipped)
{
    // Bytes that are not an invitation arrive before the 'C' at 15 ms. The send skips them and
    // goes on normally.
    port.arriveAfter(10, QByteArray("xyz\x06", 4));
    terminal.invite(15);
    EXPECT_EQ(run(sendStart(writeFile("s.pd4", "s"), "S.PD4")).ErrorNo, 0);
    EXPECT_EQ(terminal.files().size(), 1u);
}

TEST_F(SenderTest, StopRequestDuringTheSend)
{
    int blocks = 0;
    // The stop request comes as the second block is answered. No third block follows, and the last
    // two writes are CANs.
    terminal.setRule([&](const SenderTerminal &, const QByteArray &w) {
        if (w.size() == comm::LongFrame && ++blocks == 2)
            current->StopCom();
        return Answer::Normal;
    });
    terminal.invite();
    EXPECT_EQ(run(sendStart(writeFile("big.pd4", QByteArray(5000, 'b')), "BIG.PD4")).ErrorNo, 2);
    EXPECT_EQ(blocks, 2);
    ASSERT_GE(port.writes().size(), 2u);
    EXPECT_EQ(port.writes()[port.writes().size() - 2].bytes, Can);
    EXPECT_EQ(port.writes().back().bytes, Can);
    EXPECT_EQ(logCodes(), QStringList{"中断"});
}

TEST_F(SenderTest, EndRequestDuringTheSend)
{
    // An end request during the first block gives a different code from a stop, but it also gives
    // two CANs and a log line of its own.
    terminal.setRule([&](const SenderTerminal &, const QByteArray &w) {
        if (w.size() == comm::LongFrame)
            current->EndCom();
        return Answer::Normal;
    });
    terminal.invite();
    EXPECT_EQ(run(sendStart(writeFile("big.pd4", QByteArray(5000, 'b')), "BIG.PD4")).ErrorNo, 1);
    EXPECT_EQ(writeTimes(Can).size(), 2u);
    EXPECT_EQ(port.writes().back().bytes, Can);
    EXPECT_EQ(logCodes(), QStringList{"取消"});
}

TEST_F(SenderTest, PortFailures)
{
    struct Case {
        const char *what;
        bool failRead;
        int code;
        const char16_t *message;
        const char16_t *logText;
    };
    for (const Case &c : {Case{"write", false, 18, u"送信データ書き込みエラー", u"送信ﾊﾞｯﾌｧ書き込みｴﾗｰ"},
                          Case{"read", true, 17, u"受信データ読取エラー", u"受信ﾊﾞｯﾌｧ読み取りｴﾗｰ"}}) {
        SCOPED_TRACE(c.what);
        port.reset();
        int writes = 0;
        // The peer acts only on the first write, the header. It sends ACK and 'C', then makes
        // either the next write fail or every read fail, so the failure hits the first data block.
        port.setPeer([&](FakeSerialPort &p, const QByteArray &) {
            // After the header went: the next write, or every read, fails.
            if (writes++ == 0) {
                p.arriveAfter(5, QByteArray(1, comm::ACK));
                p.arriveAfter(6, "C");
                if (c.failRead)
                    p.setReadFailure(true);
                else
                    p.failWriteAfter(1);
            }
        });
        port.arriveAfter(10, "C");
        ui.Boxes.clear();
        QFile::remove(QDir(testsupport::caseFolder()).filePath("CRLCOM1_2026_12.log"));
        EXPECT_EQ(run(sendStart(writeFile("f.pd4", "f"), "F.PD4")).ErrorNo, c.code);
        // The port's errors are cleared exactly once, and exactly one stop message is shown, in
        // the text that matches the direction.
        EXPECT_EQ(port.clearErrorCount(), 1);
        ASSERT_EQ(ui.Boxes.size(), 1u);
        EXPECT_EQ(ui.Boxes[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(ui.Boxes[0].style.icon, platform::MsgIcon::Stop);
        EXPECT_EQ(logCodes(), QStringList{QString::fromUtf16(c.logText)});
        EXPECT_EQ(progress.Finishes, 1);
        // progress belongs to the fixture and is shared by both cases, so Finishes is set back to
        // 0 for the next case.
        progress.Finishes = 0;
    }
}

TEST_F(SenderTest, LogFileThatCannotBeOpenedEndsWithAccessError)
{
    TransferStart start = sendStart(writeFile("l.pd4", "l"), "L.PD4");
    // The log's folder does not exist. The failure comes before the port is written to, and it is
    // shown in a box.
    start.LogFile = testsupport::caseFolder() + "/no such folder/log.txt";
    terminal.invite();
    EXPECT_EQ(run(start).ErrorNo, 12);
    EXPECT_TRUE(port.writes().empty());
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].text,
              start.LogFile + QStringLiteral("\r\nの通信履歴保存ファイル作成／アクセスできません。"));
    EXPECT_EQ(ui.Boxes[0].caption, QStringLiteral("ファイル作成／アクセスエラー"));
    EXPECT_EQ(ui.Boxes[0].style.icon, platform::MsgIcon::Stop);
    EXPECT_EQ(progress.Finishes, 1);
}

TEST_F(SenderTest, NoLogWhenLoggingIsOff)
{
    TransferStart start = sendStart(writeFile("l.pd4", "l"), "L.PD4");
    start.LogFlag = false;
    terminal.invite();
    EXPECT_EQ(run(start).ErrorNo, 0);
    // With logging off, not even an empty log file is made.
    EXPECT_FALSE(QFile::exists(start.LogFile));
}

TEST_F(SenderTest, LogLinesAreAppended)
{
    for (int i = 0; i < 2; ++i) {
        port.reset();
        SenderTerminal t(port);
        t.invite();
        EXPECT_EQ(run(sendStart(writeFile("l.pd4", "l"), "L.PD4")).ErrorNo, 0);
    }
    // Two runs into the same log give two lines, so a later run adds to the file rather than
    // replacing it.
    EXPECT_EQ(logCodes(), (QStringList{"正常終了", "正常終了"}));
}

// The file the library opened with its width list is the one sent, records or CSV lines, even when a
// save put another file at its name since, or the name is gone.
TEST_F(SenderTest, TheFileTheLibraryOpenedIsSentWhateverItsNameHoldsSince)
{
    const struct {
        const char *name;
        QByteArray opened;
        QByteArray replacement;
        QByteArray sent;
    } cases[] = {
        {"D.DAT", "AAA\r\nBBB\r\n", "1234\r\n", "AAA\r\nBBB\r\n"},
        {"C.CSV", "A,B\r\n", "1,2\r\n3,4\r\n", "A  B \r\n"},
    };
    for (const auto &c : cases) {
        // Each file is tried twice: once with its name removed, once with another file put at the
        // name after readSendPair opened it.
        for (const bool removed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (removed ? ", name removed" : ", name replaced"));
            const QString path = writeFile(QString::fromLatin1(c.name).toLower(), c.opened);
            const comm::SendPair pair = comm::readSendPair(path, false, {});
            ASSERT_EQ(pair.code, 0);
            ASSERT_TRUE(pair.file);
            ASSERT_TRUE(QFile::remove(path));
            if (!removed)
                writeFile(QString::fromLatin1(c.name).toLower(), c.replacement);
            TransferStart start = sendStart(path, QString::fromLatin1(c.name), "3,2");
            // TxOpened hands the thread the file that readSendPair opened, and the bytes sent come
            // from that file, not from the path. With widths 3 and 2, the CSV line A,B becomes A,
            // two spaces, B, a space and CRLF.
            start.TxOpened = pair.file;
            SenderTerminal t(port);
            t.invite();
            EXPECT_EQ(run(start).ErrorNo, 0);
            ASSERT_EQ(t.files().size(), 2u);
            EXPECT_EQ(t.files()[1].data.left(t.files()[1].size), c.sent);
            port.reset();
        }
    }
}

} // namespace
