/*
 * Compresses a byte stream with LZSS over a 4096-byte ring. Its symbols are literals 0..255 and
 * match lengths 3..60 as symbols 256..313, coded by an adaptive Huffman tree that encoder and
 * decoder update the same way after every symbol. A match symbol is followed by its position: the
 * upper six bits in a fixed prefix code of 3 to 8 bits, then the lower six bits raw. The encoder
 * finds matches with 256 binary search trees of ring positions, one for each first byte; it
 * inserts each new string and removes the one about to be overwritten. Both directions allocate
 * fresh Tables per call and start from the same space-filled ring, so early matches can refer to
 * spaces before the data.
 */
#include "Lzh.h"

#include "CompressionErrors.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace vantora {

namespace {

constexpr int RingSize = 4096;  // N
constexpr int LookAhead = TLZH::MaxMatch;  // F
constexpr int Threshold = 2;  // matches longer than this are coded
constexpr int Empty = RingSize;  // empty link of the search trees
// 256 literals plus one symbol for each match length from 3 to 60.
constexpr int Symbols = 256 - Threshold + LookAhead;  // 314
constexpr int Nodes = 2 * Symbols - 1;  // 627
constexpr int Root = Nodes - 1;  // 626
// When the root's count reaches this value, every count is halved, which keeps the counts inside
// 16 bits.
constexpr unsigned RebuildFrequency = 0x8000;
// The lookahead starts at 4036, so ring[0..4035] is the space-filled history and the first 60
// input bytes land in ring[4036..4095].
constexpr int Start = RingSize - LookAhead;  // 4036

// Position prefix code: lengths by upper six bits, then canonical codes.
struct PositionCode {
    std::array<std::uint8_t, 64> length{};
    std::array<std::uint8_t, 64> code{};
    std::array<std::uint8_t, 256> decodeUpper{};
    std::array<std::uint8_t, 256> decodeLength{};
};

// Gives 1 code of 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7 and 16 of 8 to the 64 upper values in
// order, then assigns canonical codes left-aligned in 8 bits. A code of length L fills 2^(8-L)
// decode entries, and the counts fill all 256 exactly (32+48+64+48+48+16). Example: upper 1 has
// length 4 and code 0x20, so entries 0x20..0x2F decode to 1.
constexpr PositionCode makePositionCode() {
    PositionCode table;
    constexpr int counts[] = {1, 3, 8, 12, 24, 16};
    int upper = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < counts[i]; ++j) table.length[upper++] = static_cast<std::uint8_t>(3 + i);
    unsigned code = 0;
    for (int u = 0; u < 64; ++u) {
        table.code[u] = static_cast<std::uint8_t>(code);
        const unsigned span = 1u << (8 - table.length[u]);
        for (unsigned v = code; v < code + span; ++v) {
            table.decodeUpper[v] = static_cast<std::uint8_t>(u);
            table.decodeLength[v] = table.length[u];
        }
        code += span;
    }
    return table;
}

constexpr PositionCode positionCode = makePositionCode();
static_assert(positionCode.code[1] == 0x20 && positionCode.code[4] == 0x50 && positionCode.code[5] == 0x58);
static_assert(positionCode.code[48] == 0xF0 && positionCode.code[63] == 0xFF);

// Everything one call works on; allocated per call.
struct Tables {
    // Eight spare bytes let the encoder compare strings a word at a time.
    std::uint8_t ring[RingSize + LookAhead - 1 + 8];
    // Children of the search trees: [node][0] left, [node][1] right; nodes from
    // RingSize + 1 on are the roots of the 256 trees and use only their right child.
    std::uint16_t child[RingSize + 257][2];
    // The parent of each ring position in the search trees, or Empty if it is in none; index Empty
    // itself is a spare slot that receives writes made through Empty children.
    std::uint16_t parent[RingSize + 1];
    // Huffman counts, kept in ascending order by node index, plus one extra slot for a sentinel.
    std::uint16_t freq[Nodes + 1];
    // The parent of each node; from index Nodes on, the leaf node of each symbol.
    std::uint16_t prnt[Nodes + Symbols];
    // For an internal node, the even index of its left child (the right child is the next index);
    // for a leaf, symbol + Nodes.
    std::uint16_t son[Nodes];
};

std::unique_ptr<Tables> allocateTables() {
    // Value-initialised: the ring positions that no input has reached yet read as 0.
    std::unique_ptr<Tables> tables(new (std::nothrow) Tables());
    if (!tables) throw ElzhException("LZH : Cannot get memory for dictionary tables");
    return tables;
}

// The adaptive Huffman tree shared by both directions.
class HuffmanTree {
public:
    // Starts every symbol at count 1 as leaves 0..313. It then pairs nodes 2k and 2k+1 under node
    // 314 + k, so each new parent's sum is no smaller than those before it, the counts stay
    // sorted, and the root ends at 626.
    explicit HuffmanTree(Tables& t) : freq_(t.freq), prnt_(t.prnt), son_(t.son) {
        for (int i = 0; i < Symbols; ++i) {
            freq_[i] = 1;
            son_[i] = static_cast<std::uint16_t>(i + Nodes);
            prnt_[i + Nodes] = static_cast<std::uint16_t>(i);
        }
        for (int i = 0, j = Symbols; j <= Root; i += 2, ++j) {
            freq_[j] = static_cast<std::uint16_t>(freq_[i] + freq_[i + 1]);
            son_[j] = static_cast<std::uint16_t>(i);
            prnt_[i] = prnt_[i + 1] = static_cast<std::uint16_t>(j);
        }
        // A sentinel above every real count, so the scan in update always stops inside the array.
        freq_[Nodes] = 0xFFFF;
        // The root's parent reads as 0, which ends the climb in update.
        prnt_[Root] = 0;
    }

    std::uint16_t leafNode(int symbol) const { return prnt_[symbol + Nodes]; }
    std::uint16_t parentOf(int node) const { return prnt_[node]; }
    std::uint16_t childOf(int node) const { return son_[node]; }

    // Adds one to the count of the symbol's leaf and of each ancestor. When a node's new count k
    // passes the next node's count, the node swaps places with the last node l whose count is
    // still below k. The counts and the subtrees under c and l are exchanged and both pairs of
    // children are repointed, then the climb goes on from l's parent. Example: counts 3,3,3,5 with
    // the first 3 becoming 4 swap with the third node.
    void update(int symbol) {
        // Checked before adding, so the root's count never passes RebuildFrequency.
        if (freq_[Root] == RebuildFrequency) rebuild();
        int c = prnt_[symbol + Nodes];
        do {
            const unsigned k = ++freq_[c];
            int l = c + 1;
            if (k > freq_[l]) {
                while (k > freq_[++l]) {}
                --l;
                freq_[c] = freq_[l];
                freq_[l] = static_cast<std::uint16_t>(k);
                const int i = son_[c];
                prnt_[i] = static_cast<std::uint16_t>(l);
                // An internal child's sibling at i + 1 needs the same parent; for a leaf, i is
                // already symbol + Nodes, where its parent is kept.
                if (i < Nodes) prnt_[i + 1] = static_cast<std::uint16_t>(l);
                const int j = son_[l];
                son_[l] = static_cast<std::uint16_t>(i);
                prnt_[j] = static_cast<std::uint16_t>(c);
                if (j < Nodes) prnt_[j + 1] = static_cast<std::uint16_t>(c);
                son_[c] = static_cast<std::uint16_t>(j);
                c = l;
            }
        } while ((c = prnt_[c]) != 0);
    }

private:
    // Moves the leaves, in order, to the front with counts halved and rounded up (3 becomes 2, 1
    // stays 1, so none reaches 0). It then builds internal nodes by pairing nodes i and i+1 and
    // inserting each sum at its sorted place, shifting later counts and sons up one. Finally it
    // sets every parent link again from son_.
    void rebuild() {
        int j = 0;
        for (int i = 0; i < Nodes; ++i) {
            if (son_[i] >= Nodes) {
                freq_[j] = static_cast<std::uint16_t>((freq_[i] + 1) / 2);
                son_[j] = son_[i];
                ++j;
            }
        }
        for (int i = 0, k; j < Nodes; i += 2, ++j) {
            const unsigned f = static_cast<unsigned>(freq_[i]) + freq_[i + 1];
            freq_[j] = static_cast<std::uint16_t>(f);
            for (k = j - 1; f < freq_[k]; --k) {}
            ++k;
            const std::size_t moved = static_cast<std::size_t>(j - k) * sizeof(std::uint16_t);
            std::memmove(&freq_[k + 1], &freq_[k], moved);
            freq_[k] = static_cast<std::uint16_t>(f);
            std::memmove(&son_[k + 1], &son_[k], moved);
            son_[k] = static_cast<std::uint16_t>(i);
        }
        for (int i = 0; i < Nodes; ++i) {
            const int k = son_[i];
            if (k >= Nodes) {
                prnt_[k] = static_cast<std::uint16_t>(i);
            } else {
                prnt_[k] = prnt_[k + 1] = static_cast<std::uint16_t>(i);
            }
        }
    }

    std::uint16_t* freq_;
    std::uint16_t* prnt_;
    std::uint16_t* son_;
};

// Most significant bit first; the last byte is completed with zero bits.
class BitWriter {
public:
    explicit BitWriter(ByteSink& sink) : sink_(sink) {}
    // The low `length` bits of `bits` (length <= 32).
    void put(std::uint32_t bits, int length) {
        // At most 7 bits are pending between calls, so up to 39 bits fit in the 64-bit buffer;
        // older bits left in the high part are cut off by the byte cast.
        pending_ = (pending_ << length) | (bits & ((std::uint64_t{1} << length) - 1));
        count_ += length;
        while (count_ >= 8) {
            count_ -= 8;
            sink_.put(static_cast<std::uint8_t>(pending_ >> count_));
        }
    }
    void finish() {
        // Pads the last byte with zero bits on the right.
        if (count_ > 0) sink_.put(static_cast<std::uint8_t>(pending_ << (8 - count_)));
        count_ = 0;
    }

private:
    ByteSink& sink_;
    std::uint64_t pending_ = 0;
    int count_ = 0;
};

// Reads zero bits once the source has ended.
class BitReader {
public:
    explicit BitReader(ByteSource& source) : source_(source) {}
    unsigned bit() {
        if (count_ == 0) refill();
        --count_;
        return (buffer_ >> count_) & 1u;
    }
    unsigned byte() {
        // One refill always suffices, because fewer than 8 bits plus 8 new ones make at least 8.
        // At most 15 bits are ever held, so the 32-bit buffer never loses a needed bit.
        if (count_ < 8) refill();
        count_ -= 8;
        return (buffer_ >> count_) & 0xFFu;
    }

private:
    void refill() {
        const int c = source_.next();
        // A negative result from next() marks the end of the input; a zero byte is supplied
        // instead.
        buffer_ = (buffer_ << 8) | static_cast<unsigned>(c < 0 ? 0 : c);
        count_ += 8;
    }

    ByteSource& source_;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
};

// insert leaves the best match for the string at r in matchPosition_ and matchLength_, and run()
// codes it on its next step.
class Encoder {
public:
    Encoder(Tables& t, ByteSource& source, ByteSink& sink) : t_(t), tree_(t), source_(source), bits_(sink) {}

    std::int64_t run() {
        // The roots of all 256 trees start empty, and no ring position is in any tree.
        for (int i = RingSize + 1; i <= RingSize + 256; ++i) t_.child[i][1] = Empty;
        for (int i = 0; i <= RingSize; ++i) t_.parent[i] = Empty;
        // Matches into this space-filled history decode the same only because the decoder fills
        // its ring the same way.
        std::memset(t_.ring, ' ', Start);

        int s = 0;
        int r = Start;
        int len = 0;
        // Fills the lookahead with up to 60 bytes; len counts how many of them are valid.
        for (int c; len < LookAhead && (c = source_.next()) >= 0; ++len)
            t_.ring[r + len] = static_cast<std::uint8_t>(c);
        std::int64_t total = len;
        // Inserts the 60 strings that start just before r, so the first bytes can match the
        // history, and then r itself, which sets the match for the first step.
        for (int i = 1; i <= LookAhead; ++i) insert(r - i);
        insert(r);
        do {
            // Near the end fewer than 60 bytes are valid, and a match that runs past them must not
            // be coded.
            if (matchLength_ > len) matchLength_ = len;
            // Matches of 1 or 2 bytes are sent as a literal; setting matchLength_ to 1 makes the
            // loop below advance one byte.
            if (matchLength_ <= Threshold) {
                matchLength_ = 1;
                encodeSymbol(t_.ring[r]);
            } else {
                // Length L becomes symbol 253 + L, so 3 maps to 256 and 60 to 313.
                encodeSymbol(255 - Threshold + matchLength_);
                encodePosition(matchPosition_);
            }
            const int last = matchLength_;
            int i = 0;
            // For each byte consumed, the oldest string at s leaves the trees, the new byte takes
            // its place, and the string now starting at r is inserted.
            for (int c; i < last && (c = source_.next()) >= 0; ++i) {
                remove(s);
                t_.ring[s] = static_cast<std::uint8_t>(c);
                // Positions 0..58 are copied past the ring's end, so a string that starts near
                // 4095 can be read as 60 contiguous bytes.
                if (s < LookAhead - 1) t_.ring[s + RingSize] = static_cast<std::uint8_t>(c);
                s = (s + 1) & (RingSize - 1);
                r = (r + 1) & (RingSize - 1);
                insert(r);
            }
            total += i;
            // After the source ends, the window keeps advancing and len shrinks until the
            // lookahead is empty.
            while (i++ < last) {
                remove(s);
                s = (s + 1) & (RingSize - 1);
                r = (r + 1) & (RingSize - 1);
                if (--len) insert(r);
            }
        } while (len > 0);
        bits_.finish();
        return total;
    }

private:
    void encodeSymbol(int symbol) {
        // The path is collected leaf to root; codes deeper than 32 levels cannot
        // occur (frequencies stay below 0x8000, which bounds the depth well under 32).
        std::uint32_t code = 0;
        int length = 0;
        int node = tree_.leafNode(symbol);
        do {
            // An odd node is a right child, giving bit 1. Bits are gathered leaf first at rising
            // positions, so the root's bit ends up most significant, which BitWriter sends first.
            code |= static_cast<std::uint32_t>(node & 1) << length;
            ++length;
            node = tree_.parentOf(node);
        } while (node != Root);
        bits_.put(code, length);
        tree_.update(symbol);
    }

    // Example: position 69 has upper 1 (code 0010) and lower 5, sent as 0010 000101.
    void encodePosition(int position) {
        const int upper = position >> 6;
        bits_.put(positionCode.code[upper] >> (8 - positionCode.length[upper]), positionCode.length[upper]);
        bits_.put(static_cast<std::uint32_t>(position & 63), 6);
    }

    // Length of the common prefix of the strings at `key` and `other` (their first
    // bytes are equal), capped at LookAhead; `cmp` gets the difference of the first
    // unequal bytes.
    static int commonPrefix(const std::uint8_t* key, const std::uint8_t* other, int& cmp) {
        // Compares eight bytes at a time from byte 1, since byte 0 matches by the choice of tree.
        // The last word reaches byte 64, inside the ring's eight spare bytes, and a difference at
        // or past byte 60 counts as a full match.
        for (int i = 1; i < LookAhead; i += 8) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, key + i, 8);
            std::memcpy(&b, other + i, 8);
            if (const std::uint64_t diff = a ^ b; diff != 0) {
                const int at = i + firstDifferentByte(diff);
                if (at >= LookAhead) break;
                cmp = static_cast<int>(key[at]) - static_cast<int>(other[at]);
                return at;
            }
        }
        cmp = 0;
        return LookAhead;
    }

    // On little-endian machines the first byte in memory is the lowest-order byte, so trailing
    // zero bits count the equal bytes; on big-endian machines it is the highest.
    static int firstDifferentByte(std::uint64_t diff) {
        if constexpr (std::endian::native == std::endian::little) {
            return std::countr_zero(diff) / 8;
        } else {
            return std::countl_zero(diff) / 8;
        }
    }

    // Walks the tree for key[0], going right when the key is greater or equal, and records the
    // longest match; for equal lengths the smaller position, the newer string, wins. Without a
    // full match, r becomes a new leaf. A full 60-byte match replaces the older node p with r,
    // since their strings are equal.
    void insert(int r) {
        const std::uint8_t* key = &t_.ring[r];
        int cmp = 1;
        // The trees are rooted at RingSize + 1 + first byte; cmp starts at 1 so the walk takes the
        // root's right link, the only one roots use.
        int p = RingSize + 1 + key[0];

        t_.child[r][1] = t_.child[r][0] = Empty;
        matchLength_ = 0;
        for (;;) {
            // A branch (not a select) lets the processor run ahead down the
            // predicted side; the search paths of repetitive text predict well.
            std::uint16_t* const link = cmp >= 0 ? &t_.child[p][1] : &t_.child[p][0];
            if (*link == Empty) {
                *link = static_cast<std::uint16_t>(r);
                t_.parent[r] = static_cast<std::uint16_t>(p);
                return;
            }
            p = *link;
            const int i = commonPrefix(key, &t_.ring[p], cmp);
            if (i > Threshold) {
                // The position is the distance minus 1, in 0..4094. Example: r = 10 and p = 4090
                // give (10 - 4090) & 4095 = 16, so position 15.
                const int position = ((r - p) & (RingSize - 1)) - 1;
                if (i > matchLength_) {
                    matchPosition_ = position;
                    matchLength_ = i;
                    if (matchLength_ >= LookAhead) break;
                } else if (i == matchLength_ && position < matchPosition_) {
                    matchPosition_ = position;
                }
            }
        }
        // A full-length match: r takes p's place in the tree.
        t_.parent[r] = t_.parent[p];
        t_.child[r][0] = t_.child[p][0];
        t_.child[r][1] = t_.child[p][1];
        t_.parent[t_.child[p][0]] = static_cast<std::uint16_t>(r);
        t_.parent[t_.child[p][1]] = static_cast<std::uint16_t>(r);
        relink(p, r);
    }

    // The link of p's parent that pointed to p now points to q.
    void relink(int p, int q) {
        const int up = t_.parent[p];
        if (t_.child[up][1] == p) {
            t_.child[up][1] = static_cast<std::uint16_t>(q);
        } else {
            t_.child[up][0] = static_cast<std::uint16_t>(q);
        }
        t_.parent[p] = Empty;
    }

    // Unlinks ring position p. With one child, that child takes p's place. With two, the rightmost
    // node q of p's left subtree is detached and takes both of p's children. A position that is in
    // no tree is left alone.
    void remove(int p) {
        if (t_.parent[p] == Empty) return;
        int q;
        if (t_.child[p][1] == Empty) {
            q = t_.child[p][0];
        } else if (t_.child[p][0] == Empty) {
            q = t_.child[p][1];
        } else {
            q = t_.child[p][0];
            if (t_.child[q][1] != Empty) {
                do {
                    q = t_.child[q][1];
                } while (t_.child[q][1] != Empty);
                // q has no right child, so its left subtree takes its place under q's parent.
                t_.child[t_.parent[q]][1] = t_.child[q][0];
                t_.parent[t_.child[q][0]] = t_.parent[q];
                t_.child[q][0] = t_.child[p][0];
                t_.parent[t_.child[p][0]] = static_cast<std::uint16_t>(q);
            }
            t_.child[q][1] = t_.child[p][1];
            t_.parent[t_.child[p][1]] = static_cast<std::uint16_t>(q);
        }
        t_.parent[q] = t_.parent[p];
        relink(p, q);
    }

    Tables& t_;
    HuffmanTree tree_;
    ByteSource& source_;
    BitWriter bits_;
    int matchPosition_ = 0;
    int matchLength_ = 0;
};

}  // namespace

std::int64_t TLZH::EncodeStream(ByteSource& source, ByteSink& sink) {
    const std::unique_ptr<Tables> tables = allocateTables();
    Encoder encoder(*tables, source, sink);
    return encoder.run();
}

void TLZH::DecodeStream(std::int64_t count, ByteSource& source, ByteSink& sink) {
    if (count <= 0) return;
    const std::unique_ptr<Tables> tables = allocateTables();
    Tables& t = *tables;
    HuffmanTree tree(t);
    BitReader bits(source);
    // Starts from the same space-filled history as the encoder.
    std::memset(t.ring, ' ', Start);
    std::uint8_t* const ring = t.ring;
    unsigned r = Start;
    std::int64_t produced = 0;
    while (produced < count) {
        // Descends one bit per level: node holds a left-child index, adding the bit picks left or
        // right, and a value of Nodes or more is a leaf, symbol + Nodes.
        int node = tree.childOf(Root);
        while (node < Nodes) node = tree.childOf(node + static_cast<int>(bits.bit()));
        const int symbol = node - Nodes;
        // Updated after decoding, in the same order as the encoder, so both trees stay alike.
        tree.update(symbol);
        if (symbol < 256) {
            const auto byte = static_cast<std::uint8_t>(symbol);
            sink.put(byte);
            ring[r] = byte;
            r = (r + 1) & (RingSize - 1);
            ++produced;
        } else {
            // The 8 bits read here begin with the prefix code for the upper six position bits; a
            // code of length L plus six raw bits needs L - 2 more bits. Example: byte 0x21 starts
            // with code 0010, giving upper 1 and L = 4; two more bits 01 make low 0x85, so the
            // position is (1 << 6) | 5 = 69.
            const unsigned v = bits.byte();
            unsigned low = v;
            for (int j = positionCode.decodeLength[v] - 2; j > 0; --j) low = (low << 1) + bits.bit();
            const unsigned position = (static_cast<unsigned>(positionCode.decodeUpper[v]) << 6) | (low & 63u);
            // Reverses the encoder's distance minus 1.
            const unsigned from = (r - position - 1) & (RingSize - 1);
            const int length = symbol - 255 + Threshold;
            // Copies byte by byte through the ring with wrap-around, so a match may overlap the
            // bytes it is writing.
            for (int k = 0; k < length; ++k) {
                const std::uint8_t byte = ring[(from + k) & (RingSize - 1)];
                sink.put(byte);
                ring[r] = byte;
                r = (r + 1) & (RingSize - 1);
            }
            produced += length;
        }
    }
}

}  // namespace vantora
