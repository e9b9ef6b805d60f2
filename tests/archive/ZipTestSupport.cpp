/*
 * Builds ZIP archives in memory for the archive tests, plus small file, folder and shell helpers.
 * writeZip walks the entries once: it appends each local header and body to the output and
 * collects the matching central directory record in a second buffer. It then appends that buffer
 * and the end record, taking each local header's offset before the header is written. put16 and
 * put32 write little-endian fields, rawDeflate supplies method-8 bodies, and Encrypter applies the
 * traditional ZIP encryption to each encrypted entry. snapshot reads a tree into a sorted map, so
 * two trees compare with one equality.
 */
#include "ZipTestSupport.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ziptest {
namespace {

// Keeps only the low 16 bits of v, so a length or count above 65535 is silently cut; callers pass
// 32-bit values through it for name lengths and entry counts.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x04034b50 becomes the bytes 50 4b 03 04.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putText(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Negative window bits make zlib emit a raw deflate stream with no zlib header or checksum, which
// is the form ZIP method 8 stores. The buffer is deflateBound plus slack, so one Z_FINISH call
// must finish the stream; anything short of Z_STREAM_END throws.
std::string rawDeflate(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
    // total_out is the real compressed length; the rest of the bound-sized buffer is dropped.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The traditional PKWARE cipher written out independently of the reader's, from
// the published description, so a shared mistake cannot pass unnoticed.
class Encrypter {
public:
    // The three keys start from fixed values and are stirred by each password byte in turn, the
    // same update that encrypt applies afterwards.
    explicit Encrypter(const std::string& password) {
        for (char c : password) update(static_cast<std::uint8_t>(c));
    }
    // The keystream byte comes only from keys_[2]; the keys are then advanced with the plaintext
    // byte, not the cipher byte, so every later byte depends on all earlier plain bytes.
    std::uint8_t encrypt(std::uint8_t plain) {
        const std::uint32_t t = (keys_[2] | 2u) & 0xFFFFu;
        const auto cipher = static_cast<std::uint8_t>(plain ^ static_cast<std::uint8_t>((t * (t ^ 1u)) >> 8));
        update(plain);
        return cipher;
    }

private:
    // A bitwise CRC-32 step with the reflected polynomial, one byte at a time; (0u - (crc & 1u))
    // is all ones when the low bit is set and zero otherwise, which selects the XOR without a
    // branch.
    static std::uint32_t crcByte(std::uint32_t crc, std::uint8_t b) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        return crc;
    }
    void update(std::uint8_t b) {
        keys_[0] = crcByte(keys_[0], b);
        keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
        keys_[2] = crcByte(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
    }
    std::uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

}  // namespace

std::vector<std::uint8_t> writeZip(const std::vector<TestEntry>& entries) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> central;
    // Fixed seed, so the random encryption-header bytes, and with them the whole archive, come out
    // the same on every run.
    std::mt19937 random(7);
    // Every entry gets the same time and date fields, and the time also feeds the check byte when
    // a data descriptor is used.
    constexpr std::uint16_t kTime = 0x6A21, kDate = 0x5B8C;
    for (const TestEntry& e : entries) {
        // 0xFFFF means choose from deflate: 8 when it is set, 0 otherwise; any other value is
        // written as given.
        const std::uint16_t method = e.method != 0xFFFF ? e.method : (e.deflate ? 8 : 0);
        // The CRC covers the uncompressed content unless declaredCrc overrides it; the override is
        // written everywhere the CRC appears, so tests can build entries with a wrong checksum.
        const std::uint32_t crc = e.declaredCrc.value_or(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), static_cast<uInt>(e.content.size()))));
        // Only method 8 gets a deflated body; every other method, including unusual ones set
        // through method, stores the content unchanged.
        std::string body = method == 8 ? rawDeflate(e.content) : e.content;
        if (e.encrypt) {
            Encrypter encrypter(e.password);
            std::string sealed;
            // The 12-byte encryption header is 11 random bytes and a check byte, all run through
            // the same cipher state that then continues into the body.
            for (int i = 0; i < 11; ++i)
                sealed += static_cast<char>(encrypter.encrypt(static_cast<std::uint8_t>(random())));
            // The check byte is the high byte of the CRC, or of the time field when a data
            // descriptor follows, because the local header then carries no CRC.
            sealed += static_cast<char>(
                encrypter.encrypt(static_cast<std::uint8_t>(e.dataDescriptor ? kTime >> 8 : crc >> 24)));
            for (char c : body) sealed += static_cast<char>(encrypter.encrypt(static_cast<std::uint8_t>(c)));
            // body now includes the 12 header bytes, so the compressed sizes written below count
            // them.
            body = sealed;
        }
        // Bit 0 marks encryption; bit 3 says the CRC and sizes follow the body in a data
        // descriptor.
        const std::uint16_t flags = static_cast<std::uint16_t>((e.encrypt ? 1 : 0) | (e.dataDescriptor ? 8 : 0));
        // This is the uncompressed size, and it can be overridden separately from the real content
        // length.
        const std::uint32_t size = e.declaredSize.value_or(static_cast<std::uint32_t>(e.content.size()));
        const auto offset = static_cast<std::uint32_t>(out.size());
        // The local header may carry a name that differs from the central directory's, for tests
        // of mismatched entries.
        const std::string localName = e.localName.value_or(e.name);

        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, flags);
        put16(out, method);
        put16(out, kTime);
        put16(out, kDate);
        // With a data descriptor these three fields are written as zero, and the real values
        // follow the body.
        put32(out, e.dataDescriptor ? 0 : crc);
        put32(out, e.dataDescriptor ? 0 : static_cast<std::uint32_t>(body.size()));
        put32(out, e.dataDescriptor ? 0 : size);
        put16(out, static_cast<std::uint32_t>(localName.size()));
        put16(out, 0);
        putText(out, localName);
        putText(out, body);
        if (e.dataDescriptor) {
            // The descriptor writes its optional signature, then the CRC, the compressed size and
            // the uncompressed size.
            put32(out, 0x08074b50);
            put32(out, crc);
            put32(out, static_cast<std::uint32_t>(body.size()));
            put32(out, size);
        }

        // The central record repeats the local fields, always with the real CRC and sizes, and
        // adds madeBy, the external attributes and the local header's offset. It uses name rather
        // than localName.
        put32(central, 0x02014b50);
        put16(central, e.madeBy);
        put16(central, 20);
        put16(central, flags);
        put16(central, method);
        put16(central, kTime);
        put16(central, kDate);
        put32(central, crc);
        put32(central, static_cast<std::uint32_t>(body.size()));
        put32(central, size);
        put16(central, static_cast<std::uint32_t>(e.name.size()));
        // Extra length, comment length, starting disk and internal attributes, all zero.
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, e.externalAttributes);
        put32(central, offset);
        putText(central, e.name);
    }
    // The central directory starts right after the last local entry; its offset and length go into
    // the end record.
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    // The end record declares a single disk and the same entry count twice (cut to 16 bits),
    // followed by the directory's size and offset and a zero comment length.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

// Reads the whole file as binary; a file that cannot be opened yields an empty vector rather than
// an error.
std::vector<std::uint8_t> readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates any missing parent folders first and truncates an existing file.
void writeFileBytes(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Walks the tree below root, leaving root itself out. Keys are relative paths with forward
// slashes, so they match on every platform.
Snapshot snapshot(const fs::path& root) {
    Snapshot result;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string key = fs::relative(item.path(), root).generic_string();
        // Symlinks are tested first because is_directory follows the link; the iterator does not
        // descend into linked folders by default, so only the link itself is recorded.
        if (item.is_symlink()) {
            result[key] = "<link>";
        } else if (item.is_directory()) {
            result[key] = "<dir>";
        } else {
            const auto bytes = readFileBytes(item.path());
            result[key] = std::string(bytes.begin(), bytes.end());
        }
    }
    return result;
}

#ifndef _WIN32
// std::system returns 0 only when the shell ran and the command, started inside folder with all
// output discarded, exited with status 0.
bool run(const fs::path& folder, const std::string& command) {
    const std::string line = "cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// command -v succeeds only when the shell can find name as a command, builtin or function.
bool haveTool(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }
#endif

}  // namespace ziptest
