/*
 * Reads a workbook stream one record at a time, each a 4-byte header (type, body length) followed
 * by the body, which is left in place in the stream's buffer. ContinuedRecord reads onward from an
 * offset in the reader's current record and, once that record is used up, moves the same reader
 * into the CONTINUE records that follow. Because they share the reader, any body pointer taken
 * before such a move is no longer valid. readUnicodeString builds on ContinuedRecord, while
 * recordUnicodeString reads a string that lies within a single record.
 */
#include "masters/tables/xls/XlsRecords.h"

#include <algorithm>
#include <cstring>

namespace masters::tables::xls {

// The two little-endian halves are joined into 64 bits and copied into the double, so the result
// does not depend on the host's byte order or on alignment.
double le64Double(const std::uint8_t *p)
{
    const std::uint64_t bits = std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool RecordReader::seek(std::uint64_t position)
{
    m_type = 0;
    m_size = 0;
    m_data = nullptr;
    return m_stream.seek(position);
}

bool RecordReader::next()
{
    m_type = 0;
    m_size = 0;
    m_data = nullptr;
    const std::uint8_t *header = m_stream.view(4);
    // A missing header is the normal end only when no byte is left; one to three trailing bytes
    // mean the stream was cut short.
    if (!header) {
        if (m_stream.position() < m_stream.size())
            throw XlsFault{QStringLiteral("ブックが壊れているか途中で切れています")};
        return false;
    }
    const std::uint16_t type = le16(header);
    const size_t size = le16(header + 2);
    // The length field is 16 bits, so a body is at most 65535 bytes; an empty body may leave the
    // data pointer null without error.
    m_data = m_stream.view(size);
    if (!m_data && size > 0)
        throw XlsFault{QStringLiteral("ブックが壊れているか途中で切れています")};
    m_type = type;
    m_size = size;
    return true;
}

int RecordReader::peekType()
{
    std::uint8_t header[2];
    return m_stream.peek(header, sizeof header) == sizeof header ? le16(header) : -1;
}

void RecordReader::need(size_t size) const
{
    if (m_size < size)
        throw XlsFault{QStringLiteral("レコード(種類%1)が短すぎます")
                           .arg(QStringLiteral("%1").arg(m_type, 4, 16, QLatin1Char('0')).toUpper())};
}

bool ContinuedRecord::nextPart()
{
    // Only a CONTINUE record is consumed; a record of any other type stays for the caller's next
    // call to next().
    if (m_reader.peekType() != record::Continue)
        return false;
    m_reader.next();
    m_at = 0;
    return true;
}

void ContinuedRecord::ensure()
{
    // A loop rather than a single step, because a CONTINUE record may be empty.
    while (m_at >= m_reader.size()) {
        if (!nextPart())
            throw XlsFault{QStringLiteral("文字列が途中で切れています")};
    }
}

bool ContinuedRecord::atEnd()
{
    while (m_at >= m_reader.size()) {
        if (!nextPart())
            return true;
    }
    return false;
}

std::uint8_t ContinuedRecord::u8()
{
    ensure();
    return m_reader.data()[m_at++];
}

std::uint16_t ContinuedRecord::u16()
{
    // The value is read byte by byte, so a number split across parts is still joined: low byte at
    // one record's end, high byte in the CONTINUE.
    const std::uint8_t low = u8();
    return std::uint16_t(low | (u8() << 8));
}

std::uint32_t ContinuedRecord::u32()
{
    const std::uint16_t low = u16();
    return low | (std::uint32_t(u16()) << 16);
}

void ContinuedRecord::skip(std::uint64_t count)
{
    while (count > 0) {
        ensure();
        // Each pass takes at most what the current part holds: skipping 10 with 4 bytes left takes
        // 4, then 6 from the next part.
        const size_t n = size_t(std::min<std::uint64_t>(count, m_reader.size() - m_at));
        m_at += n;
        count -= n;
    }
}

void ContinuedRecord::characters(size_t count, bool wide, QString &text)
{
    text.reserve(qsizetype(count));
    while (count > 0) {
        if (m_at >= m_reader.size()) {
            if (!nextPart())
                throw XlsFault{QStringLiteral("文字列が途中で切れています")};
            // An empty part would leave the width unknown.
            if (m_reader.size() == 0)
                throw XlsFault{QStringLiteral("文字列が途中で切れています")};
            // Bit 0 of the new part's flags byte sets the width; m_at = 1 steps past that byte.
            wide = (m_reader.data()[0] & 0x01) != 0;
            m_at = 1;
        }
        const std::uint8_t *data = m_reader.data() + m_at;
        // Counts whole characters only: 5 bytes left and wide gives 2.
        const size_t available = (m_reader.size() - m_at) / (wide ? 2 : 1);
        const size_t n = std::min(count, available);
        if (n == 0) {
            // Half a wide character before the record's end.
            throw XlsFault{QStringLiteral("文字列が途中で切れています")};
        }
        if (wide) {
            for (size_t i = 0; i < n; ++i)
                text.append(QChar(le16(data + 2 * i)));
        } else {
            for (size_t i = 0; i < n; ++i)
                text.append(QChar(data[i]));
        }
        m_at += n * (wide ? 2 : 1);
        count -= n;
    }
}

QString recordUnicodeString(const RecordReader &reader, size_t at)
{
    if (reader.size() < at + 3)
        return {};
    const std::uint8_t *data = reader.data() + at;
    const bool wide = (data[2] & 0x01) != 0;
    // The count is clamped to what the record holds: a count of 10, wide, with 9 bytes left gives
    // 4 characters.
    const size_t count = std::min<size_t>(le16(data), (reader.size() - at - 3) / (wide ? 2 : 1));
    QString text(qsizetype(count), Qt::Uninitialized);
    for (size_t i = 0; i < count; ++i)
        text[qsizetype(i)] = QChar(wide ? le16(data + 3 + 2 * i) : data[3 + i]);
    return text;
}

QString readUnicodeString(ContinuedRecord &in, bool countIs16Bits, bool richAndPhonetic)
{
    const size_t count = countIs16Bits ? in.u16() : in.u8();
    const std::uint8_t flags = in.u8();
    const std::uint16_t runs = richAndPhonetic && (flags & 0x08) ? in.u16() : 0;
    const std::uint32_t phonetic = richAndPhonetic && (flags & 0x04) ? in.u32() : 0;
    QString text;
    in.characters(count, (flags & 0x01) != 0, text);
    // Each run takes 4 bytes: 3 runs and 20 phonetic bytes skip 32.
    in.skip(std::uint64_t(runs) * 4 + phonetic);
    return text;
}

} // namespace masters::tables::xls
