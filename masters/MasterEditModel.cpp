/*
 * Edits a master of fixed-width records through a working copy held in store_ (the file TmpMst),
 * one page of PageRows records at a time, starting at record DTop. openFile resolves the path,
 * undoes interrupted saves under a MasterLock, reads the widths and copies the records into the
 * working copy. saveFile hands the copy to saveMasterFiles. cells_ holds the grid's text, shown_
 * what was last loaded or written, read_ the record bytes behind each row, and changed_ the rows
 * to write back. The row after the DLineCnt loaded rows is the entry row for a new record:
 * takeEntryRow checks it and writes the page before any move, insert, delete or send.
 */
#include "MasterEditModel.h"

#include "common/FerPrgLib.h"
#include "masters/file/WidthFile.h"
#include "masters/save/MasterFolder.h"
#include "masters/save/MasterLock.h"
#include "masters/save/MasterSave.h"
#include "masters/save/SaveRecovery.h"
#include "platform/AtomicFile.h"
#include "platform/FileErrorReason.h"
#include "platform/HeldFile.h"
#include "platform/PrivateFolder.h"
#include "platform/UiService.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace masters {

namespace {

const QString WorkingCopyPrefix = QStringLiteral("Mst");

platform::MsgStyle warningStyle()
{
    platform::MsgStyle style;
    style.icon = platform::MsgIcon::Exclamation;
    style.modality = platform::MsgModality::Task;
    style.foreground = true;
    return style;
}

platform::MsgStyle stopStyle()
{
    platform::MsgStyle style;
    style.icon = platform::MsgIcon::Stop;
    return style;
}

platform::MsgStyle questionStyle()
{
    platform::MsgStyle style;
    style.icon = platform::MsgIcon::Question;
    style.buttons = platform::MsgButtons::YesNo;
    return style;
}

} // namespace

MasterEditModel::MasterEditModel(platform::UiService &ui) : ui_(ui)
{
    // Without a temporary folder, TmpMst stays empty, and newFile and openFile then report a file
    // error.
    const QString folder = platform::userTempFolder();
    if (folder.isEmpty())
        return;
    // Working copies from earlier runs that no HeldFile holds are removed before a new one is
    // created.
    platform::HeldFile::removeUnheld(folder, WorkingCopyPrefix);
    workingName_ = std::make_unique<platform::HeldFile>();
    if (workingName_->create(folder, WorkingCopyPrefix))
        TmpMst = workingName_->path();
}

MasterEditModel::~MasterEditModel() = default;

bool MasterEditModel::fileError(const QString &reason)
{
    // The return is always false, so callers can return the error straight away.
    ui_.messageBox(reason.isEmpty() ? FileErrorText : FileErrorText + QStringLiteral("\r\n") + reason,
                   FileErrorCaption, stopStyle());
    return false;
}

bool MasterEditModel::refuseFiles(const Recovery &recovery, bool saving)
{
    if (recovery.status == Recovery::Status::Failed)
        return fileError(recovery.error);
    ui_.messageBox(recovery.refusalText(saving), FileErrorCaption, stopStyle());
    return false;
}

QString MasterEditModel::cell(int row, int column) const
{
    // Rows and columns are counted from 1, and anything outside the page gives an empty string.
    if (row < 1 || row > PageRows || column < 1 || column > FldCnt())
        return {};
    return cells_[row - 1][column - 1];
}

QString MasterEditModel::numberText(int row) const
{
    // This gives record numbers for the loaded rows and the entry row: with DTop 11, row 3 shows
    // "13".
    if (!EditFlag || row < 1 || row > DLineCnt + 1 || row > PageRows)
        return {};
    return QString::number(DTop + row - 1);
}

QStringList MasterEditModel::rowCells(int row) const
{
    // There is no range check here, so row must lie between 1 and PageRows.
    QStringList cells;
    for (int c = 0; c < FldCnt(); ++c)
        cells << cells_[row - 1][c];
    return cells;
}

void MasterEditModel::clearPage()
{
    for (int r = 0; r < PageRows; ++r) {
        cells_[r].fill(QString());
        shown_[r].fill(QString());
        read_[r].clear();
        changed_[r] = false;
    }
    DLineCnt = 0;
}

void MasterEditModel::followCell()
{
    // The cursor stays on loaded rows or the entry row: with DLineCnt 4 and a page of 10, rows 1
    // to 5. The column bound is at least 1, so clamp still gets a valid range when there are no
    // fields.
    TmpRow = std::clamp(TmpRow, 1, std::min(DLineCnt + 1, PageRows));
    TmpCol = std::clamp(TmpCol, 1, std::max(FldCnt(), 1));
    TmpValue = cell(TmpRow, TmpCol);
}

bool MasterEditModel::newFile(const std::vector<int> &widths)
{
    closeFile();
    // Bad widths return false without a message.
    if (widths.empty() || static_cast<int>(widths.size()) > MaxFields ||
        recordLength(widths) > MaxRecordLength)
        return false;
    MstFld = widths;
    FldLen = recordLength(widths);
    // Each record takes FldLen plus 2 bytes in the working copy, which DispData relies on when it
    // splits a page.
    if (TmpMst.isEmpty() || !store_.create(TmpMst, FldLen + 2))
        return fileError(store_.errorString());
    DTop = 1;
    TmpCol = TmpRow = 1;
    TmpValue.clear();
    EditFlag = true;
    BhtName.clear();
    MstFileName.clear();
    return DispData();
}

bool MasterEditModel::openFile(const QString &path,
                               const std::function<std::optional<std::vector<int>>()> &askWidths)
{
    closeFile();
    // A link is followed for the records and for the width file alike: the pair is the target's, and
    // the master is saved there, however the name changes after.
    const QString target = platform::AtomicFile::followLinks(path).value_or(path);
    // The working copy is no master: opening it would empty what it is copied from.
    if (isRefusedMasterName(path) || isRefusedMasterName(target) || sameFile(path, TmpMst)) {
        // The message names the path given when that name is refused, and otherwise the link's
        // target.
        ui_.messageBox(openRefusalText(isRefusedMasterName(path) ? path : target), OpenDialogTitle,
                       warningStyle());
        return false;
    }
    QString error;
    std::optional<MasterFolder> folder = MasterFolder::open(path, &error);
    if (!folder)
        return fileError(error);
    // Another program's save of the master is waited for and one that was cut short is undone first;
    // the pair is then read while no save can replace it.
    MasterLock lock(folder->masterPath());
    const Recovery recovery = recoverInterruptedSaves(*folder, lock);
    if (!recovery.ok())
        return refuseFiles(recovery, false);
    const WidthFileRead widthFile = readWidthFile(folder->masterPath());
    std::vector<int> widths;
    switch (widthFile.status) {
    case WidthFileRead::Status::Invalid:
        ui_.messageBox(BadWidthsText, BadWidthsCaption, warningStyle());
        return false;
    case WidthFileRead::Status::Ok:
        widths = widthFile.widths;
        break;
    case WidthFileRead::Status::Missing: {
        // The lock is released while the operator chooses widths. On reacquiring, any status other
        // than Held or NoLockFile leads to a refusal built from a fresh recovery.
        lock.release(); // nobody waits for the operator
        const std::optional<std::vector<int>> asked = askWidths ? askWidths() : std::nullopt;
        if (!asked)
            return false;
        if (const MasterLock::Status status = lock.acquire();
            status != MasterLock::Status::Held && status != MasterLock::Status::NoLockFile)
            return refuseFiles(recoverInterruptedSaves(*folder, lock), false);
        widths = *asked;
        break;
    }
    }
    MstFld = widths;
    FldLen = recordLength(widths);
    // A value of -1 means every record has its line end. Otherwise this is the 0-based index of
    // the first record without one, shown to the operator counted from 1.
    qint64 unended = -1;
    // Read where the save will write: the name in the folder resolved above, no link followed since.
    const int masterFd = folder->openToRead(folder->masterName());
    // errno is taken at once, since the calls that follow can overwrite it.
    const int openCode = errno;
    const bool copied = masterFd >= 0 && !TmpMst.isEmpty() && store_.create(TmpMst, FldLen + 2) &&
                        store_.copyIn(masterFd, folder->masterPath()) &&
                        store_.findRecordWithoutLineEnd(unended);
    if (masterFd >= 0)
        ::close(masterFd);
    if (!copied) {
        const QString reason = masterFd < 0 ? platform::loggedFileErrorReason(QStringLiteral("cannot open"),
                                                                              folder->masterPath(), openCode)
                                            : store_.errorString();
        closeFile();
        return fileError(reason);
    }
    // Records of other widths, or lines ended by LF alone, would show shifted into the wrong fields.
    if (unended >= 0) {
        closeFile();
        ui_.messageBox(lineEndRefusal(unended + 1), FileErrorCaption, stopStyle());
        return false;
    }
    // The name is kept as given, not as resolved, because saveFile compares later names against
    // it.
    MstFileName = path;
    folder_ = std::make_unique<MasterFolder>(std::move(*folder));
    DTop = 1;
    TmpCol = TmpRow = 1;
    TmpValue.clear();
    EditFlag = true;
    BhtName.clear();
    if (!recovery.leftAlone.isEmpty()) {
        lock.release(); // nobody waits for the operator
        ui_.messageBox(recovery.leftAloneText(), FileErrorCaption, warningStyle());
    }
    return DispData();
}

bool MasterEditModel::saveFile(const QString &path)
{
    // The master open is saved where it was resolved to; any other name is resolved now, once.
    const bool open =
        folder_ && QFileInfo(path).absoluteFilePath() == QFileInfo(MstFileName).absoluteFilePath();
    const QString target =
        open ? folder_->masterPath() : platform::AtomicFile::followLinks(path).value_or(path);
    if (isRefusedMasterName(path) || isRefusedMasterName(target) || sameFile(path, TmpMst)) {
        ui_.messageBox(saveRefusalText(isRefusedMasterName(path) ? path : target), SaveRefusalCaption,
                       warningStyle());
        return false;
    }
    QString error;
    std::unique_ptr<MasterFolder> chosen;
    if (!open) {
        std::optional<MasterFolder> folder = MasterFolder::open(path, &error);
        if (!folder)
            return fileError(error);
        chosen = std::make_unique<MasterFolder>(std::move(*folder));
    }
    bool busy = false;
    // A busy master is reported as a refusal to save, and any other failure as a file error.
    if (!saveMasterFiles(store_, open ? *folder_ : *chosen, MstFld, &error, &busy))
        return busy ? refuseFiles(Recovery{Recovery::Status::Busy, target, {}, {}}, true) : fileError(error);
    // folder_ is replaced only after a successful save, so a failed save under another name leaves
    // the open master's folder in place.
    if (chosen)
        folder_ = std::move(chosen);
    MstFileName = path;
    ChangeFlag = false;
    return true;
}

void MasterEditModel::closeFile()
{
    if (store_.isOpen()) {
        // The copy of a closed master stays no longer than it is needed.
        store_.truncate(0);
        store_.close();
    }
    folder_.reset();
    EditFlag = false;
    ChangeFlag = false;
    clearPage();
    DTop = 1;
    EndPage = false;
}

// The return is 0 when there is nothing to take (not editing, full page or empty entry row), 1
// when every field of the entry row is filled, and 2 when only some are. For example, with three
// fields and field 2 empty, the message names field 2, the cursor moves there, and the result is
// 2.
int MasterEditModel::ChkInpData()
{
    if (!EditFlag || DLineCnt >= PageRows)
        return 0;
    const int row = DLineCnt + 1;
    int firstEmpty = 0;
    bool anyFilled = false;
    for (int c = 1; c <= FldCnt(); ++c) {
        if (cell(row, c).isEmpty()) {
            if (firstEmpty == 0)
                firstEmpty = c;
        } else {
            anyFilled = true;
        }
    }
    if (firstEmpty == 0)
        return 1;
    if (!anyFilled)
        return 0;
    // DTop + DLineCnt is the entry row's record number: with DTop 1 and four rows loaded, record
    // 5.
    ui_.messageBox(entryRowMessage(DTop + DLineCnt, firstEmpty), QStringLiteral("入力エラー"),
                   warningStyle());
    TmpRow = row;
    TmpCol = firstEmpty;
    TmpValue = cell(TmpRow, TmpCol);
    return 2;
}

bool MasterEditModel::WriteData(int extra)
{
    if (!EditFlag)
        return false;
    // An extra of 1 adds the entry row: with DLineCnt 4, rows 1 to 5 are considered, and row 5 is
    // marked for writing.
    const int rows = std::min(DLineCnt + extra, PageRows);
    if (extra > 0 && DLineCnt < PageRows)
        changed_[DLineCnt] = true;
    for (int r = 1; r <= rows; ++r) {
        if (!changed_[r - 1])
            continue;
        QStringList shown;
        for (int c = 0; c < FldCnt(); ++c)
            shown << shown_[r - 1][c];
        const QByteArray record = encodeEditedRecord(rowCells(r), shown, read_[r - 1], MstFld);
        // If a write fails, DLineCnt stays as it was and the rows not yet written keep their
        // marks.
        if (!store_.writeRecord(recordOf(r), record))
            return fileError(store_.errorString());
        changed_[r - 1] = false;
        // After the write, shown_ and read_ follow the record, so the next edit is compared
        // against what the working copy now holds.
        shown_[r - 1] = cells_[r - 1];
        read_[r - 1] = record.left(FldLen);
    }
    DLineCnt = rows;
    return true;
}

bool MasterEditModel::DispData()
{
    clearPage();
    QByteArray records;
    // DTop is counted from 1, so the read starts at 0-based record DTop - 1.
    const bool read = store_.readRecords(DTop - 1, PageRows, records);
    const int length = FldLen + 2;
    const int n = read ? static_cast<int>(records.size() / length) : 0;
    for (int r = 0; r < n; ++r) {
        read_[r] = records.mid(static_cast<qsizetype>(r) * length, FldLen);
        const QStringList cells = decodeRecord(read_[r], MstFld);
        for (int c = 0; c < FldCnt(); ++c)
            cells_[r][c] = shown_[r][c] = cells.at(c);
    }
    DLineCnt = n;
    // For example, with 25 records, DTop 11 leaves 15 records to show (not the end page), while
    // DTop 21 leaves 5 (the end page).
    EndPage = store_.count() - (DTop - 1) <= PageRows;
    followCell();
    // A failed read leaves the page empty and shows the error.
    return read || fileError(store_.errorString());
}

bool MasterEditModel::takeEntryRow()
{
    const int entry = ChkInpData();
    // The result of 0 or 1 becomes WriteData's extra, so a fully filled entry row is appended, and
    // changed loaded rows are written either way.
    return entry != 2 && WriteData(entry);
}

QString MasterEditModel::MasterGridSetEditText(int row, int column, const QString &text)
{
    if (!EditFlag || row < 1 || row > std::min(DLineCnt + 1, PageRows) || column < 1 || column > FldCnt())
        return cell(row, column);
    // The text is cut to the column's byte width before it is stored or compared.
    const QString cut = CutToBytes(text, MstFld[column - 1]);
    // ChangeFlag compares with the value the cell had when the cursor reached it, and changed_
    // compares with the last loaded or written value.
    if (cut != TmpValue)
        ChangeFlag = true;
    if (cut != shown_[row - 1][column - 1])
        changed_[row - 1] = true;
    cells_[row - 1][column - 1] = cut;
    return cut;
}

QString MasterEditModel::cancelCellEdit()
{
    if (EditFlag && TmpRow >= 1 && TmpRow <= PageRows && TmpCol >= 1 && TmpCol <= FldCnt())
        cells_[TmpRow - 1][TmpCol - 1] = TmpValue;
    return cell(TmpRow, TmpCol);
}

void MasterEditModel::MasterGridClick(int row, int column)
{
    TmpRow = row;
    TmpCol = column;
    followCell();
}

void MasterEditModel::MasterGridKeyPress()
{
    // The cursor moves only past a filled cell, going right until the last field and then back to
    // field 1.
    if (!EditFlag || cell(TmpRow, TmpCol).isEmpty())
        return;
    if (TmpCol < FldCnt()) {
        ++TmpCol;
        TmpValue = cell(TmpRow, TmpCol);
        return;
    }
    TmpCol = 1;
    // A filled first field makes the row a record: the entry row is counted and written, then the
    // cursor moves down, or the page scrolls one record when on the last row.
    if (!cell(TmpRow, 1).isEmpty()) {
        if (TmpRow > DLineCnt) {
            changed_[TmpRow - 1] = true;
            DLineCnt = TmpRow;
        }
        if (!WriteData(0))
            return;
        if (TmpRow == PageRows)
            ++DTop;
        else
            ++TmpRow;
        DispData();
    }
    TmpValue = cell(TmpRow, TmpCol);
}

void MasterEditModel::BackPaeBtnClick()
{
    if (!EditFlag || DTop < 2 || !takeEntryRow())
        return;
    // The page start does not go below 1: DTop 5 goes back to 1.
    DTop = std::max<qint64>(1, DTop - PageRows);
    DispData();
}

void MasterEditModel::BackBtnClick()
{
    if (!EditFlag || DTop < 2 || !takeEntryRow())
        return;
    --DTop;
    DispData();
}

void MasterEditModel::NextBtnClick()
{
    // DTop cannot pass the last record, so at least one record stays on the page.
    if (!EditFlag || DTop >= store_.count() || !takeEntryRow())
        return;
    ++DTop;
    DispData();
}

void MasterEditModel::NextPageBtnClick()
{
    if (!EditFlag || EndPage || !takeEntryRow())
        return;
    DTop += PageRows;
    DispData();
}

void MasterEditModel::InsBtnClick()
{
    if (!EditFlag || !takeEntryRow() || store_.count() == 0)
        return;
    // The current row is at most the entry row, so the place is at most the end.
    const qint64 place = std::min(recordOf(TmpRow), store_.count());
    // On failure the page is still reloaded so that it shows what the working copy holds.
    if (!store_.insertRecord(place, encodeRecord({}, MstFld))) {
        fileError(store_.errorString());
        DispData();
        return;
    }
    ChangeFlag = true;
    DispData();
}

void MasterEditModel::DelBtnClick()
{
    if (!EditFlag || TmpRow > DLineCnt)
        return;
    const qint64 record = recordOf(TmpRow);
    // The question comes before the entry row is taken, so answering No writes nothing.
    if (ui_.messageBox(deleteQuestion(record + 1), DeleteCaption, questionStyle()) !=
        platform::MsgResult::Yes)
        return;
    if (!takeEntryRow())
        return;
    if (!store_.removeRecord(record)) {
        fileError(store_.errorString());
        DispData();
        return;
    }
    ChangeFlag = true;
    // A page left without records shows the page before.
    if (DTop > 1 && DTop - 1 >= store_.count())
        DTop = std::max<qint64>(1, DTop - PageRows);
    DispData();
}

bool MasterEditModel::prepareSend()
{
    if (!EditFlag || !takeEntryRow() || store_.count() == 0)
        return false;
    // A name is proposed only when none is set, so a name already set is kept for later sends.
    if (BhtName.isEmpty())
        BhtName = proposedBhtName(MstFileName);
    return true;
}

} // namespace masters
