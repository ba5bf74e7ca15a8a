/*
 * Locates a ZIP archive's end record in the file's tail and follows a zip64 locator when the end
 * record's fields are saturated. It then reads the central directory into a map keyed by each
 * entry name with ASCII letters lowercased. open must succeed before entry() or XlsxEntryStream is
 * used. Each stream reopens the file by path and seeks past the entry's local header. It then
 * copies stored bytes, or inflates raw deflate data through zlib in 64 KiB input pieces, and
 * checks the running CRC-32 and byte count against the directory's figures at the end. Failures of
 * open come back as a detail text; stream failures are thrown as std::runtime_error naming the
 * entry.
 */
#include "masters/tables/xlsx/XlsxPackage.h"

#include "platform/FileErrorReason.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>

namespace masters::tables {
namespace {

// ZIP record signatures, compared against little-endian 32-bit reads; the sizes below are the
// fixed leading part of each record, before any variable-length name, extra or comment field.
constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t DirectorySignature = 0x02014b50;
constexpr std::uint32_t LocalSignature = 0x04034b50;
constexpr int EndSize = 22;
constexpr int DirectoryEntrySize = 46;
constexpr int LocalHeaderSize = 30;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t Zip64EndSignature = 0x06064b50;
constexpr int Zip64LocatorSize = 20;
constexpr int Zip64EndSize = 56;
// A workbook's directory lists a few dozen parts; a directory far larger is no workbook's.
constexpr std::uint32_t MaxDirectorySize = 64u << 20;

// Each byte is cast to uint8_t before widening so a negative char cannot sign-extend into the high
// bits; bytes 50 4B give 0x4B50.
std::uint32_t get16(const char *p)
{
    return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8;
}

std::uint32_t get32(const char *p)
{
    return get16(p) | get16(p + 2) << 16;
}

// The high half is widened to 64 bits before the shift so it is not lost.
std::uint64_t get64(const char *p)
{
    return get32(p) | std::uint64_t(get32(p + 4)) << 32;
}

// The entry's sizes and offset that its directory entry marks as kept in its zip64 extra field.
bool readZip64Extra(const char *extra, std::uint32_t size, XlsxPackage::Entry &entry)
{
    // Walks the extra field's blocks of id, length and data, and stops at the first block with id
    // 1.
    std::uint32_t at = 0;
    while (at + 4 <= size) {
        const std::uint32_t id = get16(extra + at);
        const std::uint32_t length = get16(extra + at + 2);
        // A block whose declared length runs past the extra field makes the entry unreadable.
        if (at + 4 + length > size)
            return false;
        if (id == 1) {
            const char *field = extra + at + 4;
            std::uint32_t used = 0;
            // Eight-byte values are present only for fields whose 32-bit value was 0xFFFFFFFF, in
            // the fixed order size, compressed size, header offset; an entry with only its offset
            // saturated reads the offset from the block's first 8 bytes.
            for (std::uint64_t *value : {&entry.size, &entry.compressedSize, &entry.headerOffset}) {
                if (*value != 0xFFFFFFFF)
                    continue;
                // The block is too short for the next saturated field.
                if (used + 8 > length)
                    return false;
                *value = get64(field + used);
                used += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    // With no zip64 block, the entry fails if any of the three fields still holds the 0xFFFFFFFF
    // marker.
    return entry.size != 0xFFFFFFFF && entry.compressedSize != 0xFFFFFFFF && entry.headerOffset != 0xFFFFFFFF;
}

// What a read of the file that came short means: the file ends early, or the system failed it.
QString shortReadReason(const QFile &file, int code)
{
    // QFile keeps NoError when a read simply returned fewer bytes at the end of the file, so that
    // case gets the truncated-file text; otherwise the errno saved by the caller, who sets it to 0
    // before the read, is turned into a phrase.
    return file.error() == QFileDevice::NoError ? QStringLiteral("ファイルが途中で切れています")
                                                : platform::systemErrorPhrase(code);
}

const QString EncryptedText = QStringLiteral("パスワードで暗号化されています");

// A workbook saved with a password is no archive but a compound document whose "EncryptedPackage"
// stream holds the encrypted archive.
bool isEncryptedPackage(QFile &file)
{
    // Called only after no end record was found; the first eight bytes must match the
    // compound-document signature before libgsf is touched.
    if (!file.seek(0) || file.read(8) != QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return false;
    // gsf_init runs once per process through the initialiser of a function-local static.
    static const bool initialised = (gsf_init(), true);
    Q_UNUSED(initialised);
    // The file is opened a second time by its encoded name; any failure on the way answers false,
    // and the caller then reports the damaged-archive text.
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(file.fileName()).constData(), nullptr);
    if (!input)
        return false;
    GsfInfile *container = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (!container)
        return false;
    // Only the presence of the stream matters; it is released unread.
    GsfInput *package = gsf_infile_child_by_name(container, "EncryptedPackage");
    g_object_unref(container);
    if (!package)
        return false;
    g_object_unref(package);
    return true;
}

// A fault of one archive entry, the entry named: "ZIP内の「xl/styles.xml」が…".
[[noreturn]] void entryFault(const std::string &name, const QString &what)
{
    // The message is built in UTF-8 from the quoted entry name and the detail; the function never
    // returns.
    throw std::runtime_error("ZIP内の「" + name + "」" + what.toStdString());
}

// Lowercases only ASCII A–Z and leaves every other byte, UTF-8 included, as it is, so
// "XL/Styles.xml" and "xl/styles.xml" give the same key.
std::string folded(std::string name)
{
    for (char &c : name) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return name;
}

} // namespace

// Path and entries are reset first, so after a failed open the map is empty and entry() finds
// nothing.
bool XlsxPackage::open(const QString &path, QString &detail)
{
    m_path = path;
    m_entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        detail = platform::systemErrorPhrase(errno);
        return false;
    }
    m_fileSize = file.size();
    const QString damaged = QStringLiteral("ZIPの形式が正しくありません");
    // A file shorter than the end record cannot hold one.
    if (m_fileSize < EndSize) {
        detail = damaged;
        return false;
    }
    // The end record sits in the last 64 KiB and 22 bytes (it may carry a comment).
    const qint64 tailSize = std::min<qint64>(m_fileSize, EndSize + 0xFFFF);
    // errno is cleared so a short read reports only its own failure.
    errno = 0;
    // A failed seek gives an empty array, which also fails the size check below.
    const QByteArray tail = file.seek(m_fileSize - tailSize) ? file.read(tailSize) : QByteArray();
    if (tail.size() != tailSize) {
        detail = shortReadReason(file, errno);
        return false;
    }
    qsizetype end = -1;
    // Scans backwards from the last position where a whole end record fits, so the candidate
    // nearest the file's end is taken; in a 100-byte file the scan runs from 78 down to 0.
    for (qsizetype at = tail.size() - EndSize; at >= 0; --at) {
        if (get32(tail.constData() + at) == EndSignature) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        detail = isEncryptedPackage(file) ? EncryptedText : damaged;
        return false;
    }
    const char *record = tail.constData() + end;
    // End-record fields: total entries at 10, directory size at 12, directory offset at 16.
    std::uint64_t count = get16(record + 10);
    std::uint64_t directorySize = get32(record + 12);
    std::uint64_t directoryOffset = get32(record + 16);
    // An archive of more than 65,535 entries (or past 4 GB) keeps the true figures in a zip64
    // end record, found through the locator just before the end record.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        // Absolute position of the end record less the locator's 20 bytes; in a 1000-byte file
        // with the end record at 978, the locator is looked for at 958.
        const qint64 locatorAt = m_fileSize - tailSize + end - Zip64LocatorSize;
        char locator[Zip64LocatorSize];
        char record64[Zip64EndSize];
        const bool located = locatorAt >= 0 && file.seek(locatorAt) &&
                             file.read(locator, Zip64LocatorSize) == Zip64LocatorSize &&
                             get32(locator) == Zip64LocatorSignature;
        // Exactly 65,535 entries fit the end record itself, and some writers leave it at that.
        const bool onlyTheCount = directorySize != 0xFFFFFFFF && directoryOffset != 0xFFFFFFFF;
        if (!located && !onlyTheCount) {
            detail = damaged;
            return false;
        }
        if (located) {
            // The locator's field at byte 8 is the zip64 end record's position, which must lie at
            // or before the locator.
            const std::uint64_t recordAt = get64(locator + 8);
            if (recordAt > std::uint64_t(locatorAt) || !file.seek(qint64(recordAt)) ||
                file.read(record64, Zip64EndSize) != Zip64EndSize || get32(record64) != Zip64EndSignature) {
                detail = damaged;
                return false;
            }
            // Zip64 end-record fields: total entries at 32, directory size at 40, directory offset
            // at 48.
            count = get64(record64 + 32);
            directorySize = get64(record64 + 40);
            directoryOffset = get64(record64 + 48);
        }
    }
    // The directory is read whole, so its size is capped first; checking the offset against the
    // file size on its own first keeps the sum from wrapping.
    if (directorySize > MaxDirectorySize || directoryOffset > std::uint64_t(m_fileSize) ||
        directoryOffset + directorySize > std::uint64_t(m_fileSize) || !file.seek(qint64(directoryOffset))) {
        detail = damaged;
        return false;
    }
    const QByteArray directory = file.read(qint64(directorySize));
    if (directory.size() != qsizetype(directorySize)) {
        detail = damaged;
        return false;
    }
    // Records follow one another; each is 46 bytes plus its name, extra and comment lengths. Bytes
    // after the counted records are ignored.
    qsizetype at = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Each record must fit whole in the directory and start with the directory signature.
        if (at + DirectoryEntrySize > directory.size() ||
            get32(directory.constData() + at) != DirectorySignature) {
            detail = damaged;
            return false;
        }
        const char *p = directory.constData() + at;
        // General-purpose flags; bit 0 marks an encrypted entry.
        const std::uint32_t flags = get16(p + 8);
        Entry entry;
        entry.method = int(get16(p + 10));
        entry.crc = get32(p + 16);
        entry.compressedSize = get32(p + 20);
        entry.size = get32(p + 24);
        const std::uint32_t nameSize = get16(p + 28);
        const std::uint32_t extraSize = get16(p + 30);
        const std::uint32_t commentSize = get16(p + 32);
        entry.headerOffset = get32(p + 42);
        // A record with a 13-byte name and no extra or comment ends 59 bytes after it starts.
        const qsizetype next = at + DirectoryEntrySize + nameSize + extraSize + commentSize;
        // Saturated sizes and offsets are replaced from the zip64 block before the header offset
        // is checked against the file size.
        if (next > directory.size() || !readZip64Extra(p + DirectoryEntrySize + nameSize, extraSize, entry) ||
            entry.headerOffset > std::uint64_t(m_fileSize) ||
            entry.headerOffset + LocalHeaderSize > std::uint64_t(m_fileSize)) {
            detail = damaged;
            return false;
        }
        // The name is kept as raw bytes, not decoded, so map keys are byte strings.
        std::string name(p + DirectoryEntrySize, nameSize);
        // A single encrypted entry rejects the whole archive.
        if (flags & 1) {
            detail = EncryptedText;
            return false;
        }
        // Which of two entries of one name is the part cannot be told.
        if (!m_entries.emplace(folded(name), entry).second) {
            detail = QStringLiteral("ZIP内に同じ名前の項目「%1」が2つあります").arg(QString::fromUtf8(name));
            return false;
        }
        at = next;
    }
    return true;
}

const XlsxPackage::Entry *XlsxPackage::entry(const std::string &name) const
{
    // The looked-up name is folded the same way; the pointer stays valid until the next open
    // clears the map.
    const auto it = m_entries.find(folded(name));
    return it == m_entries.end() ? nullptr : &it->second;
}

// started records whether inflateInit2 succeeded, so the destructor calls inflateEnd only on an
// initialised stream.
struct XlsxEntryStream::Inflater {
    z_stream stream{};
    bool started = false;
    ~Inflater()
    {
        if (started)
            inflateEnd(&stream);
    }
};

// The entry is copied, and the stream opens its own QFile on the package's path. It throws for a
// missing entry, an unsupported method, a failed open or a damaged local header.
XlsxEntryStream::XlsxEntryStream(const XlsxPackage &package, const std::string &name) : m_file(package.path())
{
    const XlsxPackage::Entry *entry = package.entry(name);
    if (!entry)
        entryFault(name, QStringLiteral("がありません"));
    m_name = name;
    m_entry = *entry;
    // Method 0 is stored and Z_DEFLATED (8) is deflate; ZIP uses the same numbers.
    if (m_entry.method != 0 && m_entry.method != Z_DEFLATED)
        entryFault(name, QStringLiteral("の圧縮方式%1に対応していません").arg(m_entry.method));
    errno = 0;
    if (!m_file.open(QIODevice::ReadOnly))
        entryFault(name,
                   QStringLiteral("の読み込みに失敗しました(%1)").arg(platform::systemErrorPhrase(errno)));
    char header[LocalHeaderSize];
    errno = 0;
    if (!m_file.seek(qint64(m_entry.headerOffset)) || m_file.read(header, LocalHeaderSize) != LocalHeaderSize)
        entryFault(name, QStringLiteral("の読み込みに失敗しました(%1)").arg(shortReadReason(m_file, errno)));
    if (get32(header) != LocalSignature)
        entryFault(name, QStringLiteral("の見出しが壊れています"));
    // The local header's own name and extra lengths, at 26 and 28, are used, since they may differ
    // from the directory's; an offset of 100 with a 13-byte name and 28 bytes of extra gives data
    // at 171.
    const qint64 dataOffset =
        qint64(m_entry.headerOffset) + LocalHeaderSize + get16(header + 26) + get16(header + 28);
    if (dataOffset + qint64(m_entry.compressedSize) > m_file.size() || !m_file.seek(dataOffset))
        entryFault(name, QStringLiteral("がファイルの終わりを越えています"));
    m_compressedLeft = m_entry.compressedSize;
    // crc32 with a null buffer returns zlib's starting CRC value.
    m_crc = std::uint32_t(crc32(0, nullptr, 0));
    m_input.resize(64 * 1024);
    if (m_entry.method == Z_DEFLATED) {
        m_inflater = std::make_unique<Inflater>();
        // Negative window bits select raw deflate with no zlib header, which is how ZIP entries
        // store their data.
        if (inflateInit2(&m_inflater->stream, -MAX_WBITS) != Z_OK)
            entryFault(name, QStringLiteral("を展開するメモリが足りません"));
        m_inflater->started = true;
    }
}

XlsxEntryStream::~XlsxEntryStream() = default;

// Reads the next piece of the stored bytes into the input buffer.
size_t XlsxEntryStream::fill()
{
    // Asks for at most one buffer's worth or what is left of the stored bytes; it returns 0 once
    // they are used up, and inflate then has no input and reports Z_BUF_ERROR.
    const size_t want = size_t(std::min<std::uint64_t>(m_compressedLeft, m_input.size()));
    if (want == 0)
        return 0;
    errno = 0;
    if (m_file.read(m_input.data(), qint64(want)) != qint64(want))
        cutShort();
    m_compressedLeft -= want;
    return want;
}

size_t XlsxEntryStream::read(char *data, size_t size)
{
    // Once the entry has ended, every call returns 0; a zero-size request does nothing.
    if (m_done || size == 0)
        return 0;
    // The request is clamped so it fits zlib's uInt avail_out.
    size = std::min<size_t>(size, std::numeric_limits<uInt>::max());
    size_t produced = 0;
    if (!m_inflater) {
        // A stored entry is copied straight from the file; when no stored bytes are left, finish
        // checks the size and CRC and 0 is returned.
        if (m_compressedLeft == 0) {
            finish();
            return 0;
        }
        const size_t want = size_t(std::min<std::uint64_t>(m_compressedLeft, size));
        errno = 0;
        if (m_file.read(data, qint64(want)) != qint64(want))
            cutShort();
        m_compressedLeft -= want;
        produced = want;
    } else {
        z_stream &z = m_inflater->stream;
        z.next_out = reinterpret_cast<Bytef *>(data);
        z.avail_out = uInt(size);
        // Loops until inflate has produced at least one byte: with size 4096, it keeps feeding
        // input until avail_out drops below 4096 or the stream ends.
        while (z.avail_out == size) {
            // Refills only once the previous buffer has been wholly consumed.
            if (z.avail_in == 0) {
                const size_t got = fill();
                z.next_in = reinterpret_cast<Bytef *>(m_input.data());
                z.avail_in = uInt(got);
            }
            const int result = inflate(&z, Z_NO_FLUSH);
            // The last bytes are counted into the CRC and size before finish checks them; the
            // return may be 0.
            if (result == Z_STREAM_END) {
                produced = size - z.avail_out;
                m_crc = std::uint32_t(crc32(m_crc, reinterpret_cast<const Bytef *>(data), uInt(produced)));
                m_produced += produced;
                finish();
                return produced;
            }
            // Z_BUF_ERROR: no input left to go on with.
            if (result == Z_BUF_ERROR)
                entryFault(m_name, QStringLiteral("の圧縮データが途中で切れています"));
            if (result == Z_MEM_ERROR)
                entryFault(m_name, QStringLiteral("を展開するメモリが足りません"));
            if (result != Z_OK)
                entryFault(m_name, QStringLiteral("の圧縮データが壊れています"));
        }
        produced = size - z.avail_out;
    }
    // The CRC and count run over exactly the bytes handed to the caller.
    m_crc = std::uint32_t(crc32(m_crc, reinterpret_cast<const Bytef *>(data), uInt(produced)));
    m_produced += produced;
    // The declared size bounds what an entry may inflate to.
    if (m_produced > m_entry.size)
        entryFault(m_name, QStringLiteral("が記録された大きさを超えています"));
    return produced;
}

void XlsxEntryStream::finish()
{
    // m_done is set before the check, so a later read returns 0 even after the check has thrown.
    m_done = true;
    if (m_produced != m_entry.size || m_crc != m_entry.crc)
        entryFault(m_name, QStringLiteral("が壊れています(大きさかチェックサムが合いません)"));
}

void XlsxEntryStream::cutShort() const
{
    // Uses the errno that the caller cleared before the failed read.
    entryFault(m_name, QStringLiteral("の読み込みに失敗しました(%1)").arg(shortReadReason(m_file, errno)));
}

} // namespace masters::tables
