/*
 * Checks the CP932 bytes that logLine writes for one transfer and the texts that logCodeText gives
 * for result codes. A line has fixed columns: a 15-byte time stamp, a 14-byte name, a 12-byte
 * size, a 6-byte direction and a 30-byte result text. An optional reason and CR LF follow. Every
 * expected text is encoded with platform::cp932 first, because the columns count bytes, not
 * characters.
 */
#include "comm/YmLogLine.h"

#include "platform/Cp932.h"

#include <gtest/gtest.h>

using namespace comm;

namespace {

// One fixed time for every entry; the line shows only month, day and time, with no year.
const QDateTime When(QDate(2026, 3, 4), QTime(5, 6, 7));

TEST(LogLine, BinarySendLine)
{
    // A binary file of 1234 bytes, sent, result code 0 and no reason.
    LogEntry e{When, QStringLiteral("PRG.PD4"), false, 0, 1234, true, 0, {}};
    // Column by column: the name takes 7 bytes and 7 spaces make 14. "1234ﾊﾞｲﾄ" is 8 bytes because
    // half-width kana take one byte each, so 4 spaces make 12. "送信  " is 6 bytes. "正常終了" is 8
    // bytes and 22 spaces make 30. CR LF ends the line because there is no reason.
    const QByteArray expected = "03/04 05:06:07 " + QByteArray("PRG.PD4") + QByteArray(7, ' ') +
                                platform::cp932::encode(u"1234ﾊﾞｲﾄ") + QByteArray(4, ' ') +
                                platform::cp932::encode(u"送信  ") + platform::cp932::encode(u"正常終了") +
                                QByteArray(22, ' ') + "\r\n";
    EXPECT_EQ(logLine(e), expected);
}

TEST(LogLine, RecordDataCountsRecordsAndLongTextsAreCut)
{
    // Record data with 42 records and 999 bytes, received, code 17; the 20-character name is too
    // long for its column.
    LogEntry e{When, QStringLiteral("ABCDEFGHIJKLMNOP.DAT"), true, 42, 999, false, 17, {}};
    const QByteArray line = logLine(e);
    // 79 bytes: each column keeps its width, and a long name does not push the others right.
    ASSERT_EQ(line.size(), 15 + 14 + 12 + 6 + 30 + 2);
    EXPECT_EQ(line.mid(15, 14), QByteArray("ABCDEFGHIJKLMN"));
    // With record data the size column shows the record count instead of the byte size. "42件" is 4
    // bytes, so 8 spaces follow.
    EXPECT_EQ(line.mid(29, 12), platform::cp932::encode(u"42件") + QByteArray(8, ' '));
    EXPECT_EQ(line.mid(41, 6), platform::cp932::encode(u"受信  "));

    // A double-byte character cut at the column's edge leaves one byte, not a longer line.
    e.bhtName = QStringLiteral("Aあいうえおかきくけ"); // 19 bytes, byte 14 a lead byte
    // The cut name still gives a 79-byte line: the lead byte that would start a 15th byte is
    // dropped and the column is padded.
    EXPECT_EQ(logLine(e).size(), line.size());
}

TEST(LogLine, AReasonFollowsTheCodesColumn)
{
    const QString reason = QStringLiteral("「/rx/PRG.PD4」へのアクセスが許可されていません。");
    const LogEntry e{When, QStringLiteral("PRG.PD4"), false, 0, 1234, false, 12, reason};
    const QByteArray line = logLine(e);
    // Code 12 fills the 30-byte column at offset 47 with 22 bytes of text and 8 spaces.
    EXPECT_EQ(line.mid(47, 30), platform::cp932::encode(u"ファイルアクセスエラー") + QByteArray(8, ' '));
    // The reason starts right after the code column, at byte 77, and is written whole, neither
    // padded nor cut.
    EXPECT_EQ(line.mid(77), platform::cp932::encode(reason) + "\r\n");
}

TEST(LogLine, CodeTexts)
{
    // Codes 3, 4, 5 and 8 are not checked. The unlisted 9 and -1 get the same text as 7.
    const std::pair<int, const char16_t *> texts[] = {
        {0, u"正常終了"},
        {1, u"取消"},
        {2, u"中断"},
        {6, u"送信ファイルが無い"},
        {7, u"想定外のエラー"},
        {9, u"想定外のエラー"},
        {10, u"送信データエラー"},
        {11, u"ﾃﾞｨｽｸ空き容量不足"},
        {12, u"ファイルアクセスエラー"},
        {13, u"タイムアウト"},
        {14, u"リトライエラー"},
        {15, u"受信ﾌｨｰﾙﾄﾞﾃﾞｰﾀｴﾗｰ"},
        {16, u"受信データエラー"},
        {17, u"受信ﾊﾞｯﾌｧ読み取りｴﾗｰ"},
        {18, u"送信ﾊﾞｯﾌｧ書き込みｴﾗｰ"},
        {-1, u"想定外のエラー"},
    };
    // The trailing `<< code` names the failing code when a text differs.
    for (const auto &[code, text] : texts)
        EXPECT_EQ(logCodeText(code), QString::fromUtf16(text)) << code;
}

} // namespace
