/*
 * Stores strings end to end with a vector of 32-bit start offsets that holds one more value than
 * there are strings, so string i spans starts[i] to starts[i+1]. Text stays in one std::string
 * until an append would pass MaxInMemory. Then spill copies it into a temporary file, and that
 * string and every later one are written there. at() either slices the memory or seeks and reads
 * the file back. clear returns to a single zero start and drops the file.
 */
#include "masters/tables/xlsx/XlsxSharedStrings.h"

#include "platform/FileErrorReason.h"
#include "platform/PrivateFolder.h"

#include <QTemporaryFile>

#include <cerrno>
#include <stdexcept>

namespace masters::tables {

XlsxSharedStrings::XlsxSharedStrings() = default;
XlsxSharedStrings::~XlsxSharedStrings() = default;

void XlsxSharedStrings::clear()
{
    m_memory.clear();
    m_memory.shrink_to_fit();
    // The leading 0 keeps count() as size minus one and keeps starts[index+1] valid in at().
    m_starts.assign(1, 0);
    m_starts.shrink_to_fit();
    m_file.reset();
}

void XlsxSharedStrings::checkRoom(size_t more) const
{
    // The sum is taken in 64 bits so it cannot wrap, and MaxBytes keeps every start within uint32.
    if (std::uint64_t(m_starts.back()) + more > MaxBytes)
        throw std::runtime_error("共有文字列が" + std::to_string(MaxBytes >> 20) + "MBを超えています");
}

void XlsxSharedStrings::append(const std::string &text)
{
    checkRoom(text.size());
    if (count() == MaxCount)
        throw std::runtime_error("共有文字列が" + std::to_string(MaxCount) + "個を超えています");
    // Spilling happens once, at the first string that would cross the memory bound: with 16 MiB
    // less 10 bytes held, a 20-byte string moves everything to the file before being written.
    if (!m_file && m_memory.size() + text.size() > MaxInMemory)
        spill();
    if (m_file) {
        errno = 0;
        if (m_file->write(text.data(), qint64(text.size())) != qint64(text.size()))
            throw std::runtime_error("共有文字列を一時ファイルに書き込めません(" +
                                     platform::systemErrorPhrase(errno).toStdString() + ")");
    } else {
        m_memory += text;
    }
    // The new end offset; the room check above keeps it under 128 MiB, so the uint32 cast holds.
    m_starts.push_back(std::uint32_t(m_starts.back() + text.size()));
}

void XlsxSharedStrings::spill()
{
    QString error;
    const QString folder = platform::userTempFolder(&error);
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/strings-XXXXXX"));
    errno = 0;
    if (folder.isEmpty() || !file->open())
        throw std::runtime_error(
            "共有文字列の一時ファイルを作れません(" +
            (folder.isEmpty() ? error : platform::systemErrorPhrase(errno)).toStdString() + ")");
    errno = 0;
    if (file->write(m_memory.data(), qint64(m_memory.size())) != qint64(m_memory.size()))
        throw std::runtime_error("共有文字列を一時ファイルに書き込めません(" +
                                 platform::systemErrorPhrase(errno).toStdString() + ")");
    m_memory.clear();
    m_memory.shrink_to_fit();
    // The file is installed only after the copy succeeded, so a failed spill leaves the memory
    // text in place.
    m_file = std::move(file);
}

QString XlsxSharedStrings::at(size_t index) const
{
    // index must be below count(); starts[index+1] is then the string's end.
    const std::uint32_t start = m_starts[index];
    const std::uint32_t size = m_starts[index + 1] - start;
    if (!m_file)
        return QString::fromUtf8(m_memory.data() + start, qsizetype(size));
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    errno = 0;
    // The file's position is at its end after writes, so each read seeks to the string's start
    // first.
    if (!m_file->seek(start) || m_file->read(bytes.data(), size) != qint64(size))
        throw std::runtime_error("共有文字列を一時ファイルから読み込めません(" +
                                 platform::systemErrorPhrase(errno).toStdString() + ")");
    return QString::fromUtf8(bytes);
}

} // namespace masters::tables
