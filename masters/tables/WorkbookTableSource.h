#pragma once

#include "masters/tables/SheetRows.h"
#include "masters/tables/TableSource.h"
#include "masters/tables/ValueText.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <utility>

// The sheets of a workbook as tables, whatever the workbook's format: a sheet is read twice, once
// for its columns and kinds (a number may turn out to be a date only by its format) and once for
// its rows; the first pass is kept for later calls. The values are the same for the same cells in
// every format, so a sheet imports the same records from .xls and .xlsx.
namespace masters::tables {

// What a format gives: its workbook (its sheets by name, date system and which cell formats show
// dates), how a number of its sheets is written as text, and its sheets' cell reader. Its cells
// have a type (Text, Number or Boolean), a number, a text and a cell format.
template <typename F>
concept WorkbookFormat = requires(typename F::Workbook &book, const typename F::Cell &cell,
                                  const typename F::CellHandler &onCell, const QString &text, QString &error)
{
    book.open(text, error);
    book.sheets().front().name;
    book.dates1904();
    book.isDateXf(cell.xf);
    // What the cells need beyond what open() read (formats, shared strings); called before each
    // first pass, so it must do its work once.
    F::loadCellData(book, error);
    F::numberText(cell.number);
    // Row and column from 0; onCell returns false to stop the read, which then succeeds. False with
    // the import's message when the sheet cannot be read.
    F::readCells(book, text, onCell, error);
};

// The columns of a sheet after its first pass. A number's kind key is its cell format: a date when
// the workbook's format shows one (a header cell then names its column by the date's text),
// otherwise a number.
QList<TableColumn> workbookColumns(const SheetScan &scan, bool dates1904,
                                   const std::function<bool(int xf)> &isDateXf);

template <WorkbookFormat Format> class WorkbookTableSource final : public TableSource {
public:
    using Workbook = typename Format::Workbook;
    using Cell = typename Format::Cell;

    explicit WorkbookTableSource(QString path) : m_path(std::move(path)) {}

    bool listTables(QStringList &names, QString &error) override
    {
        if (!open(error))
            return false;
        names.clear();
        for (const auto &sheet : m_book.sheets())
            names.append(sheet.name);
        return true;
    }

    bool readColumns(const QString &table, QList<TableColumn> &columns, QString &error) override
    {
        if (!scan(table, error))
            return false;
        columns = workbookColumns(m_scan, m_book.dates1904(), [&](int xf) { return m_book.isDateXf(xf); });
        return true;
    }

    bool readRows(const QString &table, const RowHandler &onRow, QString &error) override
    {
        if (!scan(table, error))
            return false;
        SheetRowEmitter emitter(m_scan.headerRow(), m_scan.columnCount(), onRow);
        if (!Format::readCells(
                m_book, table,
                [&](qint64 row, int column, const Cell &cell) {
                    return emitter.addCell(row, column, finalText(cell));
                },
                error))
            return false;
        emitter.finish();
        return true;
    }

private:
    bool open(QString &error)
    {
        if (!m_opened)
            m_opened = m_book.open(m_path, error);
        return m_opened;
    }

    QString finalText(const Cell &cell) const
    {
        switch (cell.type) {
        case Cell::Number:
            return m_book.isDateXf(cell.xf) ? serialDateText(cell.number, m_book.dates1904())
                                            : Format::numberText(cell.number);
        case Cell::Boolean:
            return booleanText(cell.number != 0);
        case Cell::Text:
            break;
        }
        return cell.text;
    }

    // The first pass over a sheet, made once per sheet.
    bool scan(const QString &table, QString &error)
    {
        if (m_scanned && m_scannedTable == table)
            return true;
        m_scanned = false;
        m_scan = SheetScan();
        if (!open(error) || !Format::loadCellData(m_book, error))
            return false;
        const bool ok = Format::readCells(
            m_book, table,
            [&](qint64 row, int column, const Cell &cell) {
                // Only a row that may turn out to hold the names needs a number's text; below it
                // the kind is all that counts, and the text is the costly part of the pass.
                if (cell.type != Cell::Number)
                    m_scan.addCell(row, column, {finalText(cell), TextKind});
                else if (m_scan.headerRow() >= 0 && row > m_scan.headerRow())
                    m_scan.addCell(row, column, {QStringLiteral("0"), std::max(cell.xf, 0)});
                else
                    m_scan.addCell(row, column, {Format::numberText(cell.number), std::max(cell.xf, 0)});
                return true;
            },
            error);
        if (!ok) {
            m_scan = SheetScan();
            return false;
        }
        m_scanned = true;
        m_scannedTable = table;
        return true;
    }

    QString m_path;
    Workbook m_book;
    bool m_opened = false;
    SheetScan m_scan;
    QString m_scannedTable;
    bool m_scanned = false;
};

} // namespace masters::tables
