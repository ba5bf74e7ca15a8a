#include "masters/tables/xls/XlsSheetCells.h"

#include "masters/tables/ChildTableSource.h"
#include "masters/tables/SheetRows.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace masters::tables::xls {
namespace {

// Excel 97 to 2003 and Excel 5 and 95 sheets end at column IV.
constexpr int MaxColumns = 256;
constexpr std::uint16_t WorksheetKind = 0x0010;
// The cells of a sheet out of row order are gathered and sorted within half of what the reader
// program may use; the other half holds the libraries, the stream's buffer and the rows on their
// way out.
constexpr size_t MaxGatheredBytes = size_t(ReaderLimits{}.memoryBytes / 2);

XlsFault gatheredTooLarge()
{
    return XlsFault{
        QStringLiteral("行の順に並んでいないセルが%1MBを超えています").arg(MaxGatheredBytes >> 20)};
}

QString cellName(int row, int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name + QString::number(row + 1);
}

// An RK value: a 30-bit integer or the high 30 bits of a double, hundredths when its lowest bit
// says so.
double rkNumber(std::uint32_t rk)
{
    double value = 0;
    if (rk & 0x02) {
        value = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint8_t bytes[8] = {0,
                                       0,
                                       0,
                                       0,
                                       std::uint8_t(rk & 0xFC),
                                       std::uint8_t(rk >> 8),
                                       std::uint8_t(rk >> 16),
                                       std::uint8_t(rk >> 24)};
        value = le64Double(bytes);
    }
    return rk & 0x01 ? value / 100 : value;
}

// The cells of a sheet whose records do not come in row order, kept until the sheet is read and
// then handed on in row order, each row's in column order; of two cells at one place the later
// stands, as in Excel. A cell keeps a shared string by its index: the table is held once, however
// many cells name its strings.
class GatheredCells {
public:
    explicit GatheredCells(const XlsWorkbook &book) : m_book(book) {}

    // Room for the cells the sheet's records hold at most, refused when they and the shared
    // strings would pass the bound.
    void reserve(std::uint64_t cells)
    {
        m_bytes = m_book.sharedStringBytes();
        if (cells > (MaxGatheredBytes - std::min(m_bytes, MaxGatheredBytes)) / sizeof(Entry))
            throw gatheredTooLarge();
        count(size_t(cells) * sizeof(Entry));
        m_entries.reserve(size_t(cells));
    }

    void add(int row, int column, const XlsCell &cell)
    {
        Entry entry = placed(row, column, cell.xf, cell.type);
        entry.number = cell.number;
        if (cell.type == XlsCell::Text) {
            count(sizeof(QString) + size_t(cell.text.size()) * sizeof(QChar));
            entry.text = std::uint32_t(m_texts.size());
            m_texts.push_back(cell.text);
        }
        m_entries.push_back(entry);
    }

    void addShared(int row, int column, int xf, std::uint32_t index)
    {
        Entry entry = placed(row, column, xf, XlsCell::Text);
        entry.shared = true;
        entry.text = index;
        m_entries.push_back(entry);
    }

    void handOn(const XlsCellHandler &onCell)
    {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry &a, const Entry &b) { return a.key < b.key; });
        XlsCell cell;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const Entry &entry = m_entries[i];
            const std::uint64_t place = entry.key >> 32;
            if (i + 1 < m_entries.size() && m_entries[i + 1].key >> 32 == place)
                continue;
            cell.type = XlsCell::Type(entry.type);
            cell.number = entry.number;
            cell.xf = entry.xf;
            if (cell.type == XlsCell::Text)
                cell.text = entry.shared ? m_book.sharedString(entry.text) : m_texts[entry.text];
            if (!onCell(int(place >> 8), int(place & 0xFF), cell))
                return;
        }
    }

private:
    struct Entry {
        // Row and column above the place in the records, so equal places keep their order.
        std::uint64_t key = 0;
        double number = 0;
        std::uint32_t text = 0; // the shared string's index, or the own text's
        std::uint16_t xf = 0;
        std::uint8_t type = 0;
        bool shared = false;
    };

    Entry placed(int row, int column, int xf, XlsCell::Type type)
    {
        // The first look counted every cell the records hold; one past them counts as it comes.
        if (m_entries.size() >= m_entries.capacity())
            count(sizeof(Entry));
        Entry entry;
        entry.key = std::uint64_t(row) << 40 | std::uint64_t(column) << 32 | m_entries.size();
        entry.xf = std::uint16_t(xf);
        entry.type = std::uint8_t(type);
        return entry;
    }

    void count(size_t bytes)
    {
        m_bytes += bytes;
        if (m_bytes > MaxGatheredBytes)
            throw gatheredTooLarge();
    }

    const XlsWorkbook &m_book;
    std::vector<Entry> m_entries;
    std::deque<QString> m_texts; // no copying as it grows
    size_t m_bytes = 0;
};

class SheetReader {
public:
    enum class Mode {
        // Only whether the cells come in row order, and each row's in column order.
        CheckOrder,
        // Each cell to the handler as its record comes.
        Stream,
        // Every cell into the gathered ones.
        Gather,
    };

    SheetReader(XlsWorkbook &book, Mode mode, const XlsCellHandler &onCell)
        : m_book(book), m_reader(book.stream()), m_mode(mode), m_onCell(onCell), m_gathered(book)
    {
    }

    XlsWorkbook::CellLayout layout() const { return {m_inOrder, m_cells}; }
    GatheredCells &gathered() { return m_gathered; }

    void read(std::uint32_t offset)
    {
        if (!m_reader.seek(offset) || !m_reader.next() || m_reader.type() != record::Bof ||
            m_reader.size() < 4 || le16(m_reader.data() + 2) != WorksheetKind)
            throw XlsFault{QStringLiteral("ワークシートではありません")};
        int nested = 0; // charts embedded in the sheet come as sheets of their own within it
        while (m_reader.next()) {
            const std::uint16_t type = m_reader.type();
            if (type == record::Bof) {
                ++nested;
                continue;
            }
            if (nested > 0) {
                if (type == record::Eof)
                    --nested;
                continue;
            }
            if (m_pendingString) {
                // A formula's text result is in the STRING record after it; the records of a shared
                // or array formula may come between.
                if (type == record::SharedFormula || type == record::Array || type == record::Table)
                    continue;
                m_pendingString = false;
                if (type == record::String) {
                    if (!text(stringResult()))
                        return;
                    continue;
                }
            }
            if (type == record::Eof)
                return;
            if (!cell(type))
                return;
        }
        throw XlsFault{QStringLiteral("シートが途中で切れています")};
    }

private:
    // The row, column and cell format every cell record begins with.
    void position(size_t need)
    {
        m_reader.need(need);
        const std::uint8_t *data = m_reader.data();
        m_row = le16(data);
        m_column = le16(data + 2);
        m_cell.xf = le16(data + 4);
        checkColumn(m_column);
    }

    void checkColumn(int column) const
    {
        if (column >= MaxColumns)
            throw XlsFault{QStringLiteral("行%1の列番号%2が正しくありません").arg(m_row + 1).arg(column + 1)};
    }

    // m_cell at m_row and m_column, to the handler or into the gathered cells.
    bool deliver()
    {
        if (m_mode == Mode::Gather) {
            m_gathered.add(m_row, m_column, m_cell);
            return true;
        }
        return m_onCell(m_row, m_column, m_cell);
    }

    bool number(double value)
    {
        // No program writes these: the file is damaged.
        if (!std::isfinite(value))
            throw XlsFault{QStringLiteral("セル%1の数値が正しくありません").arg(cellName(m_row, m_column))};
        m_cell.type = XlsCell::Number;
        m_cell.number = value;
        return deliver();
    }

    bool text(const QString &value)
    {
        if (value.isEmpty())
            return true;
        m_cell.type = XlsCell::Text;
        m_cell.text = value;
        return deliver();
    }

    // The text of a LABEL or RSTRING record, read from the record alone: when its count
    // overstates the text, the text is what the record holds.
    QString cellText()
    {
        if (m_book.biff8())
            return recordUnicodeString(m_reader, 6);
        const size_t length = std::min<size_t>(le16(m_reader.data() + 6), m_reader.size() - 8);
        return m_book.codePage().decode(
            QByteArrayView(reinterpret_cast<const char *>(m_reader.data() + 8), qsizetype(length)));
    }

    // A formula's text result: a STRING record, which may run on into CONTINUE records.
    QString stringResult()
    {
        if (m_book.biff8()) {
            ContinuedRecord in(m_reader, 0);
            return readUnicodeString(in, true, false);
        }
        // Excel 5 counts a STRING record's text in characters, not bytes: the record holds the
        // text alone, so it is all of the record.
        m_reader.need(2);
        return m_book.codePage().decode(QByteArrayView(reinterpret_cast<const char *>(m_reader.data() + 2),
                                                       qsizetype(m_reader.size() - 2)));
    }

    // Counts the cells of a cell record of this type and learns whether, at its place, it comes
    // after every cell before it.
    void look(std::uint16_t type)
    {
        const size_t cells = type != record::MulRk ? 1 : m_reader.size() >= 6 ? (m_reader.size() - 6) / 6 : 0;
        m_cells += cells;
        if (m_reader.size() < 4 || !m_inOrder)
            return; // too short to be placed: the read of its value says so
        const std::uint8_t *data = m_reader.data();
        const int row = le16(data);
        const int first = le16(data + 2);
        const int last = first + std::max(int(cells), 1) - 1;
        const qint64 place = qint64(row) * 0x10000 + first;
        if (place <= m_lastPlace)
            m_inOrder = false;
        m_lastPlace = qint64(row) * 0x10000 + std::max(first, last);
    }

    // False when the handler stopped the read.
    bool cell(std::uint16_t type)
    {
        const std::uint8_t *data = m_reader.data();
        if (m_mode == Mode::CheckOrder) {
            switch (type) {
            case record::Number:
            case record::Rk:
            case record::MulRk:
            case record::Label:
            case record::RString:
            case record::LabelSst:
            case record::BoolErr:
            case record::Formula:
            case record::Formula4:
                look(type);
                return true;
            default:
                return true;
            }
        }
        switch (type) {
        case record::Number:
            position(14);
            return number(le64Double(data + 6));
        case record::Rk:
            position(10);
            return number(rkNumber(le32(data + 6)));
        case record::MulRk: {
            position(6);
            const int first = m_column;
            const size_t count = (m_reader.size() - 6) / 6;
            for (size_t i = 0; i < count; ++i) {
                m_column = first + int(i);
                checkColumn(m_column);
                m_cell.xf = le16(data + 4 + 6 * i);
                if (!number(rkNumber(le32(data + 6 + 6 * i))))
                    return false;
            }
            return true;
        }
        case record::Label:
        case record::RString:
            position(8);
            return text(cellText());
        case record::LabelSst: {
            position(10);
            const std::uint32_t index = le32(data + 6);
            if (index >= m_book.sharedStringCount())
                throw XlsFault{QStringLiteral("セル%1の共有文字列の番号「%2」が正しくありません")
                                   .arg(cellName(m_row, m_column))
                                   .arg(index)};
            if (m_mode != Mode::Gather)
                return text(m_book.sharedString(index));
            if (!m_book.sharedStringEmpty(index))
                m_gathered.addShared(m_row, m_column, m_cell.xf, index);
            return true;
        }
        case record::BoolErr:
            position(8);
            // An error value (#N/A, #DIV/0! ...) is no value.
            if (data[7] != 0)
                return true;
            m_cell.type = XlsCell::Boolean;
            m_cell.number = data[6] != 0 ? 1 : 0;
            return deliver();
        case record::Formula:
        case record::Formula4:
            position(14);
            if (data[12] != 0xFF || data[13] != 0xFF)
                return number(le64Double(data + 6));
            switch (data[6]) {
            case 0: // text, in the STRING record that follows
                m_pendingString = true;
                return true;
            case 1:
                m_cell.type = XlsCell::Boolean;
                m_cell.number = data[8] != 0 ? 1 : 0;
                return deliver();
            default: // an error, or an empty text
                return true;
            }
        default:
            return true;
        }
    }

    XlsWorkbook &m_book;
    RecordReader m_reader;
    Mode m_mode;
    const XlsCellHandler &m_onCell;
    int m_row = 0;
    int m_column = 0;
    XlsCell m_cell;
    bool m_pendingString = false;
    qint64 m_lastPlace = -1; // row and column of the last cell, for the check of their order
    bool m_inOrder = true;
    std::uint64_t m_cells = 0;
    GatheredCells m_gathered;
};

} // namespace

bool readSheetCells(XlsWorkbook &book, const QString &sheet, const XlsCellHandler &onCell, QString &error)
{
    const XlsSheet *found = findSheet(book.sheets(), sheet, error);
    if (!found)
        return false;
    const auto sheetError = [&](const QString &detail) { return sheetReadError(sheet, detail); };
    try {
        // Cells in row order, as Excel and most programs write them, go on as they come; a sheet
        // whose cells come in another order is learnt by a first look, and its cells are sorted.
        std::optional<XlsWorkbook::CellLayout> layout = book.cellLayout(found->offset);
        if (!layout) {
            SheetReader look(book, SheetReader::Mode::CheckOrder, onCell);
            look.read(found->offset);
            layout = look.layout();
            book.setCellLayout(found->offset, *layout);
        }
        const bool inOrder = layout->inRowOrder;
        SheetReader reader(book, inOrder ? SheetReader::Mode::Stream : SheetReader::Mode::Gather, onCell);
        if (!inOrder)
            reader.gathered().reserve(layout->cells);
        reader.read(found->offset);
        if (!inOrder)
            reader.gathered().handOn(onCell);
    } catch (const XlsFault &fault) {
        error = sheetError(fault.detail);
        return false;
    }
    return true;
}

} // namespace masters::tables::xls
