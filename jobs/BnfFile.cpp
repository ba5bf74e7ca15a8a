/*
 * Supplies the data-transfer choices and the message for each job-file result. DataFtpItems
 * appends up to two communication program names to the fixed mode names. BnfResultMessage maps
 * each BnfResult to its text, caption and icon.
 */
#include "jobs/BnfFile.h"

#include "platform/Cp932.h"

namespace {

bool isCommunicationProgram(const QString &name)
{
    // The name needs more than four code page 932 bytes and must end exactly in upper-case ".PD4":
    // "A.PD4" counts, ".PD4" alone does not.
    return platform::cp932::byteLength(name) > 4 && name.endsWith(QLatin1String(".PD4"));
}

} // namespace

QStringList DataFtpItems(const QString &comPrg1, const QString &comPrg2)
{
    QStringList items = ComModeNames();
    for (const QString &program : {comPrg1, comPrg2})
        if (isCommunicationProgram(program))
            items.append(program);
    return items;
}

BnfMessage BnfResultMessage(BnfResult result)
{
    using platform::MsgIcon;
    const QString fileError = QStringLiteral("ファイル エラー");
    const QString dataError = QStringLiteral("業務データエラー");
    switch (result) {
    case BnfResult::Ok:
    case BnfResult::MissingJobs:
        // These results get a default-constructed BnfMessage rather than a text.
        return {};
    case BnfResult::CannotCreate:
    case BnfResult::WriteFailed:
        return {QStringLiteral("フォルダまたはファイル名を変更してください。"), fileError,
                MsgIcon::Exclamation};
    case BnfResult::InvalidSet:
    case BnfResult::Corrupt:
        // Invalid sets and corrupt data share one message under the job-data caption.
        return {QStringLiteral("業務データに異常があります。。"), dataError, MsgIcon::Exclamation};
    case BnfResult::BrokenLine:
        return {QStringLiteral("業務データに改行を含む値があるため保存できません。"), dataError,
                MsgIcon::Exclamation};
    case BnfResult::CannotOpen:
        return {QStringLiteral("ファイルをオープンできません。"), fileError, MsgIcon::Stop};
    case BnfResult::Empty:
        return {QStringLiteral("業務データがありません。"), dataError, MsgIcon::Exclamation};
    case BnfResult::ReadFailed:
    case BnfResult::ReadFailedReset:
        // Both read failures, with or without reset, show the same stop box.
        return {QStringLiteral("ファイル読み取りができません。"), fileError, MsgIcon::Stop};
    case BnfResult::NotBht800:
        return {QStringLiteral("BHT-800の業務データではありません。"), dataError, MsgIcon::Exclamation};
    }
    // This is reached only for a value outside the listed enumerators.
    return {};
}
