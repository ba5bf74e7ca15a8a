// The master import's table readers against the command-line converters of the same sheets: the
// 100,000-row .xlsx sheet against xlsx2csv, 60,000 rows of .xls against xls2csv, and 65,000 rows of
// 19 columns of .xls stored column by column against the same cells in row order. The import runs
// as the editor runs it, through the table reader program (columns first, then every row into
// fixed-width records written to a file); the same readers in this process are timed beside it,
// so the cost of the isolation shows. Each figure is the best of three runs. Peak memory is the high-water
// mark of the importing process and of its reader, taken before anything else runs in either; the
// reader's for the column-ordered sheet in a run of this program of its own (--reader-peak).
//
//   bench_master_import [WORKBOOK_FOLDER]   (default: the build tree's test workbooks)
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <initializer_list>
#include <sys/resource.h>
#include <utility>

#include "masters/tables/ChildTableSource.h"
#include "masters/tables/SelectTableRules.h"
#include "masters/tables/TableReaders.h"

using namespace masters::tables;

namespace {

class FileSink : public RecordSink {
public:
    explicit FileSink(const QString &path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    bool appendRecord(const QByteArray &record, QString &error) override
    {
        if (m_file.write(record) != record.size()) {
            error = m_file.errorString();
            return false;
        }
        return true;
    }
    bool close() { return m_file.flush() && (m_file.close(), true); }

private:
    QFile m_file;
};

struct Figure {
    bool ok = false;
    int rows = 0;
    double seconds = 0;
};

enum class Where { Isolated, InProcess };

Figure importSheet(Where where, const QString &path, const QString &out,
                   const QString &sheet = QStringLiteral("Bench"))
{
    Figure figure;
    QElapsedTimer timer;
    timer.start();
    QString error;
    auto source =
        where == Where::Isolated
            ? makeChildTableSource(QStringLiteral(HARBROOK_PROGRAM_DIR "/") + ReaderProgramName, path)
            : openTableReader(path, error);
    FileSink sink(out);
    if (!source || !sink.open()) {
        std::fprintf(stderr, "cannot start the import of %s: %s\n", qPrintable(path), qPrintable(error));
        return figure;
    }
    const ImportOutcome outcome = importTable(*source, sheet, {{0, 1, 2}}, {8, 20, 10}, sink);
    figure.ok = outcome.ok && sink.close();
    figure.rows = outcome.count;
    figure.seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!figure.ok)
        std::fprintf(stderr, "import of %s failed: %s\n", qPrintable(path), qPrintable(outcome.error));
    return figure;
}

Figure runPeer(const QString &program, const QStringList &arguments, const QString &out)
{
    Figure figure;
    QProcess process;
    process.setStandardOutputFile(out);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(600000)) {
        std::fprintf(stderr, "%s did not run\n", qPrintable(program));
        return figure;
    }
    figure.seconds = double(timer.nsecsElapsed()) / 1e9;
    figure.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    QFile file(out);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd())
            figure.rows += file.readLine().isEmpty() ? 0 : 1;
    }
    return figure;
}

// Reads every sheet "S" of the workbooks through the reader program, as the import would, for its
// peak memory alone: most of them are made to grow a reader (a part of 256 MiB, shared strings
// past their bound, a 90 KB attribute, a sheet past its last row, 70,000 archive entries).
void readThroughTheReader(const QString &folder, const QStringList &files)
{
    for (const QString &file : files) {
        const auto source = makeChildTableSource(QStringLiteral(HARBROOK_PROGRAM_DIR "/") + ReaderProgramName,
                                                 folder + u'/' + file);
        QStringList tables;
        QList<TableColumn> columns;
        QString error;
        if (source->listTables(tables, error) && source->readColumns(QStringLiteral("S"), columns, error))
            source->readRows(
                QStringLiteral("S"), [](const QStringList &) { return true; }, error);
    }
}

double peakMiB(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The peak memory of the reader over one import of sheet "S" of the workbook, in a run of this
// program of its own, so that no other reader's peak is taken for it; -1 when it failed.
double readerPeakOf(const QString &path, const QString &out)
{
    QProcess process;
    process.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--reader-peak"), path, out});
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    bool ok = false;
    const double peak = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? peak : -1;
}

// The best of a few runs, so that neither side is judged by a start with cold caches.
template <typename Run> Figure best(Run run)
{
    Figure figure = run();
    for (int i = 1; i < 3 && figure.ok; ++i) {
        const Figure again = run();
        if (!again.ok)
            return again;
        if (again.seconds < figure.seconds)
            figure = again;
    }
    return figure;
}

void print(const char *what, const Figure &figure)
{
    std::printf("  %-34s %8d rows %8.3f s %10.0f rows/s%s\n", what, figure.rows, figure.seconds,
                figure.seconds > 0 ? figure.rows / figure.seconds : 0.0, figure.ok ? "" : "  (FAILED)");
}

void printGroup(const char *heading, std::initializer_list<std::pair<const char *, Figure>> figures)
{
    std::printf("%s:\n", heading);
    for (const auto &[what, figure] : figures)
        print(what, figure);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--reader-peak") {
        const Figure figure = importSheet(Where::Isolated, QString::fromLocal8Bit(argv[2]),
                                          QString::fromLocal8Bit(argv[3]), QStringLiteral("S"));
        std::printf("%.1f\n", peakMiB(RUSAGE_CHILDREN));
        return figure.ok ? 0 : 1;
    }
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(HARBROOK_TEST_WORKBOOKS);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    const QString xlsx = folder + QStringLiteral("/bench.xlsx");
    const QString xls = folder + QStringLiteral("/bench.xls");

    const Figure ownXlsx = best(
        [&] { return importSheet(Where::Isolated, xlsx, scratch.filePath(QStringLiteral("xlsx.dat"))); });
    const Figure ownXls =
        best([&] { return importSheet(Where::Isolated, xls, scratch.filePath(QStringLiteral("xls.dat"))); });
    const double ownPeak = peakMiB(RUSAGE_SELF);
    const double readerPeak = peakMiB(RUSAGE_CHILDREN);
    readThroughTheReader(folder,
                         {QStringLiteral("padded.xlsx"), QStringLiteral("strings-bomb.xlsx"),
                          QStringLiteral("rules-many-strings.xlsx"), QStringLiteral("rules-long-ranges.xlsx"),
                          QStringLiteral("rules-rows-unnumbered.xlsx"), QStringLiteral("archive-zip64.xlsx"),
                          QStringLiteral("last-row.xlsx")});
    const double hostilePeak = peakMiB(RUSAGE_CHILDREN);
    const Figure inXlsx = best(
        [&] { return importSheet(Where::InProcess, xlsx, scratch.filePath(QStringLiteral("xlsx.dat"))); });
    const Figure inXls =
        best([&] { return importSheet(Where::InProcess, xls, scratch.filePath(QStringLiteral("xls.dat"))); });

    const Figure peerXlsx = best([&] {
        return runPeer(QStringLiteral("xlsx2csv"), {xlsx}, scratch.filePath(QStringLiteral("xlsx.csv")));
    });
    const Figure peerXls = best([&] {
        return runPeer(QStringLiteral("xls2csv"), {xls}, scratch.filePath(QStringLiteral("xls.csv")));
    });

    const QString byColumns = folder + QStringLiteral("/column-order-large.xls");
    const QString byRows = folder + QStringLiteral("/row-order-large.xls");
    const QString large = scratch.filePath(QStringLiteral("large.dat"));
    const Figure ownByColumns =
        best([&] { return importSheet(Where::Isolated, byColumns, large, QStringLiteral("S")); });
    const Figure ownByRows =
        best([&] { return importSheet(Where::Isolated, byRows, large, QStringLiteral("S")); });
    const Figure peerByColumns = best([&] {
        return runPeer(QStringLiteral("xls2csv"), {byColumns}, scratch.filePath(QStringLiteral("large.csv")));
    });
    const double byColumnsPeak = readerPeakOf(byColumns, large);
    const double byRowsPeak = readerPeakOf(byRows, large);

    printGroup(".xlsx, 100,000 rows (the peer's count includes its header line)",
               {{"import (columns, rows, records)", ownXlsx},
                {"  the same readers in-process", inXlsx},
                {"xlsx2csv", peerXlsx}});
    std::printf("  xlsx2csv takes %.2f times as long as the import (goal: at least 1.5)\n",
                ownXlsx.seconds > 0 ? peerXlsx.seconds / ownXlsx.seconds : 0.0);
    printGroup(".xls, 60,000 rows", {{"import (columns, rows, records)", ownXls},
                                     {"  the same readers in-process", inXls},
                                     {"xls2csv", peerXls}});
    printGroup(".xls, 65,000 rows of 19 columns", {{"stored column by column: import", ownByColumns},
                                                   {"in row order: import", ownByRows},
                                                   {"stored column by column: xls2csv", peerByColumns}});
    std::printf("  column by column takes %.2f times as long as row order (goal: at most 2)\n",
                ownByRows.seconds > 0 ? ownByColumns.seconds / ownByRows.seconds : 0.0);
    std::printf("  peak memory of the reader: %.1f MiB column by column (goal: under 256 MiB), %.1f MiB in "
                "row order\n",
                byColumnsPeak, byRowsPeak);
    std::printf("peak memory of the import: %.1f MiB in the editor's process, %.1f MiB in the reader "
                "(goal: under 128 MiB each)\n",
                ownPeak, readerPeak);
    std::printf(
        "peak memory of the .xlsx reader over workbooks made to grow it: %.1f MiB (goal: under 64 MiB)\n",
        hostilePeak);
    return ownXlsx.ok && ownXls.ok && inXlsx.ok && inXls.ok && ownByColumns.ok && ownByRows.ok &&
                   byColumnsPeak >= 0
               ? 0
               : 1;
}
