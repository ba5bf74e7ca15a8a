/*
 * Checks that fileErrorReason turns each errno code into a Japanese sentence for an operator,
 * naming the file or, for a full or read-only drive, its folder. The second test runs every code
 * from 1 to 133 and checks that no reason, and no systemErrorPhrase, contains the C library's
 * strerror text, and that loggedFileErrorReason shows the user the same sentence as
 * fileErrorReason.
 */
#include "platform/FileErrorReason.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(FileErrorReason, EachErrorReadsAsTheOperatorsReasonNamingTheFileOrItsFolder)
{
    // A name with non-ASCII characters shows that the path is put into the text unchanged.
    const QString file = QStringLiteral("/data/商品.DAT");
    const struct {
        int code;
        const char16_t *text;
    } cases[] = {
        {ENOENT, u"「/data/商品.DAT」が見つかりません。"},
        {ENOTDIR, u"「/data/商品.DAT」の途中にフォルダーでないものがあります。"},
        {ENAMETOOLONG, u"「/data/商品.DAT」は名前が長すぎます。"},
        {EACCES, u"「/data/商品.DAT」へのアクセスが許可されていません。"},
        {EPERM, u"「/data/商品.DAT」へのアクセスが許可されていません。"},
        // What is full or read-only is the drive: the folder is named.
        {EROFS, u"フォルダー「/data」は読み取り専用のドライブにあるため、書き込めません。"},
        {ENOSPC, u"ディスクの空き容量が足りないため、フォルダー「/data」に書き込めません。"},
        {EDQUOT, u"ディスクの使用量が上限に達したため、フォルダー「/data」に書き込めません。"},
        {EFBIG, u"「/data/商品.DAT」はファイルの大きさの上限を超えるため、書き込めません。"},
        {EISDIR, u"「/data/商品.DAT」はフォルダーです。"},
        {ELOOP, u"「/data/商品.DAT」のシンボリックリンクをたどれません。"},
        {EIO, u"「/data/商品.DAT」の読み書き中にディスクの入出力エラーが起きました。"},
        {EBUSY, u"「/data/商品.DAT」は使用中です。"},
        {EAGAIN, u"「/data/商品.DAT」は他のプログラムが変更中です。しばらくしてからやり直してください。"},
        {ENOLCK, u"「/data/商品.DAT」のあるフォルダーではファイルをロックできません。"},
        {EEXIST, u"「/data/商品.DAT」は既にあります。"},
        {EMFILE, u"開いているファイルが多すぎるため、「/data/商品.DAT」を開けません。"},
        {ENOMEM, u"メモリが足りないため、「/data/商品.DAT」を読み書きできません。"},
        {ENXIO, u"「/data/商品.DAT」は通常のファイルではありません。"},
        {ESTALE, u"「/data/商品.DAT」のあるネットワーク上のフォルダーに接続できません。"},
        {ETIMEDOUT, u"「/data/商品.DAT」のあるネットワーク上のフォルダーに接続できません。"},
        // Anything else still says which file, and the number for whoever looks into it.
        {EPROTO, u"「/data/商品.DAT」を読み書きできません。(エラー番号71)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(platform::fileErrorReason(c.code, file), QString::fromUtf16(c.text));
    }
}

TEST(FileErrorReason, NoReasonIsTheSystemsEnglishText)
{
    // Each code has to end as a sentence or with the bracketed number of the fallback form, such
    // as "(エラー番号71)" for EPROTO.
    for (int code = 1; code < 134; ++code) {
        const QString text = platform::fileErrorReason(code, QStringLiteral("f"));
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.endsWith(u'。') || text.endsWith(u')'));
        EXPECT_FALSE(text.contains(QLatin1String(std::strerror(code))));
        EXPECT_FALSE(platform::systemErrorPhrase(code).contains(QLatin1String(std::strerror(code))));
    }
    // A code with no phrase of its own gives the fallback with its number, as EPROTO gives 71
    // here.
    EXPECT_EQ(platform::systemErrorPhrase(ENOSPC), QStringLiteral("ディスクがいっぱいです"));
    EXPECT_EQ(platform::systemErrorPhrase(EPROTO), QStringLiteral("システムのエラー71"));
    // The English detail goes to the log only.
    EXPECT_EQ(platform::loggedFileErrorReason(QStringLiteral("cannot write"), QStringLiteral("f"), ENOSPC),
              platform::fileErrorReason(ENOSPC, QStringLiteral("f")));
}

} // namespace
