/*
 * Finds a workbook's parts by following the package's link parts, then reads the workbook part for
 * its sheets and date system, and later, on demand, the styles and shared strings. open() must
 * come first: it sets the styles and shared-strings entries that loadCellData() reads, and
 * loadCellData() reads them only once per open. Every part is read through a PartReader, which
 * pairs the archive stream with the pull reader so a part is parsed piece by piece as the stream
 * yields it. Malformed input shows up as std::runtime_error from the readers; open() and
 * loadCellData() catch it and turn it into the import's message.
 */
#include "masters/tables/xlsx/XlsxWorkbook.h"

#include "masters/tables/SheetRows.h"
#include "masters/tables/ValueText.h"
#include "masters/tables/xlsx/XlsxXml.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <stdexcept>

namespace masters::tables {
namespace {

// A package lists a few dozen links and a workbook at most a few hundred sheets; far more is no
// workbook's, and is not collected without end.
constexpr size_t MaxLinks = 65536;

using Token = XmlPullReader::Token;

// A reader over one archive entry, streamed.
class PartReader {
public:
    // m_stream is declared before m_xml, so it is built first, and the source lambda (which
    // captures this) only ever reads a constructed stream.
    PartReader(const XlsxPackage &package, const std::string &entry)
        : m_stream(package, entry),
          m_xml([this](char *data, size_t size) { return m_stream.read(data, size); }, entry)
    {
    }
    XmlPullReader &xml() { return m_xml; }

private:
    XlsxEntryStream m_stream;
    XmlPullReader m_xml;
};

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The folder keeps its trailing slash: "xl/workbook.xml" gives "xl/", and an entry at the root
// gives "", so joining it with a target needs no separator check.
std::string folderOf(const std::string &entry)
{
    const size_t slash = entry.rfind('/');
    return slash == std::string::npos ? std::string() : entry.substr(0, slash + 1);
}

// The link part sits in a "_rels" folder beside the entry: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and "" would give "_rels/.rels", the package's own link part.
std::string linksOf(const std::string &entry)
{
    const size_t slash = entry.rfind('/');
    const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    return folderOf(entry) + "_rels/" + name + ".rels";
}

struct Link {
    std::string type, target;
};

// The links of one part by their ids; external ones left out.
std::map<std::string, Link> readLinks(const XlsxPackage &package, const std::string &entry)
{
    std::map<std::string, Link> links;
    PartReader part(package, entry);
    XmlPullReader &xml = part.xml();
    // Only Relationship start tags of the package namespace count. Because the map is keyed by id,
    // a later link with an id already seen replaces the earlier one.
    for (Token token = xml.next(); token != Token::Done; token = xml.next()) {
        if (token != Token::Start || !xml.is(XmlSpace::Package, "Relationship") ||
            xml.attribute("TargetMode") == "External")
            continue;
        // The bound is checked before the insert, so once 65,536 ids are held, any further link
        // throws.
        if (links.size() == MaxLinks)
            throw std::runtime_error("「" + entry + "」のリンクが" + std::to_string(MaxLinks) +
                                     "個を超えています");
        links[std::string(xml.attribute("Id"))] = {std::string(xml.attribute("Type")),
                                                   std::string(xml.attribute("Target"))};
    }
    return links;
}

// An absent attribute's empty value, and any text other than these two, read as false.
bool isTrue(std::string_view value)
{
    return value == "1" || value == "true";
}

// Returns -1 for empty text, trailing characters or a value out of int's range: "164" gives 164,
// while "12a" and "" give -1.
int parseId(std::string_view text)
{
    int value = -1;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failure == std::errc() && end == text.data() + text.size() ? value : -1;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // c | 0x20 folds ASCII upper case to lower, so 'A' and 'a' both give 10. Only letters land in
    // 'a'..'f' after the fold, so no digit or symbol is mistaken for one.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return -1;
}

// The code unit of an escape at `at` ("_x" then four hex digits then "_"), or -1.
long escapeAt(const std::string &text, size_t at)
{
    // Needs seven characters from at: "_x000A_" gives 10, "_x00G0_" gives -1, and so does a text
    // that ends within the seven. Four hex digits keep the result within 0..0xFFFF.
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return -1;
    long unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Encodes a code point as one to four UTF-8 bytes. decodeEscapes passes only non-surrogate units
// up to 0xFFFF, or a joined pair up to 0x10FFFF, which the four branches cover.
void appendUtf8(std::string &to, std::uint32_t c)
{
    if (c < 0x80) {
        to += char(c);
    } else if (c < 0x800) {
        to += char(0xC0 | (c >> 6));
        to += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        to += char(0xE0 | (c >> 12));
        to += char(0x80 | ((c >> 6) & 0x3F));
        to += char(0x80 | (c & 0x3F));
    } else {
        to += char(0xF0 | (c >> 18));
        to += char(0x80 | ((c >> 12) & 0x3F));
        to += char(0x80 | ((c >> 6) & 0x3F));
        to += char(0x80 | (c & 0x3F));
    }
}

} // namespace

void decodeEscapes(std::string &text)
{
    // A text without "_x" is left untouched and not copied. Otherwise the text before the first
    // candidate is copied once, and the rest is scanned from there.
    size_t at = text.find("_x");
    if (at == std::string::npos)
        return;
    std::string decoded = text.substr(0, at);
    while (at < text.size()) {
        const long unit = escapeAt(text, at);
        if (unit < 0) {
            // This is not an escape: one character is copied and the scan moves on by one, so a
            // text such as "_x12_" comes through unchanged, a character at a time.
            decoded += text[at++];
            continue;
        }
        // A high surrogate joins only with a low one right after it. For example, "_xD83D__xDE00_"
        // gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600 as four UTF-8 bytes, and the scan skips
        // both escapes (14 characters).
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = escapeAt(text, at + 7);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(decoded,
                           0x10000 + ((std::uint32_t(unit) - 0xD800) << 10) + (std::uint32_t(low) - 0xDC00));
                at += 14;
                continue;
            }
        }
        // Half a pair has no UTF-8 form of its own, so its seven characters are kept as written.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            decoded.append(text, at, 7);
        } else {
            appendUtf8(decoded, std::uint32_t(unit));
        }
        at += 7;
    }
    text.swap(decoded);
}

std::string resolveTarget(const std::string &fromFolder, std::string_view target)
{
    // A leading '/' drops the folder, so "/xl/a.xml" gives "xl/a.xml".
    const bool fromRoot = !target.empty() && target.front() == '/';
    const std::string joined = fromRoot ? std::string(target.substr(1)) : fromFolder + std::string(target);
    std::vector<std::string> steps;
    size_t start = 0;
    // The <= test makes the loop visit the step after the last slash, or an empty joined text,
    // once. Empty steps and "." vanish. ".." removes the step before it but stops at the root:
    // "xl/" with "../docProps/app.xml" gives "docProps/app.xml", and "" with "../../x" gives "x".
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string step = joined.substr(start, end - start);
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string entry;
    for (const std::string &step : steps)
        entry += (entry.empty() ? "" : "/") + step;
    return entry;
}

QString XlsxWorkbook::readError(const QString &detail) const
{
    return workbookReadError(m_package.path(), detail);
}

bool XlsxWorkbook::open(const QString &path, QString &error)
{
    // Clearing these first leaves no sheets from an earlier open when this one fails, and makes
    // loadCellData() read again.
    m_sheets.clear();
    m_cellDataLoaded = false;
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("ファイル「%1」がありません。").arg(path);
        return false;
    }
    QString detail;
    if (!m_package.open(path, detail)) {
        error = readError(detail);
        return false;
    }
    try {
        std::string workbook;
        // The root link part names the main part by a type ending in "/officeDocument", resolved
        // from the root. If several links match, the last in id order wins.
        for (const auto &[id, link] : readLinks(m_package, "_rels/.rels")) {
            if (endsWith(link.type, "/officeDocument"))
                workbook = resolveTarget(std::string(), link.target);
        }
        if (workbook.empty() || !m_package.contains(workbook)) {
            error = readError(QStringLiteral("ブックがありません"));
            return false;
        }
        // A workbook without a link part of its own still opens, with no styles, no strings and no
        // sheet parts.
        const std::map<std::string, Link> links = m_package.contains(linksOf(workbook))
                                                      ? readLinks(m_package, linksOf(workbook))
                                                      : std::map<std::string, Link>();
        for (const auto &[id, link] : links) {
            if (endsWith(link.type, "/styles"))
                m_stylesPart = resolveTarget(folderOf(workbook), link.target);
            else if (endsWith(link.type, "/sharedStrings"))
                m_stringsPart = resolveTarget(folderOf(workbook), link.target);
        }
        PartReader part(m_package, workbook);
        XmlPullReader &xml = part.xml();
        // Only start tags matter here. The first one is the root at depth 1, so the namespace
        // check runs before any sheet is taken.
        for (Token token = xml.next(); token != Token::Done; token = xml.next()) {
            if (token != Token::Start)
                continue;
            // A workbook in a namespace of no release would list no sheet, and say nothing of why.
            if (xml.depth() == 1 && !xml.is(XmlSpace::Spreadsheet, "workbook")) {
                error = readError(QStringLiteral("「%1」のXMLの名前空間に対応していません")
                                      .arg(QString::fromStdString(workbook)));
                return false;
            }
            if (xml.is(XmlSpace::Spreadsheet, "workbookPr")) {
                m_dates1904 = isTrue(xml.attribute("date1904"));
            } else if (xml.is(XmlSpace::Spreadsheet, "sheet")) {
                if (m_sheets.size() == MaxLinks)
                    throw std::runtime_error("シートが" + std::to_string(MaxLinks) + "枚を超えています");
                const std::string_view name = xml.attribute("name");
                XlsxSheet sheet;
                sheet.name = QString::fromUtf8(name.data(), qsizetype(name.size()));
                // r:id is looked up in the relationships namespace. An id with no link leaves part
                // empty and worksheet false.
                const auto link = links.find(std::string(xml.attribute("id", XmlSpace::Relationships)));
                if (link != links.end()) {
                    sheet.part = resolveTarget(folderOf(workbook), link->second.target);
                    sheet.worksheet = endsWith(link->second.type, "/worksheet");
                    // Chart, macro and dialog sheets hold no table. A sheet without its link is
                    // listed, so the damage shows when it is read.
                    if (!sheet.worksheet)
                        continue;
                }
                m_sheets.push_back(sheet);
            }
        }
    } catch (const std::exception &e) {
        // A throw partway through drops the sheets already listed, so a failed open leaves none.
        m_sheets.clear();
        error = readError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool XlsxWorkbook::loadCellData(QString &error)
{
    // Needs open() to have set the part entries. Both parts are optional: with neither present, no
    // cell format shows a date and there are no shared strings.
    if (m_cellDataLoaded)
        return true;
    try {
        m_xfIsDate.clear();
        m_strings.clear();
        if (!m_stylesPart.empty() && m_package.contains(m_stylesPart))
            readStyles(m_stylesPart);
        if (!m_stringsPart.empty() && m_package.contains(m_stringsPart))
            readSharedStrings(m_stringsPart);
    } catch (const std::exception &e) {
        // On failure both are emptied and m_cellDataLoaded stays false, so a later call starts
        // again from scratch.
        m_xfIsDate.clear();
        m_strings.clear();
        error = readError(QString::fromUtf8(e.what()));
        return false;
    }
    m_cellDataLoaded = true;
    return true;
}

// Only the number formats of the cell formats matter here: they tell dates from numbers.
void XlsxWorkbook::readStyles(const std::string &entry)
{
    std::map<int, bool> customIsDate; // by format number; a workbook holds a few hundred at most
    PartReader part(m_package, entry);
    XmlPullReader &xml = part.xml();
    bool inCellFormats = false;
    for (Token token = xml.next(); token != Token::Done; token = xml.next()) {
        if (token == Token::End) {
            if (xml.is(XmlSpace::Spreadsheet, "cellXfs"))
                inCellFormats = false;
            continue;
        }
        if (token != Token::Start)
            continue;
        if (xml.is(XmlSpace::Spreadsheet, "cellXfs")) {
            inCellFormats = true;
        } else if (xml.is(XmlSpace::Spreadsheet, "numFmt") && xml.depth() == 3) {
            const int id = parseId(xml.attribute("numFmtId"));
            const std::string_view code = xml.attribute("formatCode");
            if (id >= 0 && id < 0x10000)
                customIsDate[id] = isDateFormat(id, QString::fromUtf8(code.data(), qsizetype(code.size())));
        } else if (xml.is(XmlSpace::Spreadsheet, "xf") && inCellFormats && xml.depth() == 3) {
            const int id = parseId(xml.attribute("numFmtId"));
            const auto custom = customIsDate.find(id);
            m_xfIsDate.push_back(custom != customIsDate.end() ? custom->second : isDateFormat(id, QString()));
        }
    }
}

void XlsxWorkbook::readSharedStrings(const std::string &entry)
{
    PartReader part(m_package, entry);
    XmlPullReader &xml = part.xml();
    int phonetic = 0;
    bool inItem = false;
    std::string item; // one item's text: escapes are decoded once it is whole
    // Runs before each append. It first lets m_strings check its own room for the grown item, then
    // holds a single item to MaxInMemory, throwing rather than growing further.
    const auto checkRoom = [this, &item](size_t more) {
        m_strings.checkRoom(item.size() + more);
        if (item.size() + more > XlsxSharedStrings::MaxInMemory)
            throw std::runtime_error("共有文字列の1項目が" +
                                     std::to_string(XlsxSharedStrings::MaxInMemory >> 20) +
                                     "MBを超えています");
    };
    for (Token token = xml.next(); token != Token::Done; token = xml.next()) {
        // Names outside the spreadsheet namespace read as empty, so a foreign element with the
        // same local name never starts an item or a phonetic run.
        const std::string_view name = xml.space() == XmlSpace::Spreadsheet ? xml.name() : std::string_view();
        if (token == Token::Text) {
            checkRoom(xml.text().size());
            item += xml.text();
        } else if (token == Token::Start) {
            // The pre-release of Excel 2007 named an item "sstItem".
            if (name == "si" || name == "sstItem") {
                inItem = true;
                item.clear();
            } else if (name == "rPh")
                ++phonetic;
            // A phonetic guide is no part of the text.
            xml.keepText(inItem && phonetic == 0 && name == "t");
        } else if (token == Token::End) {
            // Any end tag turns text off, and only a start of t within an item, outside a phonetic
            // run, turns it back on. Text between runs, and the t of a phonetic run, is therefore
            // skipped.
            xml.keepText(false);
            if (name == "rPh") {
                // The floor of 0 keeps an rPh end without its start from driving the count below
                // zero.
                phonetic = std::max(0, phonetic - 1);
            } else if (name == "si" || name == "sstItem") {
                inItem = false;
                // An escape can straddle two runs of a rich text item, so decoding waits for the
                // item's end.
                decodeEscapes(item);
                m_strings.append(item);
            }
        }
    }
}

QString XlsxWorkbook::sharedString(size_t index) const
{
    return m_strings.at(index);
}

} // namespace masters::tables
