/*
 * Carries an add-in job's parameter strings to and from its settings program through one registry
 * key. WriteAddInHandOff stores the job name, the fixed type, the count and the Para strings in
 * one store update, and RunSettingsProgram waits for the program's end. ReadAddInAnswer reads the
 * key back. EditorAnswer or AddJobAnswer then cut the count down to the Para values actually
 * present, and AddInAnswerFitsJobFile rejects bytes the job file cannot hold. AddInSetPrg runs
 * this sequence in order and changes its target only when every step succeeds.
 */
#include "AddInHandOff.h"

#include "common/FerPrgLib.h"
#include "platform/Cp932.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/RegistryFile.h"
#include "platform/UiService.h"

#include <QFileInfo>
#include <algorithm>

namespace jobs {

using platform::registry::Value;

namespace {

QString paraName(int k)
{
    return QStringLiteral("Para%1").arg(k);
}

Value stringValue(const QString &name, const QString &text)
{
    Value v;
    v.name = name;
    v.type = Value::Type::String;
    v.text = text;
    return v;
}

Value integerValue(const QString &name, int number)
{
    Value v;
    v.name = name;
    v.type = Value::Type::Integer;
    v.number = number;
    return v;
}

void removeValue(platform::registry::Key &key, const QString &name)
{
    // values is keyed by the folded name, while each unread entry is folded before comparing, so
    // the name is dropped whatever its case.
    const QString folded = platform::registry::fold(name);
    key.values.remove(folded);
    for (const QString &entry : key.unread.keys())
        if (platform::registry::fold(entry) == folded)
            key.unread.remove(entry);
}

// The hand-off's boxes are task-modal and come to the front over the settings program's end.
platform::MsgStyle taskStyle(platform::MsgIcon icon)
{
    platform::MsgStyle style;
    style.icon = icon;
    style.modality = platform::MsgModality::Task;
    style.foreground = true;
    return style;
}

} // namespace

AddInNameCheck CheckAddInName(const QString &name)
{
    if (name.isEmpty())
        return AddInNameCheck::Empty;
    // Only ASCII letters are upper-cased, so ".pd4" in any case passes. Length is counted in code
    // page 932 bytes: "A.PD4" is 5 bytes and passes, ".PD4" alone is 4 and is Malformed.
    const QString upper = UpperAddInName(name);
    if (platform::cp932::byteLength(upper) < 5 || !upper.contains(QStringLiteral(".PD4")))
        return AddInNameCheck::Malformed;
    return AddInNameCheck::Ok;
}

QString UpperAddInName(const QString &name)
{
    QString upper = name;
    for (QChar &c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return upper;
}

bool WriteAddInHandOff(const QString &gyName, int count, const AddInStrings &data, QString *error)
{
    const int n = BoundedCount(count, MaxAddInCount);
    const QString path = *platform::registry::normalizeKeyPath(AddInHandOffKey);
    const auto change = [&](platform::registry::Store &store) {
        platform::registry::Key &key = platform::registry::ensureKey(store, path);
        platform::registry::setValue(key, stringValue(QStringLiteral("GyName"), gyName));
        platform::registry::setValue(key, integerValue(QStringLiteral("BhtType"), AddInBhtType));
        platform::registry::setValue(key, integerValue(QStringLiteral("SetCount"), n));
        for (int k = 0; k < AddInBlockCount; ++k) {
            // Para0 and Para1 go together; Para k for k >= 2 only when n > k - 1.
            const bool written = n > 0 && (k < 2 || n > k - 1);
            // With n = 3, Para0 to Para3 are written and every higher Para is removed; with n = 0,
            // all of them are removed.
            if (written)
                platform::registry::setValue(
                    key, stringValue(paraName(k), platform::cp932::decode(data[std::size_t(k)])));
            else
                removeValue(key, paraName(k));
        }
        // Result starts at 0 here, so only a write by the settings program itself can mark the
        // edit as confirmed.
        platform::registry::setValue(key, integerValue(QStringLiteral("Result"), 0));
        return true;
    };
    QString reason;
    const bool ok =
        platform::registry::updateStore(platform::registry::storePath(), change, nullptr, &reason);
    if (!ok && error)
        *error = reason;
    return ok;
}

AddInAnswer ReadAddInAnswer()
{
    AddInAnswer answer;
    platform::TRegistry reg;
    if (!reg.OpenKey(AddInHandOffKey, true))
        return answer;
    answer.keyOpened = true;
    // A missing Result reads as false, so the answer is then ignored.
    answer.Result = reg.ReadBool(QStringLiteral("Result")).value_or(false);
    answer.SetCount = reg.ReadInteger(QStringLiteral("SetCount"));
    for (int k = 0; k < AddInBlockCount; ++k)
        if (const auto text = reg.ReadString(paraName(k)))
            answer.Para[std::size_t(k)] = platform::cp932::encode(*text);
    reg.CloseKey();
    return answer;
}

std::optional<AddInBlocks> EditorAnswer(const AddInAnswer &answer)
{
    if (!answer.keyOpened || !answer.Result)
        return std::nullopt;
    AddInBlocks blocks;
    int count = answer.SetCount ? BoundedCount(*answer.SetCount, MaxAddInCount) : 0;
    const auto &para = answer.Para;
    // Without Para0, nothing is usable, and the count drops to 0.
    if (para[0])
        blocks.AddInData[0] = *para[0];
    else
        count = 0;
    // A program that answers Para0 alone leaves Para1 out: it reads as empty.
    if (count > 0 && para[1])
        blocks.AddInData[1] = *para[1];
    // Entries 0 to count are kept. For example, SetCount 4 with Para3 missing: k = 2 is copied, k
    // = 3 sets count to 2, and the loop stops because 2 > 2 fails.
    for (int k = 2; k < AddInBlockCount && count > k - 1; ++k) {
        if (para[std::size_t(k)])
            blocks.AddInData[std::size_t(k)] = *para[std::size_t(k)];
        else
            count = k - 1;
    }
    if (count <= 0)
        return std::nullopt;
    // Entries above the count are cleared, so no string beyond it reaches the editor.
    for (int k = count + 1; k < AddInBlockCount; ++k)
        blocks.AddInData[std::size_t(k)].clear();
    blocks.AddInCount = count;
    return blocks;
}

bool AddJobAnswer(const AddInAnswer &answer, AddInBlocks &target)
{
    if (!answer.keyOpened || !answer.Result)
        return false;
    // A missing SetCount starts the count at 1, unlike EditorAnswer, which starts at 0.
    int count = answer.SetCount ? std::clamp(*answer.SetCount, 1, MaxAddInCount) : 1;
    auto &data = target.AddInData;
    const auto &para = answer.Para;
    if (para[0]) {
        data[0] = *para[0];
    } else {
        // Para0 and Para1 are both emptied, and the count is later raised back to 1 by the final
        // max.
        data[0].clear();
        data[1].clear();
        count = 0;
    }
    if (count > 0) {
        if (para[1]) {
            data[1] = *para[1];
        } else {
            // A missing Para1 is cleared and limits the count to 1, so later entries are not
            // visited.
            data[1].clear();
            count = 1;
        }
    }
    for (int k = 2; k < AddInBlockCount && count > k - 1; ++k) {
        if (para[std::size_t(k)]) {
            data[std::size_t(k)] = *para[std::size_t(k)];
        } else {
            data[std::size_t(k)].clear();
            count = k - 1;
        }
    }
    // For example, with Para0 missing, AddInCount becomes 1 with empty Para0 and Para1 strings.
    target.AddInCount = std::max(count, 1);
    return true;
}

bool AddInAnswerFitsJobFile(const AddInBlocks &answer)
{
    const int last = BoundedCount(answer.AddInCount, MaxAddInCount);
    // The loop includes index last, because entries 0 to AddInCount are stored; a count of 2
    // checks Para0, Para1 and Para2.
    for (int k = 0; k <= last; ++k) {
        for (const char c : answer.AddInData[std::size_t(k)]) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte != 0x7F)
                continue;
            // The byte is shown as two upper-case hex digits; CR and LF get their own wording
            // instead.
            QString what = QStringLiteral("制御文字(0x%1)")
                               .arg(QString::number(byte, 16).rightJustified(2, u'0').toUpper());
            if (byte == '\r')
                what = QStringLiteral("改行(CR)");
            else if (byte == '\n')
                what = QStringLiteral("改行(LF)");
            platform::ui().messageBox(
                QStringLiteral("設定プログラムから返された設定値(Para%1)に%2が含まれています。\r\n"
                               "業務データに保存できないため、設定値を取り込みませんでした。")
                    .arg(k)
                    .arg(what),
                QStringLiteral("アドインプログラム設定"), taskStyle(platform::MsgIcon::Exclamation));
            return false;
        }
    }
    return true;
}

bool RunSettingsProgram(const QString &path)
{
    platform::Process process;
    if (!process.start(path))
        return false;
    // The end of the program ends the wait, whatever its exit code (259 included).
    process.waitForEnd();
    return true;
}

int AddInSetPrg(const QString &appPath, const QString &programName, const QString &gyName,
                AddInBlocks &target)
{
    const QString path = GetAddInSetPrg(appPath, programName);
    if (path.isEmpty())
        return 2;
    if (!QFileInfo(path).isFile()) {
        platform::ui().messageBox(QStringLiteral("設定プログラムを実行できません。"),
                                  QStringLiteral("アドインプログラム設定"),
                                  taskStyle(platform::MsgIcon::Stop));
        return 2;
    }
    // When the key cannot be written, the settings program is never started, so it cannot read an
    // earlier job's strings.
    if (!WriteAddInHandOff(gyName, target.AddInCount, target.AddInData))
        return 0;
    if (!RunSettingsProgram(path))
        return 0;
    // The answer is built on a copy, so target changes only after the answer is confirmed and fits
    // the job file.
    AddInBlocks answer = target;
    if (!AddJobAnswer(ReadAddInAnswer(), answer) || !AddInAnswerFitsJobFile(answer))
        return 0;
    target = answer;
    return 1;
}

} // namespace jobs
