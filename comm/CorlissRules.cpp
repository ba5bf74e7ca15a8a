/*
 * Holds the communication library's rules that need no window: settings key names, port name and
 * speed checks, result and caption texts, log file names, reading and cleaning the mode settings,
 * path text helpers, width file lookup, and send planning. planSend and planChosenFile both end in
 * planTerminalSide. That step picks the terminal name and decides whether a field list is needed.
 * It then opens the file with its width list through readSendPair and sets the refusal code. The
 * path helpers split only on "/", and extensionOf, withExtension and findFldFile are built on
 * folderPart and fileNamePart.
 */
#include "CorlissRules.h"

#include "platform/WindowPlacement.h"

#include <algorithm>

#include "comm/SetFolderRules.h"
#include "comm/YmTxFileType.h"
#include "platform/Cp932.h"
#include "platform/PrivateFolder.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <unistd.h>

namespace comm {

QString commSettingsKey()
{
    return QStringLiteral("Software\\Vestrane\\Dunmere通信ﾗｲｾﾝｽ\\CorlissDll");
}

QString portSubkey(const QString &portName)
{
    return commSettingsKey() + QLatin1Char('\\') + portName;
}

QString libraryCaption()
{
    return QStringLiteral("Corliss通信");
}

QString portOpenFailureLine(const QString &portName, const platform::PortOpenFailure &failure)
{
    // The variable is named after the port, so "COM3" gives HARBROOK_PORT_COM3 and the line tells
    // the operator exactly which variable to set.
    const QString variable = QStringLiteral("HARBROOK_PORT_") + portName;
    QString source;
    // None returns at once without a device path, since nothing was tried; the other three sources
    // share the closing line that names the path that would not open.
    switch (failure.device.source) {
    case platform::DeviceSource::None:
        return QStringLiteral("%1: no device for this port: %2").arg(portName, failure.reason);
    case platform::DeviceSource::Environment:
        source = QStringLiteral("set by ") + variable;
        break;
    case platform::DeviceSource::Store:
        source = QStringLiteral("the value Device under %1 in the settings store").arg(portSubkey(portName));
        break;
    case platform::DeviceSource::Default:
        source = QStringLiteral("the default for %1; %2 or the store value Device names another")
                     .arg(portName, variable);
        break;
    }
    return QStringLiteral("%1: cannot open %2 (%3): %4")
        .arg(portName, failure.device.path, source, failure.reason);
}

std::optional<int> portNumber(const QByteArray &portName)
{
    // Lengths 4 and 5 admit one or two digits after "COM": "COM03" parses to 3 and is accepted,
    // while "COM10" parses to 10 and is then refused by the range check below.
    if (portName.size() != 4 && portName.size() != 5)
        return std::nullopt;
    // The prefix is compared upper-cased, so "com1" and "Com1" are accepted as well.
    if (portName.left(3).toUpper() != "COM")
        return std::nullopt;
    int number = 0;
    for (const char c : portName.mid(3)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 9)
        return std::nullopt;
    return number;
}

bool isSupportedSpeed(int speed)
{
    // Only these six exact rates pass; any other value, including 0 or a negative one, is refused.
    constexpr std::array<int, 6> speeds{9600, 19200, 38400, 57600, 115200, 460800};
    for (const int s : speeds) {
        if (s == speed)
            return true;
    }
    return false;
}

// Order decides the code. Not ready gives 4 before the handle is looked at, and a mismatch gives 3
// before -1 is tested. So handle -1 against open handle 5 gives 3, and -1 gives 1 only when the
// open handle is also -1.
int transferGuard(bool ready, int handle, int openHandle, bool busy)
{
    if (!ready)
        return 4;
    if (handle != openHandle)
        return 3;
    if (handle == -1)
        return 1;
    if (busy)
        return 4;
    return 0;
}

std::optional<QString> resultText(int code)
{
    // Codes 1 and 2 yield nothing, so no box is shown for them; 9 and every other unlisted code
    // fall to the default text.
    switch (code) {
    case 0:
        return QStringLiteral("正常終了");
    case 1:
    case 2:
        return std::nullopt;
    case 3:
        return QStringLiteral("指定通信ハンドル不良");
    case 4:
        return QStringLiteral("実行エラー（通信中）");
    case 5:
        return QStringLiteral("指定フォルダが存在しない");
    case 6:
        return QStringLiteral("送信ファイルが無い");
    case 7:
        return QStringLiteral("ﾌｨｰﾙﾄﾞﾌｧｲﾙ(ﾃﾞｰﾀ)ｴﾗｰ");
    case 8:
        return QStringLiteral("ＢＨＴファイル名が不良");
    case 10:
        return QStringLiteral("送信データエラー");
    case 11:
        return QStringLiteral("ディスク空き容量不足");
    case 12:
        return QStringLiteral("ファイルアクセスエラー");
    case 13:
        return QStringLiteral("タイムアウト");
    case 14:
        return QStringLiteral("リトライエラー");
    case 15:
        return QStringLiteral("受信フィールドエラー");
    case 16:
        return QStringLiteral("受信データエラー");
    case 17:
        return QStringLiteral("受信バッファ読み取りエラー");
    case 18:
        return QStringLiteral("送信バッファ書き込みエラー");
    default:
        return QStringLiteral("通信エラー発生");
    }
}

QString operationCaption(int kind)
{
    // Kinds 0 to 5 have their own captions; 6 and any other value, negative ones included, get the
    // default caption.
    switch (kind) {
    case 0:
        return QStringLiteral("プログラム転送");
    case 1:
        return QStringLiteral("業務設定データ送信");
    case 2:
        return QStringLiteral("業務設定データ受信");
    case 3:
        return QStringLiteral("マスターファイル送信");
    case 4:
        return QStringLiteral("マスターファイル受信");
    case 5:
        return QStringLiteral("データ送信");
    default:
        return QStringLiteral("データ受信");
    }
}

platform::MsgStyle resultStyle(int code)
{
    platform::MsgStyle style;
    style.foreground = true;
    // Every style is foreground; only code 0 gets the information icon and task modality, while an
    // error keeps the modality MsgStyle starts with.
    if (code == 0) {
        style.icon = platform::MsgIcon::Information;
        style.modality = platform::MsgModality::Task;
    } else {
        style.icon = platform::MsgIcon::Stop;
    }
    return style;
}

QString logFileName(const QString &logFolder, const QString &portName, int logFileMode, const QDate &date)
{
    // Mode 0 names a file per day and mode 2 per year; 1 and any other value per month. The pieces
    // are joined with no separator, so logFolder must already end in "/", as readModeSettings
    // guarantees.
    const QString format = logFileMode == 0   ? QStringLiteral("_yyyy_MM_dd")
                           : logFileMode == 2 ? QStringLiteral("_yyyy")
                                              : QStringLiteral("_yyyy_MM");
    return logFolder + QStringLiteral("CRL") + portName + date.toString(format) + QStringLiteral(".log");
}

namespace {

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

TComModeSettings readModeSettings(platform::TRegistry &registry)
{
    TComModeSettings s;
    // When the key cannot be opened every field keeps its default, so all three folders stay empty
    // and incompleteSettingsMessage reports the receive folder first.
    if (!registry.OpenKeyReadOnly(commSettingsKey()))
        return s;
    s.DspMode = registry.ReadBool(QStringLiteral("DspMode")).value_or(s.DspMode);
    s.CsvRcvDat = registry.ReadBool(QStringLiteral("CsvRcvDat")).value_or(s.CsvRcvDat);
    s.LastSpace = registry.ReadBool(QStringLiteral("LastSpace")).value_or(s.LastSpace);
    s.DblQuoted = registry.ReadBool(QStringLiteral("DblQuoted")).value_or(s.DblQuoted);
    s.AddZero = registry.ReadBool(QStringLiteral("AddZero")).value_or(s.AddZero);
    s.LogEnable = registry.ReadBool(QStringLiteral("LogEnable")).value_or(s.LogEnable);
    s.LogFileMode = registry.ReadInteger(QStringLiteral("LogFileMode")).value_or(s.LogFileMode);
    s.LogFolder = registry.ReadString(QStringLiteral("LogFolder")).value_or(QString());
    s.DefRxFolder = registry.ReadString(QStringLiteral("DefRxFolder")).value_or(QString());
    s.DefTxFolder = registry.ReadString(QStringLiteral("DefTxFolder")).value_or(QString());
    registry.CloseKey();

    // Folders are checked after the key is closed. A network folder is cleared only as receive or
    // send folder; the log folder is only required to exist.
    if (!isFolder(s.LogFolder))
        s.LogFolder.clear();
    for (QString *folder : {&s.DefRxFolder, &s.DefTxFolder}) {
        if (isNetworkFolder(*folder) || !isFolder(*folder))
            folder->clear();
    }
    // Separators are added last: withSeparator leaves an empty folder empty, so a cleared folder
    // still counts as missing.
    s.LogFolder = withSeparator(s.LogFolder);
    s.DefRxFolder = withSeparator(s.DefRxFolder);
    s.DefTxFolder = withSeparator(s.DefTxFolder);
    return s;
}

std::optional<QString> incompleteSettingsMessage(const TComModeSettings &settings)
{
    // The first failing rule wins; the log folder matters only while logging is on, then receive,
    // then send.
    if (settings.LogEnable && settings.LogFolder.isEmpty())
        return QStringLiteral("通信履歴保存フォルダを設定してください。");
    if (settings.DefRxFolder.isEmpty())
        return QStringLiteral("受信デフォルトフォルダを設定してください。");
    if (settings.DefTxFolder.isEmpty())
        return QStringLiteral("送信デフォルトフォルダを設定してください。");
    return std::nullopt;
}

QString withSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code unit at or below 0x20 counts as blank, control characters included; text made
    // only of blanks gives an empty string.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString folderPart(const QString &path)
{
    // With no "/", lastIndexOf gives -1, so folderPart is empty and fileNamePart is the whole
    // path; "/a/b.txt" splits into "/a/" and "b.txt".
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString fileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString extensionOf(const QString &name)
{
    const QString file = fileNamePart(name);
    // The dot is sought only in the file name, so "/a.b/c" has no extension; "x.tar.gz" gives
    // ".gz" and ".profile" the whole name.
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot);
}

QString withExtension(const QString &path, const QString &extension)
{
    // The old extension is cut by its length and the new one appended: "/d/DATA.TXT" with ".fld"
    // becomes "/d/DATA.fld"; a name without an extension just gains it.
    return path.left(path.size() - extensionOf(path).size()) + extension;
}

QString findFldFile(const QString &pcFile)
{
    // A path ending in "/" names no file, so there is no width file to look for.
    if (fileNamePart(pcFile).isEmpty())
        return {};
    const QString exact = withExtension(pcFile, QStringLiteral(".fld"));
    if (QFileInfo(exact).isFile())
        return exact;
    const QString wanted = fileNamePart(exact);
    const QString folder = folderPart(exact);
    // The folder is scanned only when the exact name is absent. Hidden files count, and the first
    // case-insensitive match in listing order is taken. With no folder part the current folder is
    // searched, and the bare name is returned.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder + name;
    }
    return {};
}

QString readFldFile(const QString &pcFile)
{
    const QString path = findFldFile(pcFile);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reading is capped so a file without line breaks is not read whole; a CR left from CR LF is
    // then removed by trimBlanks, so "20,78\r\n" gives "20,78".
    QByteArray line = file.readLine(64 * 1024);
    const qsizetype end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    return trimBlanks(platform::cp932::decode(line));
}

bool isValidBhtName(const QString &bhtName)
{
    // Lengths are CP932 bytes, not characters: "MASTER.DAT" is 10 bytes with a 4-byte extension
    // and passes, while "DATA.JSON" fails on its 5-byte extension.
    if (bhtName.isEmpty() || platform::cp932::byteLength(bhtName) > 12)
        return false;
    return platform::cp932::byteLength(extensionOf(bhtName)) <= 4;
}

bool sendsWithoutFieldList(const QString &bhtName)
{
    // Exactly the files the engine sends as binary: any other would be refused there for want of
    // a field list, or need one it never uses.
    return sendsAsBinary(upperAscii(extensionOf(bhtName)));
}

namespace {

// Terminal name, field list and the file opened, the checks both ways of choosing the file share.
void planTerminalSide(SendPlan &plan, const QString &bhtName, const QString &pcFile, bool preferGivenFields,
                      const PairWait &wait)
{
    // An empty terminal name falls back to the PC file's name, upper-cased.
    plan.bhtFile = bhtName.isEmpty() ? upperAscii(fileNamePart(pcFile)) : bhtName;
    if (!isValidBhtName(plan.bhtFile)) {
        plan.code = 8;
        return;
    }
    const bool binary = sendsWithoutFieldList(plan.bhtFile);
    if (binary)
        plan.fieldList.clear();
    // The width file supplies the list for record data when the caller does not prefer the given
    // list, as for a chosen file, or when none was given.
    const bool fromWidthFile = !binary && (!preferGivenFields || plan.fieldList.isEmpty());
    SendPair pair = readSendPair(pcFile, fromWidthFile, wait);
    if (fromWidthFile)
        plan.fieldList = pair.fieldList;
    // A refusal reason from readSendPair outranks a missing field list; code 7 applies only
    // without a reason. Otherwise the pair's own code stands and the opened file is kept.
    if (!pair.reason.isEmpty()) {
        plan.code = pair.code;
        plan.reason = pair.reason;
    } else if (!binary && plan.fieldList.isEmpty()) {
        plan.code = 7;
    } else {
        plan.code = pair.code;
        plan.file = std::move(pair.file);
    }
}

} // namespace

SendPlan planSend(const SendRequest &request, const PairWait &wait)
{
    SendPlan plan;
    plan.txFile = request.pcPath;
    // Trimming first means a field list of blanks alone counts as none and is read from the width
    // file.
    plan.fieldList = trimBlanks(request.fieldList);
    const QString bhtName = upperAscii(request.bhtName);
    QString folder = folderPart(request.pcPath);
    // A path naming no file asks the operator, starting in the path's folder or, with none, the
    // default send folder.
    if (fileNamePart(request.pcPath).isEmpty()) {
        plan.chooseFile = true;
        plan.dialogFolder = folder.isEmpty() ? withSeparator(request.defTxFolder) : folder;
        return plan;
    }
    // A bare file name is resolved against the default send folder: "DATA.TXT" with "/tx" becomes
    // "/tx/DATA.TXT".
    if (folder.isEmpty()) {
        folder = withSeparator(request.defTxFolder);
        plan.txFile = folder + request.pcPath;
    }
    // The folder is checked before the file, so a missing folder reports 5 rather than 6.
    if (!isFolder(folder)) {
        plan.code = 5;
        return plan;
    }
    const QFileInfo file(plan.txFile);
    if (!file.exists() || file.isDir()) {
        plan.code = 6;
        return plan;
    }
    planTerminalSide(plan, bhtName, plan.txFile, true, wait);
    return plan;
}

SendPlan planChosenFile(const QString &chosen, const QString &bhtName, const PairWait &wait)
{
    SendPlan plan;
    plan.txFile = chosen;
    // preferGivenFields is false and the plan's list starts empty, so record data always takes its
    // list from the width file; a file gone by now is reported through readSendPair's code.
    planTerminalSide(plan, upperAscii(bhtName), chosen, false, wait);
    return plan;
}

QString transferTempFolder()
{
    // The folder is named per effective user id, so users do not share it; an empty result stays
    // empty instead of becoming "/".
    const QString folder = platform::privateTempFolder(QStringLiteral("Dunmere-%1").arg(::geteuid()));
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

QPoint progressWindowPosition(const std::optional<QPoint> &stored, const QRect &owner, const QSize &size,
                              const QRect &screen)
{
    // A stored position is used as it is, without being checked against the screen; otherwise the
    // window is centred over the owner when its rectangle is valid, else over the screen.
    if (stored)
        return *stored;
    return windowplacement::centredOver(size, owner.isValid() ? owner : screen, screen);
}

} // namespace comm
