/*
 * Compresses and decompresses single blocks of at most 32768 bytes with a hashed LZ code. A coded
 * block is a flag byte followed by groups of up to 16 items. Each group is led by a big-endian
 * 16-bit control word whose bits, most significant first, mark each item as a literal byte (0) or
 * as a two-byte match or four-byte run (1). CompressBlock keeps a 4096-entry table of the last
 * position seen for each three-byte hash and clears it for every block, so blocks never depend on
 * each other. When the coded form would be longer than the input, it writes a stored block
 * instead, which DecompressBlock copies back as it is.
 */
#include "LZRW1KH.h"

#include "CompressionErrors.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vantora {

namespace {

// One slot per 12-bit hash value; each slot holds the last input position with that hash, or -1.
constexpr std::size_t HashEntries = 4096;
constexpr std::uint8_t CodedFlag = 0x40;
constexpr std::uint8_t StoredFlag = 0x80;
// Keeps run - 16 within 12 bits, so the high nibble of a run item's second byte stays zero; runs
// shorter than 16 go to the match and literal paths instead.
constexpr std::size_t LongestRun = 4095;
constexpr std::size_t ShortestRun = 16;
// A match item packs its distance into 12 bits and its length minus 3 into 4 bits, so lengths run
// 3..18 and distances 1..4095; distance 0 is left free to mark runs.
constexpr std::size_t LongestMatch = 18;
constexpr std::size_t ShortestMatch = 3;
constexpr std::size_t Window = 4096;

[[noreturn]] void corrupt() { throw ELzrw1KHCompressor(TLZR::CorruptBlockMessage); }

}  // namespace

TLZR::TLZR() {
    // The allocation uses nothrow new so that a failure raises the codec's own exception rather
    // than bad_alloc.
    hashTable_.reset(new (std::nothrow) std::int16_t[HashEntries]);
    if (!hashTable_) throw ELzrw1KHCompressor("LZRW1KH : no memory for HASH table");
}

TLZR::~TLZR() = default;

std::uint16_t TLZR::CompressBlock(const std::uint8_t* source, std::size_t count, std::uint8_t* destination) {
    const std::size_t n = std::min(count, BlockSize);
    std::int16_t* const table = hashTable_.get();
    // Clearing the table to -1 means no candidate from an earlier block can ever be found.
    std::fill(table, table + HashEntries, std::int16_t{-1});

    destination[0] = CodedFlag;
    std::size_t x = 0;  // input position
    // Bytes 1 and 2 are held for the first control word, which is written only once its 16 items
    // are known.
    std::size_t y = 3;  // output position
    std::size_t z = 1;  // where the current control word goes
    std::uint16_t word = 0;  // control bits, one per item
    unsigned items = 0;

    // The y <= n bound stops coding as soon as the output has grown past the input, which forces
    // the stored form below. One step writes at most six bytes past y (two for a new control word,
    // four for a run), so writes stay within count + CompressSlack.
    while (x < n && y <= n) {
        // A full control word goes into its reserved slot, and the next two output bytes are held
        // for the following word.
        if (items == 16) {
            destination[z] = static_cast<std::uint8_t>(word >> 8);
            destination[z + 1] = static_cast<std::uint8_t>(word);
            z = y;
            y += 2;
            items = 0;
        }
        const std::uint8_t current = source[x];
        // run starts at 1 for current itself; the limit keeps the scan inside the block.
        const std::size_t runLimit = std::min(LongestRun, n - x);
        std::size_t run = 1;
        while (run < runLimit && source[x + run] == current) ++run;

        // Example: 20 copies of 'A' give extra = 4 and the bytes 00 00 04 41; the zero first byte
        // and zero high nibble make the decoder read offset 0, which marks a run.
        if (run >= ShortestRun) {
            const std::size_t extra = run - ShortestRun;
            destination[y] = 0;
            destination[y + 1] = static_cast<std::uint8_t>(extra >> 8);
            destination[y + 2] = static_cast<std::uint8_t>(extra);
            destination[y + 3] = current;
            y += 4;
            x += run;
            word = static_cast<std::uint16_t>((word << 1) | 1);
        } else {
            // Past the end the hash takes zeros; no match can start there anyway.
            const std::uint32_t b1 = x + 1 < n ? source[x + 1] : 0;
            const std::uint32_t b2 = x + 2 < n ? source[x + 2] : 0;
            const std::uint32_t key = ((((static_cast<std::uint32_t>(current) << 4) ^ b1) << 4) ^ b2);
            // The three bytes form a 16-bit key, which is mixed and cut down to 12 bits to index
            // the table.
            const std::uint32_t hash = ((key * 40543u) >> 4) & 0xFFFu;
            const std::int16_t candidate = table[hash];
            std::size_t length = 0;
            // The table entry is only a guess, so the bytes are compared to find the real match
            // length; an empty slot or a candidate outside the window gives length 0 and a
            // literal.
            if (candidate != -1 && x - static_cast<std::size_t>(candidate) < Window) {
                const std::uint8_t* earlier = source + candidate;
                const std::size_t limit = std::min(LongestMatch, n - x);
                while (length < limit && source[x + length] == earlier[length]) ++length;
            }
            // The current position is always stored, match or not, so the newest occurrence wins.
            table[hash] = static_cast<std::int16_t>(x);
            if (length >= ShortestMatch) {
                // Example: distance 5 and length 7 give (5 << 4) + 4 = 0x54, written as 00 54.
                const std::size_t code = ((x - static_cast<std::size_t>(candidate)) << 4) + (length - ShortestMatch);
                destination[y] = static_cast<std::uint8_t>(code >> 8);
                destination[y + 1] = static_cast<std::uint8_t>(code);
                y += 2;
                x += length;
                word = static_cast<std::uint16_t>((word << 1) | 1);
            } else {
                destination[y++] = current;
                ++x;
                word = static_cast<std::uint16_t>(word << 1);
            }
        }
        ++items;
    }
    // Items are read from the most significant bit down, so a part-filled last word is shifted up;
    // its unused low bits are 0, and the decoder stops at the block's end before reaching them.
    if (items < 16) word = static_cast<std::uint16_t>(word << (16 - items));
    destination[z] = static_cast<std::uint8_t>(word >> 8);
    destination[z + 1] = static_cast<std::uint8_t>(word);

    // n + 1 is at most 32769, so it fits the 16-bit result.
    if (y > n) {
        destination[0] = StoredFlag;
        if (n > 0) std::memcpy(destination + 1, source, n);
        return static_cast<std::uint16_t>(n + 1);
    }
    return static_cast<std::uint16_t>(y);
}

std::uint16_t TLZR::DecompressBlock(const std::uint8_t* block, std::size_t length, std::uint8_t* destination) {
    if (length <= 1) return 0;
    // Any flag byte other than StoredFlag is decoded as a coded block.
    if (block[0] == StoredFlag) {
        if (length - 1 > BlockSize) corrupt();
        std::memcpy(destination, block + 1, length - 1);
        return static_cast<std::uint16_t>(length - 1);
    }
    // Items never straddle a control word, so a lone trailing control byte (or a
    // block of just the flag and part of a word) carries nothing.
    if (length < 3) return 0;
    unsigned word = (static_cast<unsigned>(block[1]) << 8) | block[2];
    unsigned items = 16;
    std::size_t x = 3;
    std::size_t y = 0;
    while (x < length) {
        if (items == 0) {
            // A single byte left where a control word would start carries nothing.
            if (x + 1 >= length) break;
            word = (static_cast<unsigned>(block[x]) << 8) | block[x + 1];
            x += 2;
            items = 16;
            continue;
        }
        // Bit 15 belongs to the current item; the word is shifted left after each item.
        if ((word & 0x8000u) == 0) {
            if (y >= BlockSize) corrupt();
            destination[y++] = block[x++];
        } else {
            if (x + 1 >= length) corrupt();
            // The upper 12 bits are the distance. A real match never has distance 0, so 0 marks a
            // run item.
            const std::size_t offset = (static_cast<std::size_t>(block[x]) << 4) | (block[x + 1] >> 4);
            if (offset != 0) {
                const std::size_t count = (block[x + 1] & 0x0Fu) + ShortestMatch;
                // offset > y would reach before the start of the output, and count > BlockSize - y
                // would overfill it; the subtraction cannot wrap because y never exceeds
                // BlockSize.
                if (offset > y || count > BlockSize - y) corrupt();
                // Example: offset 1 and count 5 repeat the last byte five times.
                const std::uint8_t* from = destination + (y - offset);
                std::uint8_t* to = destination + y;
                // Byte by byte from the low end: an overlapping copy repeats a pattern.
                for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
                y += count;
                x += 2;
            } else {
                if (x + 3 >= length) corrupt();
                const std::size_t count = ((static_cast<std::size_t>(block[x + 1]) << 8) | block[x + 2]) + ShortestRun;
                if (count > BlockSize - y) corrupt();
                std::memset(destination + y, block[x + 3], count);
                y += count;
                x += 4;
            }
        }
        word = (word << 1) & 0xFFFFu;
        --items;
    }
    return static_cast<std::uint16_t>(y);
}

}  // namespace vantora
