#pragma once

#include "masters/tables/TableSource.h"

namespace masters::tables {

// Worksheets of an .xls workbook (Excel 5 to 2003), read record by record from the workbook
// stream of its compound document (see xls/): only the globals' formats and shared strings and
// the record being read are held, whatever the sheet's size. The sheets become tables as an
// .xlsx workbook's do (WorkbookTableSource.h).
std::unique_ptr<TableSource> makeXlsTableSource(const QString &path);

} // namespace masters::tables
