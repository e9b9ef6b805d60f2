/*
 * Parses a ZIP archive held in memory, working from the end. findEndRecord locates the end record,
 * readCentralRecord reads each entry of the directory it points to, and readLocalHeader checks the
 * matching local header and finds where the data begins. readZipDirectory then refuses overlapping
 * data and clashing names before returning the entries in directory order. A ByteReader running
 * out of data during the header reads is reported as a damaged archive; every other refusal is
 * raised where it is found.
 */
#include "ZipDirectory.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "ByteReader.h"
#include "ZipError.h"
#include "ZipNames.h"

namespace vantora {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::uint16_t kDosDirectoryAttribute = 0x10;
// These are the Unix file-type bits of a mode and the type value of a symbolic link; for a Unix
// host the mode sits in the upper 16 bits of the external attributes.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixSymlink = 0120000;
constexpr std::uint8_t kHostUnix = 3;

using Kind = EZipError::Kind;

[[noreturn]] void damaged(const std::string& what) { throw EZipError(Kind::Damaged, "damaged archive: " + what); }

struct EndRecord {
    std::size_t position = 0;
    std::uint16_t entries = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
};

// The last end record whose comment fits in the data; a comment may itself hold the
// signature, so the search runs backwards and stops at the first that fits.
EndRecord findEndRecord(std::span<const std::uint8_t> archive) {
    if (archive.size() < kEndRecordSize) throw EZipError(Kind::NotZip, "not a ZIP archive (too short)");
    // The comment length is a 16-bit field, so a record starts at most 0xFFFF bytes before the
    // last possible start. For example, a 70000-byte archive is searched from position 69978 down
    // to 4443.
    const std::size_t lowest = archive.size() > kEndRecordSize + 0xFFFF ? archive.size() - kEndRecordSize - 0xFFFF : 0;
    ByteReader reader(archive);
    for (std::size_t pos = archive.size() - kEndRecordSize + 1; pos-- > lowest;) {
        reader.seek(pos);
        if (reader.u32() != kEndSignature) continue;
        const std::uint16_t disk = reader.u16();
        const std::uint16_t directoryDisk = reader.u16();
        const std::uint16_t entriesHere = reader.u16();
        EndRecord end;
        end.position = pos;
        end.entries = reader.u16();
        end.directorySize = reader.u32();
        end.directoryOffset = reader.u32();
        const std::uint16_t commentLength = reader.u16();
        // When a signature's comment would run past the end, the match is false: the bytes only
        // look like a record, so the search goes on.
        if (commentLength > reader.remaining()) continue;
        // These checks run only after the comment fits, so a false match never raises them.
        if (disk != 0 || directoryDisk != 0 || entriesHere != end.entries)
            throw EZipError(Kind::Unsupported, "multi-volume archives are not supported");
        // Fields at their maximum value are refused as ZIP64.
        if (end.entries == 0xFFFF || end.directorySize == 0xFFFFFFFFu || end.directoryOffset == 0xFFFFFFFFu)
            throw EZipError(Kind::Unsupported, "ZIP64 archives are not supported");
        return end;
    }
    throw EZipError(Kind::NotZip, "not a ZIP archive");
}

struct CentralRecord {
    ZipEntry entry;
    std::span<const std::uint8_t> storedName;
    std::uint32_t localOffset = 0;
};

CentralRecord readCentralRecord(ByteReader& reader) {
    // The reader is bounded to the directory slice; readZipDirectory turns a ByteReader::OutOfData
    // from here into Damaged.
    if (reader.u32() != kCentralSignature) damaged("central directory entry expected");
    CentralRecord record;
    ZipEntry& e = record.entry;
    const std::uint16_t madeBy = reader.u16();
    reader.skip(2);  // version needed
    e.flags = reader.u16();
    e.method = reader.u16();
    reader.skip(4);  // time, date
    e.crc = reader.u32();
    e.compressedSize = reader.u32();
    e.size = reader.u32();
    const std::uint16_t nameLength = reader.u16();
    const std::uint16_t extraLength = reader.u16();
    const std::uint16_t commentLength = reader.u16();
    const std::uint16_t disk = reader.u16();
    reader.skip(2);  // internal attributes
    const std::uint32_t attributes = reader.u32();
    record.localOffset = reader.u32();
    record.storedName = reader.bytes(nameLength);
    reader.skip(extraLength);
    reader.skip(commentLength);

    // The name is decoded first so that each refusal below can quote it.
    e.name = decodeEntryName(record.storedName, (e.flags & ZipEntry::kUtf8Name) != 0);
    if (disk != 0) throw EZipError(Kind::Unsupported, "multi-volume archives are not supported");
    if (e.compressedSize == 0xFFFFFFFFu || e.size == 0xFFFFFFFFu || record.localOffset == 0xFFFFFFFFu)
        throw EZipError(Kind::Unsupported, "ZIP64 entries are not supported: \"" + e.name + "\"");
    if ((e.flags & ZipEntry::kStrongEncryption) != 0 || e.method == 99)
        throw EZipError(Kind::Unsupported, "unsupported encryption for \"" + e.name + "\"");
    if (e.method != ZipEntry::kStored && e.method != ZipEntry::kDeflated)
        throw EZipError(Kind::Unsupported,
                        "unsupported compression method " + std::to_string(e.method) + " for \"" + e.name + "\"");
    // An entry made on Unix whose mode marks a symbolic link is refused, whatever its name.
    if ((madeBy >> 8) == kHostUnix && ((attributes >> 16) & kUnixTypeMask) == kUnixSymlink)
        throw EZipError(Kind::UnsafeName, "symbolic link entries are not extracted: \"" + e.name + "\"");

    const EntryPath path = resolveEntryName(e.name);
    e.segments = path.segments;
    // The DOS directory attribute counts only when the entry has no data, so an entry with that
    // attribute and a nonzero size is treated as a file.
    e.directory = path.directory || ((attributes & kDosDirectoryAttribute) != 0 && e.size == 0);
    return record;
}

// Fills in what only the local header tells (where the data starts, the time the
// cipher checks) and refuses a local header that describes another entry.
void readLocalHeader(std::span<const std::uint8_t> archive, CentralRecord& record, std::size_t dataLimit) {
    ZipEntry& e = record.entry;
    ByteReader reader(archive);
    reader.seek(record.localOffset);
    if (reader.u32() != kLocalSignature) damaged("no local header for \"" + e.name + "\"");
    reader.skip(2);
    const std::uint16_t flags = reader.u16();
    const std::uint16_t method = reader.u16();
    e.localModTime = reader.u16();
    reader.skip(2);
    const std::uint32_t crc = reader.u32();
    const std::uint32_t compressedSize = reader.u32();
    const std::uint32_t size = reader.u32();
    const std::uint16_t nameLength = reader.u16();
    const std::uint16_t extraLength = reader.u16();
    const auto storedName = reader.bytes(nameLength);
    reader.skip(extraLength);
    // The data starts after the local name and extra field, whose lengths may differ from the
    // central ones; only the name bytes themselves must match.
    e.dataOffset = reader.position();

    constexpr std::uint16_t kMustAgree = ZipEntry::kEncrypted | ZipEntry::kDataDescriptor;
    if (!std::equal(storedName.begin(), storedName.end(), record.storedName.begin(), record.storedName.end()))
        damaged("local and central names differ for \"" + e.name + "\"");
    if (method != e.method || (flags & kMustAgree) != (e.flags & kMustAgree))
        damaged("local and central headers differ for \"" + e.name + "\"");
    // With a data descriptor the local fields may be zero; whatever is there must agree.
    const bool deferred = (flags & ZipEntry::kDataDescriptor) != 0;
    // For example, with the data-descriptor flag set, a local CRC of 0 agrees with any central
    // CRC, but a local 5 against a central 7 does not.
    const auto agrees = [deferred](std::uint32_t local, std::uint32_t central) {
        return local == central || (deferred && local == 0);
    };
    if (!agrees(crc, e.crc) || !agrees(compressedSize, e.compressedSize) || !agrees(size, e.size))
        damaged("local and central sizes or CRC differ for \"" + e.name + "\"");
    // dataLimit - min(dataLimit, dataOffset) is the room before the central directory and cannot
    // underflow. With a limit of 1000 and data at 990, the room is 10 and a compressed size of 20
    // is refused. With data past 1000, the room is 0.
    if (e.compressedSize > dataLimit - std::min(dataLimit, e.dataOffset))
        damaged("data of \"" + e.name + "\" runs past its bounds");

    // For example, an encrypted stored file of 100 bytes needs a compressed size of 112. The size
    // check also keeps the subtraction below from wrapping.
    const std::uint32_t overhead = e.encrypted() ? 12 : 0;
    if (e.compressedSize < overhead) damaged("encrypted entry \"" + e.name + "\" is too short");
    if (e.method == ZipEntry::kStored && e.compressedSize - overhead != e.size)
        damaged("stored entry \"" + e.name + "\" has two different sizes");
}

// Every proper prefix of an entry's segments, plus a folder entry's full path, goes into folders.
// Each file's full path goes into files, and a second file with the same collision key is refused,
// while duplicate folder entries pass. Any key found in both sets is a clash: for example, file
// "a" plus file "a/b" puts "a" in both.
void refuseClashes(const std::vector<ZipEntry>& entries) {
    std::set<std::string> files;
    std::set<std::string> folders;
    for (const ZipEntry& e : entries) {
        for (std::size_t depth = 1; depth < e.segments.size() + (e.directory ? 1 : 0); ++depth)
            folders.insert(collisionKey(std::span(e.segments).first(depth)));
        if (!e.directory && !files.insert(collisionKey(e.segments)).second)
            throw EZipError(Kind::UnsafeName, "entry name \"" + e.name + "\" appears twice");
    }
    for (const std::string& folder : folders)
        if (files.count(folder) != 0)
            throw EZipError(Kind::UnsafeName, "a name is used both as a file and as a folder");
}

}  // namespace

std::vector<ZipEntry> readZipDirectory(std::span<const std::uint8_t> archive) {
    const EndRecord end = findEndRecord(archive);
    // This is written so that nothing overflows, and the directory must lie wholly before the end
    // record. For example, an offset of 100 and a size of 50 need the record at position 150 or
    // later.
    if (end.directoryOffset > end.position || end.directorySize > end.position - end.directoryOffset)
        damaged("central directory lies outside the archive");

    std::vector<CentralRecord> records;
    try {
        ByteReader directory(archive.subspan(end.directoryOffset, end.directorySize));
        for (std::size_t i = 0; i < end.entries; ++i) records.push_back(readCentralRecord(directory));
        if (!directory.atEnd()) damaged("central directory size does not match its entries");
        // Local headers are read only after the whole directory has parsed, and every entry's data
        // must end before the directory starts.
        for (CentralRecord& record : records) readLocalHeader(archive, record, end.directoryOffset);
    } catch (const ByteReader::OutOfData&) {
        damaged("a header runs past the end of its data");
    }

    // Two entries sharing bytes would let a small archive expand many times over.
    std::vector<std::pair<std::size_t, std::size_t>> extents;
    // Each extent runs from a local header to the end of its data. After sorting, an entry that
    // starts before the previous one ends overlaps it, for example (0,120) followed by (100,200).
    for (const CentralRecord& r : records)
        extents.emplace_back(r.localOffset, r.entry.dataOffset + r.entry.compressedSize);
    std::sort(extents.begin(), extents.end());
    for (std::size_t i = 1; i < extents.size(); ++i)
        if (extents[i].first < extents[i - 1].second) damaged("entries overlap");

    std::vector<ZipEntry> entries;
    entries.reserve(records.size());
    for (CentralRecord& r : records) entries.push_back(std::move(r.entry));
    refuseClashes(entries);
    return entries;
}

}  // namespace vantora
