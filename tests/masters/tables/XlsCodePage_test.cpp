// The code pages of Excel 5 and 95 text. The expected characters are those Python's own codecs
// give for the same bytes.
#include "masters/tables/xls/XlsCodePage.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

using masters::tables::xls::CodePage;

namespace {

TEST(XlsCodePage, DecodesEveryCodePageThatIconvKnows)
{
    const struct {
        int number;
        QByteArray bytes;
        const char16_t *text;
    } cases[] = {
        {10029, "\x80\x81\x84\x8c", u"ÄĀĄĆ"}, // Mac Central European
        {10000, "\x8e\xa5", u"é•"},           // Mac Roman
        {32768, "\x8e\xa5", u"é•"},           // Mac Roman, as Excel 97 numbers it
        {10007, "\x80\xe0", u"Аа"},           // Mac Cyrillic
        {10017, "\xa2\x80", u"ҐА"},           // Mac Ukrainian
        {437, "\x82\xe1", u"éß"},
        {850, "\x82\xd1", u"éÐ"},
        {852, "\xa5\xe3", u"ąŃ"},
        {874, "\xa1", u"ก"},
        {1250, "\x8a\xb9", u"Šą"},
        {1251, "\xc0\xff", u"Ая"},
        {1252, "\x80", u"€"},
        {32769, "\x80", u"€"},
        {936, "\xc4\xe3", u"你"},
        {949, "\xb0\xa1", u"가"},
        {950, "\xa4\xa4", u"中"},
        // The project's own code page 932: 0x5C stays a backslash.
        {932, "\x82\xa0\x5c", u"あ\\"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        CodePage page;
        ASSERT_TRUE(page.select(c.number));
        EXPECT_EQ(page.number(), c.number);
        EXPECT_EQ(page.decode(c.bytes), QString::fromUtf16(c.text));
    }
}

// A code page iconv does not know is refused, and the one chosen before stays.
TEST(XlsCodePage, RefusesCodePagesIconvDoesNotKnow)
{
    // Mac Greek, Mac Turkish, Mac Icelandic (which iconv has under a name, with other letters),
    // Arabic DOS, and a number no code page has.
    for (const int number : {10006, 10081, 10079, 720, 12345}) {
        SCOPED_TRACE(number);
        CodePage page;
        ASSERT_TRUE(page.select(1251));
        EXPECT_FALSE(page.select(number));
        EXPECT_EQ(page.number(), 1251);
        EXPECT_EQ(page.decode("\xc0"), QStringLiteral("А"));
    }
}

} // namespace
