/*
 * Runs one transfer on the worker. Execute prepares the display, CRC table and port, opens the log
 * when asked, then sets up either the sender (TxOpen) or the receiver (the receive folder, both
 * temporary file names, state SS0) and loops in RunPasses until EndProg. Each pass first takes the
 * requests other threads raised through StopCom and EndCom, then either ends on a pending stop or
 * restarts the receiver from SS0 or SS1 and runs one send or receive step. ErrorNo is the outcome
 * every step shares, and FinishTransfer always runs last, publishing it before calling finished().
 */
#include "YmThread.h"

#include "comm/YmCsvRecord.h"
#include "comm/YmFrames.h"
#include "comm/YmLogFile.h"
#include "comm/YmRxStore.h"
#include "platform/Cp932.h"
#include "platform/UiService.h"

#include <QFileInfo>

TYmThread::TYmThread(platform::SerialPort &port, platform::Clock &clock, TransferProgress &progress,
                     const TransferStart &start)
    : Port(port), Clk(clock), Progress(progress), TxFlag(start.TxFlag), RxFolder(start.RxFolder),
      BhtFName(start.BhtFName), TxFName(start.TxFName), TxOpened(start.TxOpened), FieldsDat(start.FieldsDat),
      RcvMode(start.RcvMode), WriteMode(start.WriteMode), CsvFlg(start.CsvFlg), LastSpFlg(start.LastSpFlg),
      DblQuotFlg(start.DblQuotFlg), AddZeroFlg(start.AddZeroFlg), LogFlag(start.LogFlag),
      LogFile(start.LogFile), Tmp1File(start.Tmp1File), Tmp2File(start.Tmp2File)
{
}

TYmThread::~TYmThread()
{
    // A joinable std::thread that is destroyed calls std::terminate, and the worker uses this
    // object's members, so it is joined first.
    wait();
}

void TYmThread::start()
{
    // While a worker exists and has not been joined, a second call is ignored, so only one Execute
    // runs per object.
    if (!Worker.joinable())
        Worker = std::thread([this] { Execute(); });
}

void TYmThread::wait()
{
    // Joining from the worker itself would throw, for example when the object is released from
    // within finished(); the join is then skipped.
    if (Worker.joinable() && Worker.get_id() != std::this_thread::get_id())
        Worker.join();
}

void TYmThread::StopCom()
{
    StopRequested = true;
}

void TYmThread::EndCom()
{
    EndRequested = true;
}

TransferResult TYmThread::result() const
{
    // Result is written by the worker in FinishTransfer and read from other threads, hence the
    // lock on both sides.
    std::lock_guard lock(ResultMutex);
    return Result;
}

void TYmThread::Execute()
{
    try {
        if (TxFlag)
            DspTxStart();
        else
            DspRxWait();
        MakeCrcTable();
        Port.purge();

        bool run = true;
        if (LogFlag && !OpenLog())
            run = false;
        if (run && TxFlag) {
            FieldsDat.replace(',', ' ');
            FdatOpen = Ftmp1Open = Ftmp2Open = false;
            try {
                ErrorNo = TxOpen();
            } catch (const std::exception &e) {
                ShowError(QString::fromStdString(e.what()));
                // A throw from TxOpen that set no code of its own still has to end the transfer as
                // a failure.
                if (ErrorNo == 0)
                    ErrorNo = 12;
            }
            if (ErrorNo > 0) {
                WriteLog(ErrorNo);
                run = false;
            }
        } else if (run) {
            // Opened once for all files of the receive; a folder that cannot be opened is reported
            // by each store, not here.
            RxDir = std::make_unique<comm::ReceiveFolder>(RxFolder);
            Ftmp1.setFileName(Tmp1File);
            Ftmp2.setFileName(Tmp2File);
            FdatOpen = Ftmp1Open = Ftmp2Open = false;
            iRecords = 0;
            YmComStat = TYmComStat::SS0;
        }
        if (run) {
            fStop = false;
            EndProg = false;
            RcvFile.clear();
            // Starting tick of the first time-out measured by RxTimeOut and TxTimeOut.
            tw = TickNow();
            RunPasses();
        }
    } catch (const ECommError &e) {
        ShowError(e.message());
    } catch (const std::exception &e) {
        ShowError(QString::fromStdString(e.what()));
    } catch (...) {
        ShowError(QString());
    }
    // Reached after any exception too, so a result and finished() always follow.
    FinishTransfer();
}

bool TYmThread::OpenLog()
{
    FlogOpen = comm::openLogFile(Flog, LogFile) == 0;
    if (FlogOpen)
        return true;
    platform::MsgStyle style;
    style.icon = platform::MsgIcon::Stop;
    platform::ui().messageBox(LogFile +
                                  QStringLiteral("\r\nの通信履歴保存ファイル作成／アクセスできません。"),
                              QStringLiteral("ファイル作成／アクセスエラー"), style);
    // Without this the transfer would end with whatever code it started with, which reads as success.
    ErrorNo = 12;
    return false;
}

void TYmThread::RunPasses()
{
    while (true) {
        // EndProg is checked after the requests and again after the pass, so a request ends the
        // loop before any further port work.
        TakeRequests();
        if (EndProg)
            return;
        Pass();
        if (EndProg)
            return;
    }
}

void TYmThread::TakeRequests()
{
    // exchange consumes the request, so it acts once; an end request wins over a stop raised in
    // the same pass. No CAN and no log line are given while still in S00.
    if (EndRequested.exchange(false)) {
        ErrorNo = 1;
        if (YmComStat != TYmComStat::S00) {
            SendCanCan();
            WriteLog(1);
        }
        EndProg = true;
        return;
    }
    if (StopRequested.exchange(false)) {
        if (BetweenFiles()) {
            ErrorNo = 1;
            // Continuous receive has no other end: the log shows that the operator ended it.
            if (!TxFlag && RcvMode != 0) {
                BhtFName.clear();
                FileType = TFileType::Null;
                fSize = 0;
                WriteLog(1);
            }
            EndProg = true;
        } else {
            // In the middle of a file the stop is left to Pass, which sends CAN CAN and logs code
            // 2.
            fStop = true;
        }
    }
}

bool TYmThread::BetweenFiles() const
{
    // SS0 and SS1 come right after a file or a batch ended and before the next invitation: a stop
    // there interrupts no file, as in S00.
    return !TxFlag &&
           (YmComStat == TYmComStat::S00 || YmComStat == TYmComStat::SS0 || YmComStat == TYmComStat::SS1);
}

void TYmThread::Pass()
{
    if (fStop) {
        fStop = false;
        // A code already set (a failure logged earlier) is kept, with no second log line or CAN.
        if (ErrorNo == 0) {
            ErrorNo = 2;
            WriteLog(2);
            SendCanCan();
        }
        // Also in continuous receive: a terminal that keeps sending would start its next batch at
        // once, and the operator could never end the receive.
        EndProg = true;
        return;
    }
    if (YmComStat == TYmComStat::SS0)
        RestartReceive(true);
    else if (YmComStat == TYmComStat::SS1)
        RestartReceive(false);
    // After a restart the same pass goes on into the step, so the invitation just sent is already
    // answered from this pass.
    if (TxFlag)
        TxProc();
    else
        RxProc();
}

void TYmThread::RestartReceive(bool fullRestart)
{
    if (fullRestart) {
        Port.purge();
        // A field definition describes the data file of its own batch only.
        ForgetLayout();
        InBatch = false;
    }
    CloseFiles();
    C1 = 0;
    Tmr = 1000;
    BhtFName.clear();
    FileType = TFileType::Null;
    ErrorNo = 0;
    YmComStat = TYmComStat::S00;
    if (fullRestart)
        DspRxWait();
    // The ending 'C' invites the terminal's next header; Tmr gives it one second before RxTimeOut
    // acts.
    ComWriteByte(comm::CRC_C);
}

void TYmThread::FinishTransfer()
{
    TransferResult result;
    try {
        // A failure must not report a file stored earlier in a continuous receive as the result.
        if (ErrorNo != 0)
            RcvFile.clear();
        CloseFiles();
        if (FlogOpen) {
            CloseOne(Flog, FlogOpen);
        }
        Port.purge();
        Progress.hideWindow();
        result.ErrorNo = ErrorNo;
        if (!TxFlag && ErrorNo == 0) {
            result.RcvFileName = RcvFile;
            result.FieldList = platform::cp932::decode(FieldsDat).replace(u' ', u',');
        }
    } catch (...) {
        // If cleanup throws, the result carries the code alone, never a partial file name or field
        // list.
        result = TransferResult{};
        result.ErrorNo = ErrorNo;
    }
    {
        std::lock_guard lock(ResultMutex);
        Result = result;
    }
    SleepMs(10);
    Progress.finished();
}

void TYmThread::EndWith(int code)
{
    ErrorNo = code;
    WriteLog(code);
    EndProg = true;
}

bool TYmThread::CloseOne(QFile &file, bool &open)
{
    if (!open)
        return true;
    // The flag is cleared first, so a failing flush never leads to a second close of the same
    // file.
    open = false;
    bool ok = file.flush();
    if (!ok) {
        // A device that was momentarily busy gets one more chance before the data counts as lost.
        SleepMs(100);
        ok = file.flush();
    }
    file.close();
    // False when both flushes failed or the device still reports an error after close.
    return ok && file.error() == QFileDevice::NoError;
}

bool TYmThread::CloseFiles()
{
    bool ok = CloseOne(Fdat, FdatOpen);
    // Each file is closed even when an earlier one failed: the call stands before && so it is
    // never skipped.
    ok = CloseOne(Ftmp1, Ftmp1Open) && ok;
    ok = CloseOne(Ftmp2, Ftmp2Open) && ok;
    CsvLines.reset();
    return ok;
}

quint32 TYmThread::TickNow()
{
    return Clk.tickMs();
}

void TYmThread::SleepMs(int ms)
{
    Clk.sleepMs(ms);
}

void TYmThread::ShowError(const QString &text)
{
    platform::MsgStyle style;
    style.icon = platform::MsgIcon::Stop;
    platform::ui().messageBox(text, QString(), style);
}

void TYmThread::DspTxStart()
{
    Progress.setLabel(QStringLiteral("送信"));
    Progress.setStopCaption(QStringLiteral("中断"));
    iBlockNo = 0;
    iEndBlock = 100;
    Progress.setGaugeMaximum(100);
    Progress.setGaugePosition(0);
}

void TYmThread::DspRxWait()
{
    Progress.setLabel(QStringLiteral("受信待ち"));
    Progress.setStopCaption(QStringLiteral("終了"));
    iBlockNo = 0;
    iEndBlock = 100;
    Progress.setGaugeMaximum(100);
    Progress.setGaugePosition(0);
}

void TYmThread::DspFName()
{
    Progress.setLabel(FNameCaption);
}

void TYmThread::DspRxFile()
{
    const QString suffix = QFileInfo(BhtFName).suffix().toUpper();
    if (suffix == u"PD4" || suffix == u"FN3" || suffix == u"FN4")
        Progress.setLabel(BhtFName + QStringLiteral(" ﾌﾟﾛｸﾞﾗﾑ受信"));
    else if (suffix == u"BNF")
        Progress.setLabel(QStringLiteral("業務設定受信"));
    else
        Progress.setLabel(BhtFName + QStringLiteral(" ﾃﾞｰﾀ受信"));
    Progress.setGaugeMaximum(iEndBlock);
}

void TYmThread::DspGaugeInit()
{
    Progress.setGaugeMaximum(GaugeMaxValue);
    Progress.setGaugePosition(0);
}

void TYmThread::DspGauge()
{
    Progress.setGaugePosition(iBlockNo);
}

void TYmThread::DspGaugeEnd()
{
    Progress.setGaugePosition(iEndBlock);
}

void TYmThread::DspStopBtn()
{
    Progress.setStopCaption(QStringLiteral("中断"));
}

void TYmThread::DspLabel(const QString &text)
{
    Progress.setLabel(text);
}
