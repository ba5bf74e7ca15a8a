/*
 * Reads and writes the one-line width file that goes with a master. readWidthFileAt takes the
 * first line, decodes it from code page 932, trims its blanks and hands it to parseWidths.
 * widthFileText writes widths back in the same form. readWidthFile first looks the file up and
 * gives Missing when there is none.
 */
#include "WidthFile.h"

#include "comm/CorlissRules.h"
#include "masters/file/MasterFields.h"
#include "platform/Cp932.h"

#include <QFile>

namespace masters {

std::optional<std::vector<int>> parseWidths(const QString &line)
{
    const QStringList pieces = line.split(QLatin1Char(','));
    // More than six pieces are refused before any is parsed.
    if (pieces.size() > MaxFields)
        return std::nullopt;
    std::vector<int> widths;
    qint64 sum = 0;
    for (const QString &piece : pieces) {
        bool ok = false;
        // Each piece is trimmed, so "10, 20 ,8" gives 10, 20 and 8.
        const int width = piece.trimmed().toInt(&ok, 10);
        if (!ok || width < 1)
            return std::nullopt;
        sum += width;
        // The sum is kept in qint64 and checked after each piece, so six large widths cannot
        // overflow it.
        if (sum > MaxRecordLength)
            return std::nullopt;
        widths.push_back(width);
    }
    return widths;
}

QByteArray widthFileText(const std::vector<int> &widths)
{
    QByteArray text;
    for (const int width : widths) {
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::number(width);
    }
    return text + "\r\n";
}

QString widthFilePath(const QString &masterPath)
{
    return comm::withExtension(masterPath, QStringLiteral(".fld"));
}

QString findWidthFile(const QString &masterPath)
{
    return comm::findFldFile(masterPath);
}

WidthFileRead readWidthFile(const QString &masterPath)
{
    const QString path = findWidthFile(masterPath);
    return path.isEmpty() ? WidthFileRead() : readWidthFileAt(path);
}

WidthFileRead readWidthFileAt(const QString &path)
{
    WidthFileRead read;
    read.status = WidthFileRead::Status::Invalid;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    // One line of at most six widths: anything longer is no width line.
    QByteArray line = file.readLine(4096);
    // The line is cut at its newline; a line with none is accepted only when nothing follows it in
    // the file.
    const qsizetype end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    else if (!file.atEnd())
        return read; // a line cut here could read as widths its whole would not give
    if (std::optional<std::vector<int>> widths =
            parseWidths(comm::trimBlanks(platform::cp932::decode(line)))) {
        read.status = WidthFileRead::Status::Ok;
        read.widths = std::move(*widths);
    }
    return read;
}

} // namespace masters
