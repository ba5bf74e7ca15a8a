/*
 * Sends a PC file to a terminal over YMODEM with CRC. TxOpen opens the file, classifies it by its
 * upper-case extension, sizes it and prepares the first header frame. After that, TxProc is
 * polled: it hands each received byte to TxByte, a state machine driven by 'C', ACK, NAK and CAN,
 * or it calls TxTimeOut when nothing arrived. Record files (DATA, CSV) go as two batches: first an
 * FLD text under the name with .FLD, then the data itself, whose header waits in DatBuf until S24.
 * Other files go as one batch from S30. Every step builds its frame into TxBuf and TxSize, which
 * TxSend, TxRetry and TxTimeOut resend, and those three share the failure count C2 and the wait
 * Tmr.
 */
#include "YmThread.h"

#include "comm/SendPair.h"
#include "comm/YmCsvRecord.h"
#include "comm/YmFld.h"
#include "comm/YmFrames.h"
#include "comm/YmTxFileType.h"
#include "platform/Cp932.h"

#include <QFileInfo>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <vector>

namespace {

// The wait for the terminal's first answer after TxOpen; every later step and every resend waits
// AnswerMs instead.
constexpr quint32 FirstAnswerMs = 60000;
constexpr quint32 AnswerMs = 3000;
// The tenth NAK or time-out in a row, counted in C2, ends the transfer with CAN CAN.
constexpr int MaxRetries = 10;

// Upper-case extension with its dot, empty when the name has none.
QString upperExt(const QString &name)
{
    // The last dot wins, so "a.b.dat" gives ".DAT".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

// The states that wait for the terminal's 'C'; all other sender states wait for an ACK.
bool awaitsInvitation(TYmComStat state)
{
    return state == TYmComStat::S20 || state == TYmComStat::S22 || state == TYmComStat::S30 ||
           state == TYmComStat::S32 || state == TYmComStat::S41;
}

// Replaces the last extension with .FLD, or appends it when there is none: "ABC.DAT" and "ABC"
// both give "ABC.FLD".
QString withFldExt(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".FLD");
}

} // namespace

// Holds only after TxOpen has set Ext; since Ext is upper-cased, ".bnf" matches too.
bool TYmThread::IsBnf() const
{
    return Ext == u".BNF";
}

QString TYmThread::TxLabel(const QString &what) const
{
    return IsBnf() ? QStringLiteral("業務設定 ") + what : BhtFName + u' ' + what;
}

// Opens file on the PC file: opened, where the library handed it over, else TxFName.
bool TYmThread::OpenTxFile(QFile &file, const comm::OpenedFile *opened)
{
    // With no file from the library, the path in TxFName is opened.
    if (opened == nullptr) {
        file.setFileName(TxFName);
        return file.open(QIODevice::ReadOnly);
    }
    // A descriptor of the engine's own, closed with the file, so that the library's may go.
    const int fd = ::fcntl(opened->fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // QFile owns fd only once the open succeeds; on failure the duplicate is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // Read from the start, whatever the library's reading left.
    return file.isSequential() || file.seek(0);
}

// Returns 0 when the first frame is ready, 6 if there is no file, 7 if the field list gives no
// record size, 12 if the file can't be opened, read or announced in 32 bits, and 9 if it is empty.
int TYmThread::TxOpen()
{
    // Held no longer than the open: once the engine has its own descriptor, the library's goes.
    const std::shared_ptr<const comm::OpenedFile> opened = std::move(TxOpened);
    // A file handed over by the library needs no path on disk.
    if (!opened && !QFileInfo::exists(TxFName))
        return 6;
    Ext = upperExt(BhtFName);
    const comm::TxFileClass cls = comm::txFileClass(Ext);
    FileType = cls.type;
    FNameCaption = IsBnf() ? QStringLiteral("業務設定 送信") : BhtFName + cls.label;
    DspFName();
    const bool recordData = FileType == TFileType::DATA || FileType == TFileType::CSV;
    if (recordData) {
        // With a record size of zero, the transfer ends before any file is opened.
        iRecSize = SetFields(FieldsDat);
        if (iRecSize == 0)
            return 7;
    }

    if (FileType == TFileType::CSV) {
        if (!OpenTxFile(Fdat, opened.get()))
            return 12;
        FdatOpen = true;
        // The announced size must be that of the converted records: each CSV line becomes iRecSize
        // bytes plus CR LF, so 3 lines with iRecSize 20 give fSize 66.
        comm::TextLineReader counter(Fdat);
        QByteArray line;
        qint64 lines = 0;
        while (counter.readLine(line))
            ++lines;
        // Seeking back lets CsvLines start again at the first line.
        if (counter.failed() || !Fdat.seek(0))
            return 12;
        iRecords = lines;
        fSize = (static_cast<qint64>(iRecSize) + 2) * lines;
        CsvLines = std::make_unique<comm::TextLineReader>(Fdat);
    } else {
        if (!OpenTxFile(Ftmp2, opened.get()))
            return 12;
        Ftmp2Open = true;
        fSize = Ftmp2.size();
        if (FileType == TFileType::DATA) {
            const qint64 line = static_cast<qint64>(iRecSize) + 2;
            // A trailing piece longer than the CR LF counts as a record: with iRecSize 10, fSize
            // 26 gives 2 records and fSize 30 gives 3.
            iRecords = fSize / line + (fSize % line > 2 ? 1 : 0);
        }
    }
    // The header and the FLD text announce sizes the terminal reads as 32-bit numbers.
    if (fSize > std::numeric_limits<qint32>::max())
        return 12;
    // Ceiling division: a size one byte over two full blocks needs 3 blocks.
    iEndBlock = static_cast<int>((fSize + comm::LongData - 1) / comm::LongData);
    // An empty file, or a CSV file with no lines, has nothing to send.
    if (iEndBlock == 0)
        return 9;

    const QByteArray name = platform::cp932::encode(BhtFName);
    if (!recordData) {
        // A single batch: the file's own header, sent on the first 'C' in S30.
        TxSize = static_cast<quint32>(comm::buildHeaderFrame(TxBuf.data(), crctable, name, fSize));
        GaugeMaxValue = iEndBlock;
        YmComStat = TYmComStat::S30;
    } else {
        // FieldsDat is replaced by the FLD text, which announces the name, size and record count.
        // That text is sent block by block by SetFldBlock.
        FieldsDat = comm::buildFldText(name, fSize, iRecords, FieldsDat, iNFields);
        GaugeMaxValue = FieldsDat.size() > comm::LongData ? 2 : 1;
        comm::buildHeaderFrame(TxBuf.data(), crctable, platform::cp932::encode(withFldExt(BhtFName)),
                               FieldsDat.size());
        // The data header is built aside, and S24 copies it into TxBuf once the FLD batch is done.
        std::array<char, comm::LongFrame> header{};
        comm::buildHeaderFrame(header.data(), crctable, name, fSize);
        std::memcpy(DatBuf.data(), header.data(), comm::ShortFrame);
        YmComStat = TYmComStat::S20;
    }
    DspGaugeInit();
    sBuf.clear();
    TxSize = comm::ShortFrame;
    C1 = 0;
    C2 = 0;
    Tmr = FirstAnswerMs;
    return 0;
}

// TxSend resends whatever the last step left in TxBuf, so a retry repeats the same frame.
void TYmThread::TxSend()
{
    ComWrite(TxBuf.data(), TxSize);
}

// Once a byte has been used, the rest of the read is dropped, except the byte after an ACK that
// moved to a state awaiting 'C'. For example, "ACK C" in S21 moves to S22, and the 'C' then sends
// the first FLD block.
void TYmThread::TxProc()
{
    if (EndProg)
        return;
    const int count = ComRead();
    if (count == 0) {
        TxTimeOut();
        return;
    }
    for (int i = 0; i < count && !EndProg; ++i) {
        const char byte = RxBuf[static_cast<size_t>(i)];
        // A receiver may send its 'C' right behind the ACK of a header or an EOT; dropping it
        // would stall the batch until the time-out.
        if (TxByte(byte) && !(byte == comm::ACK && awaitsInvitation(YmComStat)))
            return;
    }
}

// Returns true when the byte was used or ended the transfer, and false when the current state
// ignores it.
bool TYmThread::TxByte(char byte)
{
    using S = TYmComStat;
    const bool ack = byte == comm::ACK;
    const bool nak = byte == comm::NAK;
    const bool crc = byte == comm::CRC_C;
    // A CAN ends the transfer with code 2 in every state.
    if (byte == comm::CAN) {
        if (YmComStat == S::S20 || YmComStat == S::S30) {
            iBlockNo = 0;
            DspGauge();
        }
        EndWith(2);
        return true;
    }
    // Every step forward (a 'C' where one is awaited, else an ACK) restarts the answer time and the
    // count of NAKs and time-outs.
    if (crc ? awaitsInvitation(YmComStat) : ack && !awaitsInvitation(YmComStat)) {
        C2 = 0;
        Tmr = AnswerMs;
    }

    switch (YmComStat) {
    case S::S20:
    case S::S30:
        iBlockNo = 0;
        DspGauge();
        // Any other byte is ignored, but the gauge is still reset to zero.
        if (!crc)
            return false;
        DspLabel(TxLabel(QStringLiteral("送信開始")));
        TxSend();
        YmComStat = YmComStat == S::S20 ? S::S21 : S::S31;
        return true;
    case S::S21:
        if (ack) {
            // The header was accepted, so the first FLD block is prepared; it is sent on the 'C'
            // that follows.
            SetFldBlock();
            tw = TickNow();
            YmComStat = S::S22;
        } else if (nak) {
            TxRetry();
        }
        return ack || nak;
    case S::S22:
    case S::S32:
        if (nak) {
            // A NAK of a header ends the transfer with code 16 rather than a resend.
            EndWith(16);
            return true;
        }
        if (!crc)
            return false;
        DspLabel(TxLabel(QStringLiteral("送信中")));
        if (YmComStat == S::S22) {
            TxSend();
            YmComStat = S::S23;
            return true;
        }
        // If the data could not be read, the block builder has already sent CAN CAN and ended the
        // transfer.
        if (!(FileType == TFileType::CSV ? SetCsvBlock() : SetBinBlock()))
            return true;
        TxSend();
        YmComStat = S::S33;
        return true;
    case S::S23:
        if (nak) {
            TxRetry();
            return true;
        }
        if (!ack)
            return false;
        // Each ACK sends the next piece of FLD text; once the text is used up, EOT closes the
        // batch.
        if (!FieldsDat.isEmpty()) {
            SetFldBlock();
            TxSend();
        } else {
            TxBuf[0] = comm::EOT;
            TxSize = 1;
            TxSend();
            YmComStat = S::S24;
        }
        DspGauge();
        return true;
    case S::S24:
        if (nak) {
            TxRetry();
            return true;
        }
        if (!ack)
            return false;
        // The second batch begins: its header is sent on the next 'C' in S30, and the gauge now
        // counts data blocks.
        std::memcpy(TxBuf.data(), DatBuf.data(), comm::ShortFrame);
        TxSize = comm::ShortFrame;
        Progress.setGaugeMaximum(iEndBlock);
        Progress.setGaugePosition(0);
        tw = TickNow();
        YmComStat = S::S30;
        return true;
    case S::S31:
        if (ack) {
            tw = TickNow();
            YmComStat = S::S32;
        } else if (nak) {
            TxRetry();
        }
        return ack || nak;
    case S::S33:
        if (nak) {
            TxRetry();
            return true;
        }
        if (!ack)
            return false;
        // iBlockNo counts the data blocks built; when it reaches iEndBlock, EOT follows.
        if (iBlockNo < iEndBlock) {
            if (!(FileType == TFileType::CSV ? SetCsvBlock() : SetBinBlock()))
                return true;
            TxSend();
        } else {
            TxBuf[0] = comm::EOT;
            TxSize = 1;
            TxSend();
            YmComStat = S::S40;
        }
        DspGauge();
        return true;
    case S::S40:
        if (nak) {
            TxRetry();
            return true;
        }
        if (!ack)
            return false;
        DspGaugeEnd();
        // The EOT was accepted; a null header ends the session and is sent on the terminal's next
        // 'C'.
        TxSize = static_cast<quint32>(comm::buildNullHeader(TxBuf.data(), crctable));
        tw = TickNow();
        YmComStat = S::S41;
        return true;
    case S::S41:
        if (!crc)
            return false;
        TxSend();
        YmComStat = S::S42;
        return true;
    case S::S42:
        if (nak) {
            TxRetry();
            return true;
        }
        if (!ack)
            return false;
        DspLabel(TxLabel(QStringLiteral("送信終了")));
        EndWith(0);
        return true;
    default:
        return false;
    }
}

void TYmThread::TxRetry()
{
    ++C2;
    if (C2 >= MaxRetries) {
        SendCanCan();
        EndWith(14);
        return;
    }
    TxSend();
    Tmr = AnswerMs;
}

void TYmThread::TxTimeOut()
{
    // Unsigned difference: the interval stays right across the wrap of the tick count.
    if (TickNow() - tw < Tmr)
        return;
    // While the first 'C' of a record batch is still awaited there is no resend; the time-out ends
    // the transfer.
    if (YmComStat == TYmComStat::S20) {
        SendCanCan();
        EndWith(13);
        return;
    }
    ++C2;
    if (C2 < MaxRetries) {
        TxSend();
        Tmr = AnswerMs;
        return;
    }
    SendCanCan();
    EndWith(13);
}

// A piece up to ShortData goes in a short frame. A piece of LongData or more goes as a full long
// frame, with the rest kept for the next block. Anything in between goes as a long frame of its
// own length. The block number wraps through quint8, so block 256 is numbered 0.
void TYmThread::SetFldBlock()
{
    ++iBlockNo;
    const auto block = static_cast<quint8>(iBlockNo);
    const qsizetype left = FieldsDat.size();
    if (left <= comm::ShortData) {
        TxSize = static_cast<quint32>(comm::buildFrame(TxBuf.data(), crctable, block, FieldsDat.constData(),
                                                       static_cast<int>(left), comm::ShortData));
        FieldsDat.clear();
    } else if (left >= comm::LongData) {
        TxSize = static_cast<quint32>(comm::buildFrame(TxBuf.data(), crctable, block, FieldsDat.constData(),
                                                       comm::LongData, comm::LongData));
        FieldsDat.remove(0, comm::LongData);
    } else {
        TxSize = static_cast<quint32>(comm::buildFrame(TxBuf.data(), crctable, block, FieldsDat.constData(),
                                                       static_cast<int>(left), comm::LongData));
        FieldsDat.clear();
    }
}

// Reads are repeated until LongData bytes are gathered or the file ends, so a short read never
// yields a short block in the middle of the file.
bool TYmThread::SetBinBlock()
{
    std::array<char, comm::LongData> data{};
    qint64 got = 0;
    while (got < comm::LongData) {
        const qint64 n = Ftmp2.read(data.data() + got, comm::LongData - got);
        if (n < 0) {
            // Sending NUL blocks in place of unreadable data would be reported as a good transfer.
            SendCanCan();
            EndWith(12);
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    ++iBlockNo;
    TxSize = static_cast<quint32>(comm::buildFrame(TxBuf.data(), crctable, static_cast<quint8>(iBlockNo),
                                                   data.data(), static_cast<int>(got), comm::LongData));
    return true;
}

// CSV lines are converted into fixed records with CR LF and gathered in sBuf until it holds at
// least LongData bytes. One frame is sent from the front, and the rest waits in sBuf for the next
// block.
bool TYmThread::SetCsvBlock()
{
    std::vector<int> widths;
    widths.reserve(static_cast<size_t>(iNFields));
    for (int i = 0; i < iNFields; ++i)
        widths.push_back(Field[static_cast<size_t>(i)].Width);
    QByteArray line;
    // Without CsvLines, only the leftover in sBuf is sent.
    while (sBuf.size() < comm::LongData && CsvLines && CsvLines->readLine(line)) {
        sBuf += comm::csvLineToRecord(line, widths, DblQuotFlg);
        sBuf += "\r\n";
    }
    if (CsvLines && CsvLines->failed()) {
        SendCanCan();
        EndWith(12);
        return false;
    }
    ++iBlockNo;
    const auto block = static_cast<quint8>(iBlockNo);
    if (sBuf.size() >= comm::LongData) {
        TxSize = static_cast<quint32>(comm::buildFrame(TxBuf.data(), crctable, block, sBuf.constData(),
                                                       comm::LongData, comm::LongData));
        sBuf.remove(0, comm::LongData);
    } else {
        TxSize = static_cast<quint32>(comm::buildFrame(TxBuf.data(), crctable, block, sBuf.constData(),
                                                       static_cast<int>(sBuf.size()), comm::LongData));
        sBuf.clear();
    }
    return true;
}
