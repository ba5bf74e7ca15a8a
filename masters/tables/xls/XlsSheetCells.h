#pragma once

#include "masters/tables/SheetRows.h"
#include "masters/tables/xls/XlsWorkbook.h"

#include <QString>

#include <functional>

// The cells of an .xls worksheet as their values, in row order and each row's in column order:
// numbers (NUMBER, RK, MULRK) with their cell format, texts (LABEL, LABELSST, RSTRING), booleans,
// and the cached result of every formula (a number, the text of the STRING record after it, a
// boolean). An error value, an empty text and a blank are no value. A sheet whose records come in
// that order, as Excel writes them, is read as it comes, nothing of it held beyond the record being
// read whatever its DIMENSIONS record claims; one whose records come in another order is first
// looked through once, then its cells are gathered (up to a bound) and sorted, the later of two
// cells at one place standing, as in Excel.
namespace masters::tables::xls {

using XlsCell = tables::WorkbookCell;

// Row and column from 0. onCell returns false to stop the read, which then succeeds.
using XlsCellHandler = std::function<bool(int row, int column, const XlsCell &cell)>;

// False with the import's message, which names the sheet, when the sheet cannot be read.
bool readSheetCells(XlsWorkbook &book, const QString &sheet, const XlsCellHandler &onCell, QString &error);

} // namespace masters::tables::xls
