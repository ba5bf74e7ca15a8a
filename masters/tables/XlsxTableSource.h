#pragma once

#include "masters/tables/TableSource.h"

namespace masters::tables {

// Sheets of an .xlsx workbook, streamed from the archive: each sheet part is inflated and parsed a
// piece at a time, so memory stays bounded by the shared strings and one row, whatever the part
// inflates to. The sheets become tables as an .xls workbook's do (WorkbookTableSource.h).
std::unique_ptr<TableSource> makeXlsxTableSource(const QString &path);

} // namespace masters::tables
