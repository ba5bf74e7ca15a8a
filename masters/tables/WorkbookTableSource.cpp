/*
 * Builds a sheet's columns from its first pass. A header number whose cell format shows a date is
 * named by its date text. Only kinds that are numbers and not dates count as numeric.
 */
#include "masters/tables/WorkbookTableSource.h"

namespace masters::tables {

QList<TableColumn> workbookColumns(const SheetScan &scan, bool dates1904,
                                   const std::function<bool(int xf)> &isDateXf)
{
    return scan.columns(
        [&](const SheetCell &cell) {
            if (cell.kind >= 0 && isDateXf(cell.kind))
                return serialDateText(cell.text.toDouble(), dates1904);
            return cell.text;
        },
        [&](int kind) { return kind == NumberKind || (kind >= 0 && !isDateXf(kind)); });
}

} // namespace masters::tables
