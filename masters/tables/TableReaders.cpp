/*
 * Picks the reader for a file. Access databases are recognised by sourceKindOf before the suffix
 * is looked at. The suffix is compared in lower case, so "BOOK.XLS" also opens as .xls. Both
 * workbook readers are wrapped in WorkbookWithSheets, which turns an empty sheet list into an
 * error naming the file. Any other file gets a null reader with UnknownSourceText.
 */
#include "masters/tables/TableReaders.h"

#include "masters/tables/AccessTableSource.h"
#include "masters/tables/SheetRows.h"
#include "masters/tables/XlsTableSource.h"
#include "masters/tables/XlsxTableSource.h"

#include <QFileInfo>

namespace masters::tables {
namespace {

// A workbook that lists no worksheet (chart sheets alone, or none) is refused with a word: shown
// empty, it would leave the operator guessing what is wrong with the file.
class WorkbookWithSheets final : public TableSource {
public:
    WorkbookWithSheets(std::unique_ptr<TableSource> reader, QString path)
        : m_reader(std::move(reader)), m_path(std::move(path))
    {
    }

    bool listTables(QStringList &names, QString &error) override
    {
        if (!m_reader->listTables(names, error))
            return false;
        // A successful read that lists nothing is still refused. Column and row reads pass
        // straight through to the wrapped reader.
        if (!names.isEmpty())
            return true;
        error = workbookReadError(m_path, QStringLiteral("ワークシートがありません"));
        return false;
    }
    bool readColumns(const QString &table, QList<TableColumn> &columns, QString &error) override
    {
        return m_reader->readColumns(table, columns, error);
    }
    bool readRows(const QString &table, const RowHandler &onRow, QString &error) override
    {
        return m_reader->readRows(table, onRow, error);
    }

private:
    std::unique_ptr<TableSource> m_reader;
    QString m_path;
};

} // namespace

std::unique_ptr<TableSource> openTableReader(const QString &path, QString &error)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // This check comes first, so a file sourceKindOf calls Access never reaches the suffix tests.
    if (sourceKindOf(path) == SourceKind::Access)
        return makeAccessTableSource(path);
    if (suffix == u"xls")
        return std::make_unique<WorkbookWithSheets>(makeXlsTableSource(path), path);
    if (suffix == u"xlsx")
        return std::make_unique<WorkbookWithSheets>(makeXlsxTableSource(path), path);
    // The error is set only on this path, where the caller gets no reader.
    error = UnknownSourceText;
    return nullptr;
}

} // namespace masters::tables
