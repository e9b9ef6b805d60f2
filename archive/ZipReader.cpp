/*
 * Extracts every entry of an in-memory archive into a base folder, all or nothing. extractAll
 * first refuses a wrong password, the staging folder's name, and any link or type mismatch on the
 * way. For each entry it then creates the missing folders (tracked by FolderTrail and noted in the
 * StagingFolder) and streams the entry through EntryStream into a .part file while computing its
 * CRC. Finally it commits the staged files. The archive is held as a span, so its bytes must
 * outlive the reader's use.
 */
#include "ZipReader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <system_error>

#include "LinkSafety.h"
#include "OutputFile.h"
#include "TraditionalCipher.h"

namespace fs = std::filesystem;

namespace vantora {
namespace {

using Kind = EZipError::Kind;

constexpr std::size_t kInputChunk = 64 * 1024;
constexpr std::size_t kOutputChunk = 256 * 1024;

std::string display(const fs::path& path) { return reinterpret_cast<const char*>(path.u8string().c_str()); }

[[noreturn]] void cannotWrite(const fs::path& path, const std::error_code& error) {
    throw EZipError(Kind::CannotWrite, "cannot write \"" + display(path) + "\": " + error.message());
}

[[noreturn]] void badEntry(const ZipEntry& entry, const std::string& what) {
    throw EZipError(Kind::BadEntry, "entry \"" + entry.name + "\" " + what);
}

fs::path joined(const fs::path& base, const std::vector<std::string>& segments, std::size_t count) {
    fs::path path = base;
    for (std::size_t i = 0; i < count; ++i) path /= fs::path(std::u8string(segments[i].begin(), segments[i].end()));
    return path;
}

// Hands decrypted, decompressed bytes to a sink, chunk by chunk, never producing
// more than the entry declares.
class EntryStream {
public:
    // The 12-byte cipher header is decrypted only to advance the keys and is then dropped.
    // readLocalHeader has already ensured the data holds at least 12 bytes.
    EntryStream(const ZipEntry& entry, std::span<const std::uint8_t> data, const std::string& password)
        : entry_(entry), data_(data) {
        if (entry.encrypted()) {
            cipher_ = std::make_unique<TraditionalCipher>(password);
            std::array<std::uint8_t, TraditionalCipher::kHeaderSize> header{};
            std::copy_n(data_.begin(), header.size(), header.begin());
            cipher_->decrypt(header.data(), header.size());
            data_ = data_.subspan(header.size());
        }
    }

    template <typename Sink>
    void run(Sink&& sink) {
        if (entry_.method == ZipEntry::kStored) {
            forEachInputChunk([&](std::uint8_t* chunk, std::size_t size) {
                sink(chunk, size);
                return true;
            });
        } else {
            inflateInto(sink);
        }
    }

private:
    template <typename Consume>
    void forEachInputChunk(Consume&& consume) {
        // The chunk is a copy, so decryption works in place without touching the const archive.
        // Its size is the data size capped at 64 KiB, and at least 1 so that an empty entry still
        // gets a buffer. A consumer returning false stops the walk.
        std::vector<std::uint8_t> chunk(std::min(kInputChunk, std::max<std::size_t>(data_.size(), 1)));
        for (std::size_t at = 0; at < data_.size(); at += chunk.size()) {
            const std::size_t size = std::min(chunk.size(), data_.size() - at);
            std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at), size, chunk.begin());
            if (cipher_) cipher_->decrypt(chunk.data(), size);
            if (!consume(chunk.data(), size)) return;
        }
    }

    template <typename Sink>
    void inflateInto(Sink& sink) {
        z_stream z{};
        // Negative window bits select raw deflate data with no zlib header or checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) badEntry(entry_, "cannot start inflating");
        // inflateEnd runs on every exit, including the exceptions thrown by badEntry.
        const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
        // The output buffer is the declared size capped at 256 KiB, and at least 1 byte.
        std::vector<std::uint8_t> out(std::min<std::size_t>(kOutputChunk, std::max<std::uint32_t>(entry_.size, 1)));
        std::uint64_t produced = 0;
        bool ended = false;
        forEachInputChunk([&](std::uint8_t* chunk, std::size_t size) {
            z.next_in = chunk;
            z.avail_in = static_cast<uInt>(size);
            for (;;) {
                const std::uint64_t room = entry_.size - produced;
                std::uint8_t probe = 0;
                // With the declared size reached, one byte of room tells whether
                // the stream wants to go on: it must not.
                z.next_out = room == 0 ? &probe : out.data();
                z.avail_out = room == 0 ? 1u : static_cast<uInt>(std::min<std::uint64_t>(out.size(), room));
                const uInt offered = z.avail_out;
                const int rc = inflate(&z, Z_NO_FLUSH);
                const uInt made = offered - z.avail_out;
                // Take a 10-byte entry whose stream would give 12 bytes. The first call fills the
                // 10 bytes of room; the next offers the one-byte probe, receives a byte, and the
                // entry is refused.
                if (room == 0 && made != 0) badEntry(entry_, "is larger than its declared size");
                if (room != 0 && made != 0) {
                    sink(out.data(), made);
                    produced += made;
                }
                if (rc == Z_STREAM_END) {
                    ended = true;
                    return false;
                }
                // Z_BUF_ERROR, or all input used with output room left, means this chunk is
                // exhausted; returning true asks for the next one.
                if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)) return true;
                if (rc != Z_OK) badEntry(entry_, "has damaged compressed data");
            }
        });
        // The first check means the input ran out before the stream's end marker; the second means
        // the stream ended short of the declared size.
        if (!ended) badEntry(entry_, "has truncated compressed data");
        if (produced != entry_.size) badEntry(entry_, "is smaller than its declared size");
    }

    const ZipEntry& entry_;
    std::span<const std::uint8_t> data_;
    std::unique_ptr<TraditionalCipher> cipher_;
};

// The folders an extraction creates, removed again (deepest first, and only while
// empty) unless the extraction completes.
class FolderTrail {
public:
    // fs::remove fails, silently here, on a folder that still holds anything, so only folders left
    // empty are removed, deepest first.
    ~FolderTrail() {
        if (kept_) return;
        std::error_code ignored;
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) fs::remove(*it, ignored);
    }

    // Creates `folder` and the folders above it; returns those it created, outermost first.
    std::vector<fs::path> create(const fs::path& folder) {
        std::vector<fs::path> missing;
        std::error_code error;
        std::error_code probe;
        // Walks up from folder to the first existing path (or the root) without following links,
        // collecting the missing paths deepest first.
        for (fs::path path = folder; !fs::exists(fs::symlink_status(path, probe)); path = path.parent_path()) {
            missing.push_back(path);
            if (path == path.parent_path()) break;
        }
        fs::create_directories(folder, error);
        std::vector<fs::path> created;
        // Missing paths that are now folders were created here, even when create_directories
        // failed partway. They are recorded before the error is raised so the destructor can still
        // remove them.
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            std::error_code ignored;
            if (fs::is_directory(fs::symlink_status(*it, ignored))) created.push_back(*it);
        }
        created_.insert(created_.end(), created.begin(), created.end());
        if (error) cannotWrite(folder, error);
        return created;
    }

    void keep() { kept_ = true; }

private:
    std::vector<fs::path> created_;
    bool kept_ = false;
};

std::string relativeName(const std::vector<std::string>& segments) {
    std::string name;
    for (const std::string& segment : segments) name.append(name.empty() ? "" : "/").append(segment);
    return name;
}

// The first segments of an entry, as many as `relative` (a folder on its way) has.
std::string relativeName(const std::vector<std::string>& segments, const fs::path& relative) {
    // For example, a created folder base/a/b gives the relative path a/b of depth 2, so the note
    // is the entry's first two segments, "a/b", in the entry's own UTF-8 spelling.
    const auto depth = static_cast<std::size_t>(std::distance(relative.begin(), relative.end()));
    return relativeName(
        std::vector<std::string>(segments.begin(), segments.begin() + std::min(depth, segments.size())));
}

// Only A-Z are folded, and names of different lengths never match.
bool sameAsciiName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

ZipReader::ZipReader()
    : isLink_([](const fs::path& path) { return isLink(path); }),
      rename_([](const fs::path& from, const fs::path& to, std::error_code& error) { fs::rename(from, to, error); }) {}

// close() comes first, so a directory that fails to read leaves the reader closed rather than
// holding the previous archive.
void ZipReader::openFromMemory(std::span<const std::uint8_t> archive) {
    close();
    entries_ = readZipDirectory(archive);
    archive_ = archive;
    open_ = true;
}

void ZipReader::close() {
    archive_ = {};
    entries_.clear();
    open_ = false;
}

void ZipReader::checkPassword() const {
    for (const ZipEntry& entry : entries_) {
        if (!entry.encrypted()) continue;
        std::array<std::uint8_t, TraditionalCipher::kHeaderSize> header{};
        std::copy_n(archive_.begin() + static_cast<std::ptrdiff_t>(entry.dataOffset), header.size(), header.begin());
        // Each entry gets a fresh cipher, because each entry's keystream starts from the password
        // alone.
        TraditionalCipher cipher(password_);
        cipher.decrypt(header.data(), header.size());
        if (header.back() != entry.checkByte())
            throw EZipError(Kind::WrongPassword, "wrong password for \"" + entry.name + "\"");
    }
}

// The staging folder is the extractor's own: no entry may be written into it.
void ZipReader::refuseStagingName() const {
    for (const ZipEntry& entry : entries_)
        if (!entry.segments.empty() && sameAsciiName(entry.segments.front(), StagingFolder::kName))
            throw EZipError(Kind::UnsafeName, "entry \"" + entry.name + "\" uses the name of the staging folder");
}

// Every folder on the way from the base to an entry must be a real folder (or not
// yet exist), and the entry's own path no link: a link would carry the write
// somewhere else.
void ZipReader::refuseLinkedFolders(const fs::path& base) const {
    for (const ZipEntry& entry : entries_) {
        // A folder entry counts all its segments as folders, a file all but the last; for example,
        // a file a/b/c has 2.
        const std::size_t folders = entry.segments.size() - (entry.directory ? 0 : 1);
        for (std::size_t depth = 1; depth <= entry.segments.size(); ++depth) {
            const fs::path path = joined(base, entry.segments, depth);
            std::error_code error;
            const fs::file_status status = fs::symlink_status(path, error);
            // Once a component does not exist, nothing below it can, so the walk for this entry
            // ends.
            if (!fs::exists(status)) break;
            if (fs::is_symlink(status) || isLink_(path))
                throw EZipError(Kind::UnsafeName, "entry \"" + entry.name + "\" would be written through a link");
            if (depth <= folders && !fs::is_directory(status))
                throw EZipError(Kind::CannotWrite, "\"" + display(path) + "\" is not a folder");
            if (depth > folders && fs::is_directory(status))
                throw EZipError(Kind::CannotWrite, "\"" + display(path) + "\" is a folder");
        }
    }
}

void ZipReader::inflateEntry(const ZipEntry& entry, const fs::path& target) const {
    OutputFile file(target);
    // The CRC covers the decompressed bytes and is checked after the stream. On a mismatch,
    // finish() is skipped, OutputFile's destructor closes the .part file, and the staging folder's
    // cleanup removes it.
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    EntryStream stream(entry, archive_.subspan(entry.dataOffset, entry.compressedSize), password_);
    stream.run([&](const std::uint8_t* data, std::size_t size) {
        crc = static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
        file.write(data, size);
    });
    if (crc != entry.crc) badEntry(entry, "failed its CRC check");
    file.finish(flushToDisk_);
}

void ZipReader::extractAll() {
    if (!open_) throw EZipError(Kind::NotReady, "no archive is open");
    if (baseFolder_.empty()) throw EZipError(Kind::NotReady, "no base folder is set");
    // These checks touch nothing on disk, so a wrong password or a forbidden name fails before any
    // folder exists.
    checkPassword();
    refuseStagingName();

    FolderTrail trail;
    // The base folder must exist before canonical() can resolve it. Its creation is tracked like
    // any other, so a failed extraction removes it again while it is empty.
    trail.create(baseFolder_);
    std::error_code error;
    const fs::path base = fs::canonical(baseFolder_, error);
    if (error) cannotWrite(baseFolder_, error);
    // Recovery runs before the link checks and before the new staging folder, because it may put
    // old files back and it empties the old staging folder.
    StagingFolder::recover(base, isLink_, rename_);
    refuseLinkedFolders(base);

    // Declared after trail, so it is destroyed first: the staging folder is gone before the trail
    // tries to remove the folders above it.
    StagingFolder staging(base, isLink_, rename_);
    for (const ZipEntry& entry : entries_) {
        const std::size_t folders = entry.segments.size() - (entry.directory ? 0 : 1);
        // Each entry's folders are created and noted before its file is written, so an
        // interruption leaves a note for every folder recover() may need to remove.
        for (const fs::path& created : trail.create(joined(base, entry.segments, folders)))
            staging.noteCreatedFolder(relativeName(entry.segments, created.lexically_relative(base)));
        if (entry.directory) continue;
        const fs::path target = joined(base, entry.segments, entry.segments.size());
        inflateEntry(entry, staging.add(target, relativeName(entry.segments)));
    }
    staging.commit();
    // Reached only when commit succeeds; on any earlier throw, the trail removes the empty folders
    // it created.
    trail.keep();
}

}  // namespace vantora
