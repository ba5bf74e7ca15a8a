#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The workbook stream of an .xls file, taken from its compound document by libgsf and read in
// chunks, so only a chunk of it is in memory at any time whatever its size.
namespace masters::tables::xls {

// A fault of the workbook's content or container, told in the operator's words.
struct XlsFault {
    QString detail;
};

// Why a workbook protected by a password cannot be read.
const QString &encryptedText();
// Why a workbook of Excel 2 to 4 (bare records, or a BOF of those versions) cannot be read.
const QString &oldFormatText();

class XlsStream {
public:
    XlsStream();
    ~XlsStream();
    XlsStream(const XlsStream &) = delete;
    XlsStream &operator=(const XlsStream &) = delete;

    // Opens the file's "Workbook" (or, from Excel 5 and 95, "Book") stream. False with the reason
    // in the operator's words: no compound document, a workbook of Excel 4 or older, an encrypted
    // package, a damaged container.
    bool open(const QString &path, QString &detail);

    std::uint64_t size() const { return m_size; }
    std::uint64_t position() const { return m_position; }
    // False past the end.
    bool seek(std::uint64_t position);
    // The next size bytes, taken, where they lie in the stream's buffer: valid until the stream is
    // next viewed, peeked at or sought. Null, with nothing taken, when the stream ends before them
    // (and possibly for no bytes at all, before the first read).
    // A stream whose sectors cannot be read throws: the container is damaged.
    const std::uint8_t *view(size_t size)
    {
        if (m_buffer.size() - m_start < size && !fill(size))
            return nullptr;
        const std::uint8_t *at = m_buffer.data() + m_start;
        m_start += size;
        m_position += size;
        return at;
    }
    // The next bytes without taking them; fewer than size only at the end. Throws as view does.
    size_t peek(std::uint8_t *data, size_t size);

private:
    // Whether the buffer holds wanted bytes from m_start on, after reading more when it does not.
    bool fill(size_t wanted);

    struct Handles;
    std::unique_ptr<Handles> m_handles;
    QString m_name; // of the stream, for the operator
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0; // of the next byte handed out
    std::vector<std::uint8_t> m_buffer;
    size_t m_start = 0; // the buffer's bytes not yet handed out are [m_start, m_buffer.size())
    bool m_seeked = false;
};

} // namespace masters::tables::xls
