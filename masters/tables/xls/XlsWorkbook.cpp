/*
 * Reads the globals of a BIFF5 or BIFF8 workbook. open resets every member, opens the stream, and
 * has readGlobals walk the records from the first BOF to its EOF. On the way it collects FORMAT
 * codes, XF format numbers, shared strings and BOUNDSHEET entries. Afterwards each XF is mapped to
 * a date flag, and each sheet entry is kept only once isWorksheet has looked at the sheet's own
 * BOF. Any XlsFault thrown here or by the stream becomes the import's message in open.
 * m_cellLayouts starts empty and is filled by sheet reads through setCellLayout.
 */
#include "masters/tables/xls/XlsWorkbook.h"

#include "masters/tables/SheetRows.h"
#include "masters/tables/ValueText.h"

#include <QFileInfo>

#include <algorithm>
#include <map>

namespace masters::tables::xls {
namespace {

// The substream kind at byte 2 of a BOF record: the globals, or a worksheet.
constexpr std::uint16_t GlobalsKind = 0x0005;
constexpr std::uint16_t WorksheetKind = 0x0010;

// Far more sheets than any workbook holds; each is looked into when the workbook is opened.
constexpr size_t MaxSheets = 4096;

// A BOUNDSHEET record's sheet type for worksheets and dialog sheets alike.
constexpr std::uint8_t WorksheetEntry = 0;

const QString CutShortText = QStringLiteral("ブックが壊れているか途中で切れています");

} // namespace

QString XlsWorkbook::readError(const QString &detail) const
{
    return workbookReadError(m_path, detail);
}

// Every member is reset, so reopening keeps nothing of the previous book. The code page stays 1252
// unless a BIFF5 CODEPAGE record names another.
bool XlsWorkbook::open(const QString &path, QString &error)
{
    m_path = path;
    m_sheets.clear();
    m_xfIsDate.clear();
    m_strings.clear();
    m_stringStarts.clear();
    m_dates1904 = false;
    m_cellLayouts.clear();
    m_codePage.select(1252);
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("ファイル「%1」がありません。").arg(path);
        return false;
    }
    QString detail;
    if (!m_stream.open(path, detail)) {
        error = readError(detail);
        return false;
    }
    // A failed read clears the sheets, so a workbook that fails to open lists none.
    try {
        readGlobals();
    } catch (const XlsFault &fault) {
        m_sheets.clear();
        error = readError(fault.detail);
        return false;
    }
    return true;
}

void XlsWorkbook::readGlobals()
{
    RecordReader reader(m_stream);
    if (!reader.next())
        throw XlsFault{QStringLiteral("ブックが空です")};
    if (reader.type() == record::Bof2 || reader.type() == record::Bof3 || reader.type() == record::Bof4)
        throw XlsFault{oldFormatText()};
    if (reader.type() != record::Bof)
        throw XlsFault{QStringLiteral("ブックの先頭のレコードがありません")};
    // Four bytes: the version, then the kind. For example, 0x0600 is read as BIFF8, 0x0400 gets
    // the old-format text, and 0x0700 is refused as version "0700".
    reader.need(4);
    const std::uint16_t version = le16(reader.data());
    if (version == 0x0600)
        m_biff8 = true;
    else if (version == 0x0500)
        m_biff8 = false;
    else if (version < 0x0500)
        throw XlsFault{oldFormatText()};
    else
        throw XlsFault{
            QStringLiteral("形式(バージョン%1)に対応していません").arg(version, 4, 16, QLatin1Char('0'))};
    if (le16(reader.data() + 2) != GlobalsKind)
        throw XlsFault{QStringLiteral("ブックの先頭のレコードがありません")};

    std::map<int, bool> formatIsDate; // by number; a workbook holds a few hundred at most
    std::vector<std::uint16_t> xfFormats;
    std::vector<XlsSheet> entries;
    // Only EOF reaches the break below the switch, which leaves the loop. Every other record
    // either continues or throws.
    for (;;) {
        // The stream ending before EOF means the globals are cut short.
        if (!reader.next())
            throw XlsFault{CutShortText};
        const std::uint8_t *data = reader.data();
        switch (reader.type()) {
        case record::Eof:
            break;
        case record::FilePass:
            throw XlsFault{encryptedText()};
        case record::CodePage:
            reader.need(2);
            // Excel 97 and later write text with its own width, whatever this says.
            if (!m_biff8 && !m_codePage.select(le16(data)))
                throw XlsFault{QStringLiteral("コードページ%1に対応していません").arg(le16(data))};
            continue;
        case record::DateMode:
            reader.need(2);
            m_dates1904 = le16(data) == 1;
            continue;
        case record::Format: {
            // A damaged format costs that format alone: its text as far as the record holds it,
            // or General when not even its length is there.
            if (reader.size() < 2)
                continue;
            const int number = le16(data);
            // BIFF8 needs the number, a 2-byte length and a flags byte (5 bytes); BIFF5 needs the
            // number and a length byte (3). A record this short marks the number as no date, and
            // that overrides what its built-in number would say.
            if (reader.size() < (m_biff8 ? 5u : 3u)) {
                formatIsDate[number] = false;
                continue;
            }
            QString code;
            if (m_biff8) {
                code = recordUnicodeString(reader, 2);
            } else {
                // The length byte is clipped to the bytes the record holds.
                const size_t length = std::min<size_t>(data[2], reader.size() - 3);
                code = m_codePage.decode(
                    QByteArrayView(reinterpret_cast<const char *>(data + 3), qsizetype(length)));
            }
            formatIsDate[number] = isDateFormat(number, code);
            continue;
        }
        // An XF's index is its place among the XF records; its format number lies at byte 2.
        case record::Xf:
            reader.need(4);
            xfFormats.push_back(le16(data + 2));
            continue;
        case record::Sst:
            if (m_biff8)
                readSharedStrings(reader);
            continue;
        case record::BoundSheet:
            // The record holds the sheet's BOF offset (4 bytes), a byte at 4, the sheet type at 5
            // and the name length at 6, plus a flags byte at 7 in BIFF8. The bound is checked only
            // when an entry is added, so entries of other types never count toward it.
            reader.need(m_biff8 ? 8 : 7);
            if (entries.size() == MaxSheets)
                throw XlsFault{QStringLiteral("シートが%1枚を超えています").arg(MaxSheets)};
            if (data[5] == WorksheetEntry)
                entries.push_back(readSheetEntry(reader));
            continue;
        case record::Bof:
            // The globals end with an EOF record before the first sheet's BOF.
            throw XlsFault{QStringLiteral("ブックの構造が壊れています")};
        default:
            continue;
        }
        break;
    }

    // A format number with no FORMAT record is judged as a built-in format with no code.
    m_xfIsDate.reserve(xfFormats.size());
    for (const std::uint16_t number : xfFormats) {
        const auto custom = formatIsDate.find(number);
        m_xfIsDate.push_back(custom != formatIsDate.end() ? custom->second : isDateFormat(number, QString()));
    }
    // This is done only after the globals end, because isWorksheet seeks the shared stream away
    // from the reader's place.
    for (const XlsSheet &entry : entries) {
        if (isWorksheet(entry.offset))
            m_sheets.push_back(entry);
    }
}

XlsSheet XlsWorkbook::readSheetEntry(const RecordReader &reader) const
{
    const std::uint8_t *data = reader.data();
    XlsSheet sheet;
    sheet.offset = le32(data);
    const size_t length = data[6];
    if (m_biff8) {
        // A short string that never runs on: a byte count, a flags byte, the characters.
        const bool wide = (data[7] & 0x01) != 0;
        reader.need(8 + length * (wide ? 2 : 1));
        for (size_t i = 0; i < length; ++i)
            sheet.name.append(QChar(wide ? le16(data + 8 + 2 * i) : data[8 + i]));
    } else {
        reader.need(7 + length);
        sheet.name =
            m_codePage.decode(QByteArrayView(reinterpret_cast<const char *>(data + 7), qsizetype(length)));
    }
    return sheet;
}

// A BOF kind other than worksheet (a chart or a macro sheet) is left out. WSBOOL bit 0x10 marks a
// dialog sheet. Reaching DIMENSIONS, ROW, EOF or a BOF before any WSBOOL, or 100 records without
// one, counts as a worksheet. An unreadable or failing sheet also counts, so that its read can
// report why.
bool XlsWorkbook::isWorksheet(std::uint32_t offset)
{
    RecordReader reader(m_stream);
    try {
        if (!reader.seek(offset) || !reader.next() || reader.type() != record::Bof || reader.size() < 4)
            return true;
        if (le16(reader.data() + 2) != WorksheetKind)
            return false;
        // WSBOOL comes among the first records of the sheet, before its dimensions and cells.
        for (int i = 0; i < 100 && reader.next(); ++i) {
            switch (reader.type()) {
            case record::WsBool:
                return reader.size() < 1 || (reader.data()[0] & 0x10) == 0;
            case record::Dimensions:
            case record::Row:
            case record::Eof:
            case record::Bof:
                return true;
            default:
                break;
            }
        }
    } catch (const XlsFault &) {
    }
    return true;
}

void XlsWorkbook::readSharedStrings(RecordReader &reader)
{
    // The table is read through its CONTINUE records, starting at byte 0.
    ContinuedRecord in(reader, 0);
    in.u32(); // the count of cells that refer to the table
    const std::uint32_t unique = in.u32();
    m_strings.clear();
    // The leading 0 makes string i span [starts[i], starts[i+1]). For example, "ab" then "" give
    // the text "ab" with starts {0, 2, 2}.
    m_stringStarts.assign(1, 0);
    // Never reserved by the count, which a damaged table may overstate; a table that ends early
    // ends at a whole string.
    for (std::uint32_t i = 0; i < unique && !in.atEnd(); ++i) {
        const QString text = readUnicodeString(in, true, true);
        // The check counts the new string's characters and the start entry it will add, before
        // anything is appended.
        if ((m_strings.size() + size_t(text.size())) * sizeof(char16_t) +
                (m_stringStarts.size() + 1) * sizeof(std::uint32_t) >
            MaxSharedStringBytes)
            throw XlsFault{QStringLiteral("共有文字列が%1MBを超えています").arg(MaxSharedStringBytes >> 20)};
        m_strings.append(reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size()));
        m_stringStarts.push_back(std::uint32_t(m_strings.size()));
    }
}

std::optional<XlsWorkbook::CellLayout> XlsWorkbook::cellLayout(std::uint32_t offset) const
{
    const auto known = m_cellLayouts.find(offset);
    return known != m_cellLayouts.end() ? std::optional<CellLayout>(known->second) : std::nullopt;
}

// The index must be below sharedStringCount(); it is not checked here.
QString XlsWorkbook::sharedString(size_t index) const
{
    const std::uint32_t start = m_stringStarts[index];
    return QString(reinterpret_cast<const QChar *>(m_strings.data() + start),
                   qsizetype(m_stringStarts[index + 1] - start));
}

} // namespace masters::tables::xls
