/*
 * Builds the fixtures the job editor UI tests share: a job filled with named fields, paths and
 * bytes of files in the test case's folder, a program folder naming a settings program, and a
 * terminal simulator reached as COM1. SendingTerminal first writes communication settings into the
 * registry that point the receive, send and log folders at the case's terminal folder and turn off
 * the progress window and the log. It then resets the communication library and starts the
 * simulator, publishing its device in an environment variable. Its destructor removes that
 * variable and resets the library again.
 */
#include "JobsUiTestSupport.h"

#include "comm/CorlissRules.h"
#include "comm/ui/ComMain.h"
#include "comm/ui/CorlissL.h"
#include "jobs/BhtFileLayout.h"
#include "platform/Registry.h"
#include "tests/jobs/SettingsProgramFolder.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace jobsuitest {

namespace {

// count takes the number of fields even when it exceeds the array, while the loop fills only the
// first items.size() entries. Each filled item starts as type A under its field's name, with the
// field's length and its save flag set.
void fill(std::array<TKoData, MaxKoCount> &items, int &count, const std::vector<Field> &fields)
{
    count = int(fields.size());
    for (size_t i = 0; i < fields.size() && i < items.size(); ++i) {
        InitKoData(items[i], QString::fromUtf8(fields[i].name), u'A');
        items[i].KDLen = fields[i].length;
        items[i].KDSaveFlg = true;
    }
}

} // namespace

TGyData storingJob(int tStamp, int tsLoc, bool htNo, const std::vector<Field> &group,
                   const std::vector<Field> &data)
{
    TGyData job;
    job.GyName = QStringLiteral("入荷検品");
    job.FName = QStringLiteral("NYUKA.DAT");
    job.TStamp = tStamp;
    job.TSLoc = tsLoc;
    job.AddIDChk = htNo;
    fill(job.GrKoDa, job.GrCount, group);
    fill(job.DaKoDa, job.DaCount, data);
    // The layout is computed only after both item lists are filled, so it is taken from the
    // finished job.
    GetBhtFld(job);
    return job;
}

QString casePath(const QString &name)
{
    return QDir(testsupport::caseFolder()).filePath(name);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString folderWithSettingsProgram(const QByteArray &body)
{
    return jobstest::folderWithSettingsProgram("TEST.PD4    settings            \r\n",
                                               QStringLiteral("settings"), body);
}

SendingTerminal::SendingTerminal(const QString &outbox)
{
    const QString folder = QDir(testsupport::caseFolder()).filePath(QStringLiteral("terminal"));
    QDir().mkpath(folder);
    platform::TRegistry registry;
    // When the key cannot be opened, the constructor returns before any simulator exists, so
    // ready() is false and log() is empty.
    if (!registry.OpenKey(comm::commSettingsKey(), true))
        return;
    for (const char *name : {"DefRxFolder", "DefTxFolder", "LogFolder"})
        registry.WriteString(QString::fromLatin1(name), folder + QLatin1Char('/'));
    registry.WriteBool(QStringLiteral("DspMode"), false);
    registry.WriteBool(QStringLiteral("LogEnable"), false);
    registry.CloseKey();
    comm::resetLibraryState();
    YmInitialize();

    sim_ = std::make_unique<testsupport::TerminalSimProcess>(
        folder,
        QStringList{QStringLiteral("--outbox"), outbox, QStringLiteral("--fields"), QStringLiteral("500")});
    // The port variable is set only when the simulator reports ready, so a failed start leaves
    // COM1 unmapped.
    if (sim_->ready())
        qputenv("HARBROOK_PORT_COM1", sim_->device().toLocal8Bit());
}

SendingTerminal::~SendingTerminal()
{
    qunsetenv("HARBROOK_PORT_COM1");
    comm::resetLibraryState();
}

} // namespace jobsuitest
