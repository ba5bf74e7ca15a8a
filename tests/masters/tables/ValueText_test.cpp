/*
 * Checks the number, decimal, date and format-code text functions of ValueText against tables of
 * inputs and the exact QString each should give. Each table row also sends its input as the
 * failure message, so a failing case names itself.
 */
#include "masters/tables/ValueText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <ostream>

using namespace masters::tables;

// Googletest uses a PrintTo overload for the argument type when it reports a failed comparison;
// this one shows a QString as its text in quotes.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The cases show the rules: at most fifteen significant digits (1/3, and 1234567890123456 rounded
// to 1.23456789012346E15), a capital E for very large or small values (1e20, 1.5e-7), and negative
// zero shown as 0.
TEST(ValueText, NumbersAsTheirShortestText)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{0, "0"},
                 {-0.0, "0"},
                 {12, "12"},
                 {-3, "-3"},
                 {98.5, "98.5"},
                 {0.1, "0.1"},
                 {1.0 / 3, "0.333333333333333"},
                 {4901234567890, "4901234567890"},
                 {1e20, "1E20"},
                 {1.5e-7, "1.5E-7"},
                 {123456789012345, "123456789012345"},
                 {1234567890123456, "1.23456789012346E15"}};
    for (const auto &c : cases)
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.text;
}

// The database library prints a single with nine significant digits and a double with
// seventeen, in the program's locale.
TEST(ValueText, DatabaseNumbersByTheShortestTextOfTheirOwnType)
{
    const struct {
        float value;
        const char *text;
    } singles[] = {{0.15f, "0.15"},
                   {-0.15f, "-0.15"},
                   {1e-7f, "1E-7"},
                   {16777216.0f, "16777216"},
                   {16777217.0f, "16777216"},
                   {3.4028235e38f, "3.4028235E38"},
                   {0.1f + 0.2f, "0.3"},
                   {100.5f, "100.5"},
                   {0.0001f, "0.0001"},
                   {1.17549435e-38f, "1.1754944E-38"},
                   {0.0f, "0"}};
    for (const auto &c : singles) {
        // %.8e gives nine significant digits, as the database library prints a single.
        const QString printed = QString::asprintf("%.8e", double(c.value));
        // With true the text is read as a single, so the result is the shortest text that reads
        // back to the same float. For example, 0.1f + 0.2f comes back as 0.3, and 16777217.0f is
        // already 16777216 as a float, so it prints that way.
        const QString text = roundTripNumberText(printed, true);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << printed.toStdString();
        // Read back as the single it came from (QString::toFloat goes through a double).
        const QByteArray bytes = text.toLatin1();
        float back = -1;
        // from_chars parses straight into a float, so the value is not rounded through a double
        // first. On failure from_chars leaves back at -1, and the check below fails.
        std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), back);
        EXPECT_EQ(back, c.value) << c.text;
    }
    const struct {
        double value;
        const char *text;
    } doubles[] = {{0.15, "0.15"},
                   {0.1 + 0.2, "0.30000000000000004"},
                   {-98.5, "-98.5"},
                   {1e20, "1E20"},
                   {123456789012345678.0, "1.2345678901234568E17"},
                   {double(0.15f), "0.15000000596046448"}};
    for (const auto &c : doubles) {
        // %.16e gives seventeen significant digits, as the library prints a double. Here the
        // shortest text must reproduce the double, which is why 0.1 + 0.2 keeps all of
        // 0.30000000000000004.
        const QString printed = QString::asprintf("%.16e", c.value);
        EXPECT_EQ(roundTripNumberText(printed, false), QString::fromLatin1(c.text)) << printed.toStdString();
    }
    // A comma as the decimal mark, as some locales print it, is still read as a number.
    EXPECT_EQ(roundTripNumberText(QStringLiteral("1,50000006e-01"), true), QStringLiteral("0.15"));
    EXPECT_EQ(roundTripNumberText(QStringLiteral("nan"), true), QString()); // as numberText shows it
    // Text that does not parse as a number comes back unchanged.
    EXPECT_EQ(roundTripNumberText(QStringLiteral("12abc"), false), QStringLiteral("12abc"));
}

// Trailing zeros after the point go, and so does the point when nothing follows it. Negative zero
// becomes 0, and digits before the point are never touched.
TEST(ValueText, DecimalsLoseTrailingZerosOnly)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {{"12.5000", "12.5"},
                 {"3.0000", "3"},
                 {"-0.0000", "0"},
                 {"100", "100"},
                 {"1234567890123.4567", "1234567890123.4567"},
                 {"0.0100", "0.01"}};
    for (const auto &c : cases)
        EXPECT_EQ(trimmedDecimalText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(ValueText, DatesTimesAndDayCounts)
{
    // Midnight drops the time entirely, and the hour is not zero-padded.
    EXPECT_EQ(dateTimeText(QDate(2024, 1, 5), QTime(0, 0)), QStringLiteral("2024/01/05"));
    EXPECT_EQ(dateTimeText(QDate(2024, 1, 5), QTime(9, 5, 7)), QStringLiteral("2024/01/05 9:05:07"));
    // 1899/12/30, day zero of the serial count, shows only the time.
    EXPECT_EQ(dateTimeText(QDate(1899, 12, 30), QTime(13, 0)), QStringLiteral("13:00:00"));
    // 45296 is 2024/01/05 in the 1900 date system. With true (the 1904 system) the same date is
    // 43834, that is 1462 days fewer.
    EXPECT_EQ(serialDateText(45296, false), QStringLiteral("2024/01/05"));
    EXPECT_EQ(serialDateText(45296.5, false), QStringLiteral("2024/01/05 12:00:00"));
    // A count a hair below the next second rounds to it, not down to a second earlier.
    EXPECT_EQ(serialDateText(45296 + 59.9999999 / 86400, false), QStringLiteral("2024/01/05 0:01:00"));
    // A fraction of 0.25 is a quarter of a day, six hours, and with no whole days only the time is
    // shown.
    EXPECT_EQ(serialDateText(0.25, false), QStringLiteral("6:00:00"));
    EXPECT_EQ(serialDateText(43834, true), QStringLiteral("2024/01/05"));
    // A negative count is no date and is shown as the number.
    EXPECT_EQ(serialDateText(-1, false), QStringLiteral("-1"));
    // The range is the date's, 9999/12/31 the last, in either date system; past it, the number.
    EXPECT_EQ(serialDateText(2958465, false), QStringLiteral("9999/12/31"));
    // 2958465 - 1462 = 2957003, so both systems end on the same last date.
    EXPECT_EQ(serialDateText(2957003, true), QStringLiteral("9999/12/31"));
    EXPECT_EQ(serialDateText(2958465, true), QStringLiteral("2958465"));
    EXPECT_EQ(serialDateText(2957004, true), QStringLiteral("2957004"));
    // A fraction past the last day runs beyond 9999/12/31, so the number is shown.
    EXPECT_EQ(serialDateText(2958465.999999, false), QStringLiteral("2958465.999999"));
}

TEST(ValueText, DateFormatsByNumber)
{
    const struct {
        int id;
        bool date;
    } cases[] = {
        {0, false},  {2, false}, {14, true},  {22, true}, {31, true} /* a Japanese calendar format */,
        {44, false}, {47, true}, {49, false}, {57, true}, {58, true},
        {59, false}};
    // With an empty code, the built-in format number alone decides whether the format is a date.
    for (const auto &c : cases)
        EXPECT_EQ(isDateFormat(c.id, QString()), c.date) << c.id;
}

// Custom formats as Japanese, Chinese and Korean spreadsheets offer them, each as it shows a number: a date
// or time when a date or time code stands outside quotes, escapes and brackets (the elapsed times aside);
// General, by its English name or as "G/" and another language's name for it, in any letter case,
// never is.
TEST(ValueText, DateFormatsByCode)
{
    const struct {
        const char *code;
        bool date;
    } cases[] = {
        {"ggge\"年\"m\"月\"d\"日\"", true},
        {"[$-411]ggge\"年\"m\"月\"d\"日\"", true},
        {"[$-411]ggge\"年\"", true},
        {"[$-411]gge", true},
        {"[$-411]e\"年\"", true},
        {"yyyy\"年\"m\"月\"", true},
        {"yyyy/m/d h:mm", true},
        {"YYYY/MM/DD", true},
        {"h\"時\"mm\"分\"", true},
        {"mm:ss.0", true},
        {"[h]:mm:ss", true},
        {"[mm]:ss", true},
        {"[ss]", true},
        {"[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\"", true},
        {"#,##0\"円\"", false},
        {"#,##0\"個\"", false},
        {"G/標準\"個\"", false},
        {"\"約\"G/標準", false},
        {"[$-411]G/標準", false},
        {"[DBNum1]G/標準", false},
        {"G/標準", false},
        {"g/標準", false},
        {"G/標準;[赤]-G/標準", false},
        {"G/通用格式", false},
        {"G/通用格式\"件\"", false},
        {"\"约\"G/通用格式", false},
        {"[$-804]G/通用格式", false},
        {"[DBNum1]G/通用格式", false},
        {"G/通用格式;[红色]-G/通用格式", false},
        {"G/표준", false},
        {"g/표준", false},
        {"[$-412]G/표준\"개\"", false},
        {"G/표준;[빨강]-G/표준", false},
        {"General", false},
        {"GENERAL", false},
        {"general\"個\"", false},
        {"General;[Red]-General", false},
        {"0.00E+00", false},
        {"0.00e-00", false},
        {"##0.0E+0", false},
        {"0;[Red]-0", false},
        {"[Red]0", false},
        {"[Magenta]#,##0", false},
        {"[Color10]0", false},
        {"[<=999]000;[<=9999]0000", false},
        {"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", false},
        {"0_);\\(0\\)", false},
        {"\"d\"0", false},
        {"\"day\"0", false},
        {"\\d0", false},
        {"0!d", false},
        {"!d0", false},
        {"#,##0!d", false},
        {"yyyy!/m!/d", true},
        {"h!:mm", true},
        {"@", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isDateFormat(176, QString::fromUtf8(c.code)), c.date) << c.code;
}

} // namespace
