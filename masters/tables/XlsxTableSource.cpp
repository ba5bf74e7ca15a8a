/*
 * Plugs the .xlsx reading code into WorkbookTableSource. XlsxFormat names the workbook, cell and
 * handler types and forwards each hook to the workbook or its sheet reader.
 */
#include "masters/tables/XlsxTableSource.h"

#include "masters/tables/WorkbookTableSource.h"
#include "masters/tables/xlsx/XlsxSheetText.h"
#include "masters/tables/xlsx/XlsxWorkbook.h"

namespace masters::tables {
namespace {

struct XlsxFormat {
    using Workbook = XlsxWorkbook;
    using Cell = XlsxCell;
    using CellHandler = XlsxCellHandler;

    // Cell data is loaded apart from open(). Each first pass calls this, so the workbook must do
    // the loading only once.
    static bool loadCellData(Workbook &book, QString &error) { return book.loadCellData(error); }
    // Qualified so that it calls the shared numberText rather than this member itself.
    static QString numberText(double value) { return masters::tables::numberText(value); }
    static bool readCells(Workbook &book, const QString &sheet, const CellHandler &onCell, QString &error)
    {
        return readSheetCells(book, sheet, onCell, error);
    }
};

} // namespace

std::unique_ptr<TableSource> makeXlsxTableSource(const QString &path)
{
    return std::make_unique<WorkbookTableSource<XlsxFormat>>(path);
}

} // namespace masters::tables
