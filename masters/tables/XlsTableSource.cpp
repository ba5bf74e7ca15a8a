/*
 * Plugs the .xls reading code into WorkbookTableSource. XlsFormat names the workbook, cell and
 * handler types, and its hooks forward to the xls namespace. The shared two-pass reading then
 * serves .xls sheets.
 */
#include "masters/tables/XlsTableSource.h"

#include "masters/tables/WorkbookTableSource.h"
#include "masters/tables/xls/XlsNumberText.h"
#include "masters/tables/xls/XlsSheetCells.h"
#include "masters/tables/xls/XlsWorkbook.h"

namespace masters::tables {
namespace {

struct XlsFormat {
    using Workbook = xls::XlsWorkbook;
    using Cell = xls::XlsCell;
    using CellHandler = xls::XlsCellHandler;

    // open() has read the workbook globals, which hold the formats and the shared strings.
    static bool loadCellData(Workbook &, QString &) { return true; }
    // Numbers are written by the xls code's own sheetNumberText, not by the shared numberText.
    static QString numberText(double value) { return xls::sheetNumberText(value); }
    static bool readCells(Workbook &book, const QString &sheet, const CellHandler &onCell, QString &error)
    {
        return xls::readSheetCells(book, sheet, onCell, error);
    }
};

} // namespace

std::unique_ptr<TableSource> makeXlsTableSource(const QString &path)
{
    return std::make_unique<WorkbookTableSource<XlsFormat>>(path);
}

} // namespace masters::tables
