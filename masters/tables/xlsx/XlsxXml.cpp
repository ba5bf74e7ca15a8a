/*
 * Wraps expat in a pull interface. Each start tag, end tag or text a handler receives is stored,
 * and the parser is suspended; next() hands the stored item over before it resumes the parser or
 * feeds it the next 64 KB piece from the source. Every allocation expat makes is charged to a
 * budget per reader, found through a thread-local pointer that the constructor, next() and
 * destructor set, so one part can hold at most MaxParserMemory. Handlers that meet something
 * refused (a doctype, nesting too deep, text too long) stop the parser with a reason, which next()
 * turns into a thrown error naming the part and the byte offset.
 */
#include "masters/tables/xlsx/XlsxXml.h"

#include <expat.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace masters::tables {
namespace {

// Between a namespace and a local name in the names expat hands over; no XML text holds it.
constexpr char NamespaceSeparator = '\x01';
// Passed to XML_ParserCreate_MM, so expanded names arrive as the URI, this character, then the
// local name.
constexpr XML_Char Separator[] = {NamespaceSeparator, 0};
// Elements of a workbook part nest a handful deep; far deeper is no workbook's.
constexpr size_t MaxDepth = 256;
// How much of the part is asked for at a time.
constexpr int PieceSize = 64 * 1024;

// What one parser has allocated, against its bound. Expat's allocation functions take no context,
// so each allocation carries its budget in front of it; new allocations go to the budget of the
// reader that is calling into expat.
struct Budget {
    size_t used = 0;
    size_t limit = 0;
};
// Thread-local, so readers on different threads never charge each other's budget. Calling saves
// and restores it, so a nested scope puts the outer budget back.
thread_local Budget *callingBudget = nullptr;

// alignas(max_align_t) keeps the block after the header aligned for any type, as malloc's own
// result would be.
struct alignas(std::max_align_t) Header {
    size_t size;
    Budget *budget;
};

void *budgetMalloc(size_t size)
{
    Budget *budget = callingBudget;
    // limit - used cannot wrap, since every path keeps used at or below limit. A null budget means
    // a call outside any Calling scope, and it is refused.
    if (!budget || size > budget->limit - budget->used)
        return nullptr;
    auto *header = static_cast<Header *>(std::malloc(sizeof(Header) + size));
    if (!header)
        return nullptr;
    header->size = size;
    header->budget = budget;
    budget->used += size;
    return header + 1;
}

void budgetFree(void *data)
{
    if (!data)
        return;
    Header *header = static_cast<Header *>(data) - 1;
    // A block is charged back to the budget recorded in its header, not the calling one, so
    // freeing needs no Calling.
    header->budget->used -= header->size;
    std::free(header);
}

void *budgetRealloc(void *data, size_t size)
{
    if (!data)
        return budgetMalloc(size);
    Header *header = static_cast<Header *>(data) - 1;
    Budget *budget = header->budget;
    // Only growth is checked; shrinking always fits. The budget changes only after realloc
    // succeeds; on failure the old block stays valid and charged.
    if (size > header->size && size - header->size > budget->limit - budget->used)
        return nullptr;
    const size_t old = header->size;
    auto *grown = static_cast<Header *>(std::realloc(header, sizeof(Header) + size));
    if (!grown)
        return nullptr;
    budget->used = budget->used - old + size;
    grown->size = size;
    return grown + 1;
}

const XML_Memory_Handling_Suite BudgetSuite{budgetMalloc, budgetRealloc, budgetFree};

// Sets the budget new allocations go to while the reader calls into expat.
class Calling {
public:
    explicit Calling(Budget &budget) : m_old(callingBudget) { callingBudget = &budget; }
    ~Calling() { callingBudget = m_old; }
    Calling(const Calling &) = delete;
    Calling &operator=(const Calling &) = delete;

private:
    Budget *m_old;
};

XmlSpace spaceOf(std::string_view uri)
{
    // The last is a pre-release's of Excel 2007, whose parts are otherwise the released ones.
    if (uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
        uri == "http://purl.oclc.org/ooxml/spreadsheetml/main" ||
        uri == "http://schemas.microsoft.com/office/excel/2006/2")
        return XmlSpace::Spreadsheet;
    if (uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
        uri == "http://purl.oclc.org/ooxml/officeDocument/relationships")
        return XmlSpace::Relationships;
    if (uri == "http://schemas.openxmlformats.org/package/2006/relationships")
        return XmlSpace::Package;
    return XmlSpace::Other;
}

void splitName(std::string_view expanded, XmlSpace &space, std::string &name)
{
    const size_t separator = expanded.find(NamespaceSeparator);
    if (separator == std::string_view::npos) {
        space = XmlSpace::None;
        name.assign(expanded);
    } else {
        space = spaceOf(expanded.substr(0, separator));
        name.assign(expanded.substr(separator + 1));
    }
}

// An encoding expat does not know itself (it knows UTF-8, UTF-16, ISO-8859-1 and US-ASCII): read
// when it is one byte a character and iconv knows it; a byte it does not map is no character.
int XMLCALL singleByteEncoding(void *, const XML_Char *name, XML_Encoding *info)
{
    // Each of the 256 bytes is converted alone, from a reset state. A byte that iconv calls
    // incomplete (EINVAL) makes the encoding multi-byte, and it is refused. A byte that fails
    // otherwise, or yields anything but one 4-byte code point, maps to -1, which expat treats as
    // malformed.
    iconv_t convert = iconv_open("UTF-32LE", name);
    if (convert == iconv_t(-1))
        return XML_STATUS_ERROR;
    bool singleByte = true;
    for (int byte = 0; byte < 256 && singleByte; ++byte) {
        char in = char(byte);
        std::uint8_t out[8] = {};
        char *from = &in;
        char *to = reinterpret_cast<char *>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        const size_t result = iconv(convert, &from, &inLeft, &to, &outLeft);
        if (result == size_t(-1) && errno == EINVAL) {
            singleByte = false; // a lead byte of a longer character
        } else if (result == size_t(-1) || sizeof out - outLeft != 4) {
            info->map[byte] = -1;
        } else {
            // Little-endian UTF-32 from four bytes. The top byte is widened to uint32 before its
            // shift so the shift cannot overflow int.
            info->map[byte] = int(out[0] | out[1] << 8 | out[2] << 16 | std::uint32_t(out[3]) << 24);
        }
    }
    iconv_close(convert);
    // No conversion callback is needed, since the map alone gives every byte's character.
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return singleByte ? XML_STATUS_OK : XML_STATUS_ERROR;
}

// The parser's error in the operator's words. A part without a document type declaration can
// meet only the first group; the rest are told apart no further.
std::string errorText(XML_Error code)
{
    switch (code) {
    case XML_ERROR_INVALID_TOKEN:
        return "使えない文字か記号があります";
    case XML_ERROR_UNCLOSED_TOKEN:
        return "タグが途中で終わっています";
    case XML_ERROR_PARTIAL_CHAR:
        return "文字が途中で終わっています";
    case XML_ERROR_NO_ELEMENTS:
        return "要素が閉じずに終わっています";
    case XML_ERROR_TAG_MISMATCH:
        return "開始タグと終了タグが合っていません";
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
        return "同じ属性が2つあります";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        return "ルート要素の後に余分なものがあります";
    case XML_ERROR_UNDEFINED_ENTITY:
        return "定義されていない実体参照があります";
    case XML_ERROR_BAD_CHAR_REF:
        return "文字を表さない文字参照があります";
    case XML_ERROR_MISPLACED_XML_PI:
        return "XML宣言が先頭にありません";
    case XML_ERROR_UNKNOWN_ENCODING:
        return "対応していない文字コードです";
    case XML_ERROR_INCORRECT_ENCODING:
        return "XML宣言の文字コードが内容と合っていません";
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
        return "CDATAセクションが閉じていません";
    case XML_ERROR_UNBOUND_PREFIX:
        return "宣言されていない名前空間の接頭辞があります";
    case XML_ERROR_UNDECLARING_PREFIX:
        return "名前空間の接頭辞の宣言を取り消しています";
    case XML_ERROR_XML_DECL:
        return "XML宣言が正しくありません";
    case XML_ERROR_RESERVED_PREFIX_XML:
    case XML_ERROR_RESERVED_PREFIX_XMLNS:
    case XML_ERROR_RESERVED_NAMESPACE_URI:
        return "予約された名前空間の使い方が正しくありません";
    default:
        return "構文が正しくありません(" + std::to_string(int(code)) + ")";
    }
}

} // namespace

// The budget is declared before the parser, so it outlives the parser's freeing. The destructor
// frees under Calling, as every other call into expat runs.
struct XmlPullReader::Parser {
    Budget budget;
    XML_Parser parser = nullptr;
    ~Parser()
    {
        if (parser) {
            Calling calling(budget);
            XML_ParserFree(parser);
        }
    }

    static void XMLCALL start(void *reader, const XML_Char *name, const XML_Char **attributes)
    {
        // The user data is the reader stored in the constructor. Because that pointer must stay
        // valid, the reader is neither copied nor moved.
        static_cast<XmlPullReader *>(reader)->onStart(name, attributes);
    }
    static void XMLCALL end(void *reader, const XML_Char *name)
    {
        static_cast<XmlPullReader *>(reader)->onEnd(name);
    }
    static void XMLCALL text(void *reader, const XML_Char *data, int size)
    {
        static_cast<XmlPullReader *>(reader)->onText(data, size);
    }
    static void XMLCALL doctype(void *reader, const XML_Char *, const XML_Char *, const XML_Char *, int)
    {
        // Any document type declaration stops the parse, so no entity from a DTD is ever defined.
        static_cast<XmlPullReader *>(reader)->stop("文書型宣言があります");
    }
};

XmlPullReader::XmlPullReader(Source source, std::string part)
    : m_source(std::move(source)), m_part(std::move(part)), m_parser(std::make_unique<Parser>())
{
    m_parser->budget.limit = MaxParserMemory;
    Calling calling(m_parser->budget);
    // Created under the budget, so expat's own structures also count against MaxParserMemory.
    m_parser->parser = XML_ParserCreate_MM(nullptr, &BudgetSuite, Separator);
    if (!m_parser->parser)
        throw std::runtime_error("「" + m_part + "」を読むメモリが足りません");
    XML_Parser parser = m_parser->parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, Parser::start, Parser::end);
    XML_SetStartDoctypeDeclHandler(parser, Parser::doctype);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUnknownEncodingHandler(parser, singleByteEncoding, nullptr);
}

XmlPullReader::~XmlPullReader() = default;

void XmlPullReader::fail(const std::string &what) const
{
    // The byte index tells where in the part expat stopped.
    throw std::runtime_error("「" + m_part + "」のXMLが正しくありません(" +
                             std::to_string(XML_GetCurrentByteIndex(m_parser->parser)) + "バイト目: " + what +
                             ")");
}

void XmlPullReader::failForMemory() const
{
    throw std::runtime_error("「" + m_part + "」を読むには" + std::to_string(MaxParserMemory >> 20) +
                             "MBを超えるメモリが要ります(タグかコメントが長すぎます)");
}

// Ends the parse from a handler, with the reason given in the error.
void XmlPullReader::stop(const std::string &why)
{
    // The first reason wins. XML_FALSE makes this a real stop rather than a suspend, so the parse
    // returns an error that next() reports with this reason.
    if (m_stopReason.empty())
        m_stopReason = why;
    XML_StopParser(m_parser->parser, XML_FALSE);
}

void XmlPullReader::keepText(bool keep)
{
    // Switching discards any gathered text, so text gathered before the switch never comes out
    // later. With the handler removed, expat passes over character data without handing it over.
    if (keep == m_keepText)
        return;
    m_keepText = keep;
    m_text.clear();
    m_textReady = false;
    m_clearText = false;
    XML_SetCharacterDataHandler(m_parser->parser, keep ? Parser::text : nullptr);
}

void XmlPullReader::setTag(Tag &tag, std::string_view expanded)
{
    splitName(expanded, tag.space, tag.name);
}

void XmlPullReader::onStart(const char *name, const char **attributes)
{
    // At MaxDepth the element is refused before it is counted.
    if (m_openDepth == MaxDepth) {
        stop("要素の入れ子が深すぎます");
        return;
    }
    ++m_openDepth;
    setTag(m_start, name);
    // Attribute slots are reused from tag to tag. Only the first m_attributeCount are current, and
    // the older strings keep their capacity.
    m_attributeCount = 0;
    for (const char **at = attributes; *at; at += 2) {
        if (m_attributes.size() == m_attributeCount)
            m_attributes.emplace_back();
        Attribute &attribute = m_attributes[m_attributeCount++];
        splitName(at[0], attribute.space, attribute.name);
        attribute.value.assign(at[1]);
    }
    m_startReady = true;
    // Suspends after every start tag, so next() returns it before expat reports anything that
    // follows.
    XML_StopParser(m_parser->parser, XML_TRUE);
}

void XmlPullReader::onEnd(const char *name)
{
    // Once a stop reason is set, a late end is dropped, so nothing more is handed over.
    if (!m_stopReason.empty())
        return;
    --m_openDepth;
    setTag(m_end, name);
    m_endReady = true;
    // Already suspended after the start of an empty element: expat still reports its end.
    XML_StopParser(m_parser->parser, XML_TRUE);
}

void XmlPullReader::onText(const char *data, int size)
{
    // m_clearText is set once next() has handed text over. The next run starts afresh, while
    // pieces expat splits one text into are joined until next() takes them.
    if (m_clearText) {
        m_text.clear();
        m_clearText = false;
    }
    m_text.append(data, size_t(size));
    m_textReady = true;
    // Past MaxText the parse stops rather than let the text grow further.
    if (m_text.size() > MaxText)
        stop("文字列が長すぎます");
}

XmlPullReader::Token XmlPullReader::next()
{
    for (;;) {
        // Text comes first because it preceded the tag whose suspension returned control:
        // "<t>ab</t>" yields Start, Text, End. Text that is flagged but empty is dropped.
        if (m_textReady && !m_text.empty()) {
            m_textReady = false;
            m_clearText = true;
            return Token::Text;
        }
        m_textReady = false;
        // Start is checked before End for an empty element whose end expat reports before the
        // resume.
        if (m_startReady) {
            m_startReady = false;
            m_space = m_start.space;
            m_name.swap(m_start.name);
            // m_depth moves only as tokens are handed over. m_openDepth follows what expat has
            // opened and can run one ahead.
            ++m_depth;
            return Token::Start;
        }
        if (m_endReady) {
            m_endReady = false;
            m_space = m_end.space;
            m_name.swap(m_end.name);
            --m_depth;
            return Token::End;
        }
        if (m_finished)
            return Token::Done;

        XML_Parser parser = m_parser->parser;
        Calling calling(m_parser->budget);
        XML_Status status;
        // A suspended parse resumes over the data it already holds; only after that is a new piece
        // read.
        if (m_suspended) {
            status = XML_ResumeParser(parser);
        } else {
            void *buffer = XML_GetBuffer(parser, PieceSize);
            if (!buffer)
                failForMemory();
            const size_t size = m_source(static_cast<char *>(buffer), PieceSize);
            // A zero-byte read marks the final buffer, so expat checks that the part is complete,
            // for example that no element is left unclosed.
            status = XML_ParseBuffer(parser, int(size), size == 0);
        }
        // SUSPENDED means a handler stored a token; the loop goes round to hand it over.
        if (status == XML_STATUS_SUSPENDED) {
            m_suspended = true;
            continue;
        }
        m_suspended = false;
        if (status == XML_STATUS_ERROR) {
            // A handler's reason is reported first, since expat's own code then says only that the
            // parse was aborted.
            if (!m_stopReason.empty())
                fail(m_stopReason);
            const XML_Error code = XML_GetErrorCode(parser);
            if (code == XML_ERROR_NO_MEMORY)
                failForMemory();
            fail(errorText(code));
        }
        XML_ParsingStatus parsing;
        XML_GetParsingStatus(parser, &parsing);
        // finalBuffer is true only after the zero-byte piece has parsed without error, so Done
        // follows a complete part.
        m_finished = parsing.finalBuffer;
    }
}

std::string_view XmlPullReader::attribute(std::string_view name, XmlSpace space) const
{
    // Searches only the current start tag's attributes. An absent attribute's empty view cannot be
    // told from an empty value; hasAttribute tells them apart.
    for (size_t i = 0; i < m_attributeCount; ++i) {
        if (m_attributes[i].space == space && m_attributes[i].name == name)
            return m_attributes[i].value;
    }
    return {};
}

bool XmlPullReader::hasAttribute(std::string_view name, XmlSpace space) const
{
    for (size_t i = 0; i < m_attributeCount; ++i) {
        if (m_attributes[i].space == space && m_attributes[i].name == name)
            return true;
    }
    return false;
}

} // namespace masters::tables
