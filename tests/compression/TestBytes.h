// Helpers shared by the compression tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "LZRW1.h"
#include "Stream.h"

namespace vantora::test {

// Points a component at two streams (stream mode); the second form also sets the mode.
inline void useStreams(Tlzrw1& component, Stream& input, Stream& output) {
    // Sets stream mode and both stream pointers; the component keeps only the addresses, so both
    // streams must outlive its next Compress or Decompress call.
    component.UseStream = true;
    component.InputStream = &input;
    component.OutputStream = &output;
}

// Delegates to the three-argument form first and sets the mode last; that form leaves CompressMode
// as it was.
inline void useStreams(Tlzrw1& component, Stream& input, Stream& output, TCompressMode mode) {
    useStreams(component, input, output);
    component.CompressMode = mode;
}

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Copies each char of the text as one byte, with no terminator added.
inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes repeated(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

// Takes the first part by value, so the caller's vector is untouched; b is appended after it.
inline Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace vantora::test

namespace vantora::test {

// Deterministic inputs of three kinds: INI-like text, noisy binary, byte runs.
enum class InputKind { Text, Binary, Runs };

// The fixed seed makes every call with the same kind give the same bytes. Size only decides when
// generation stops, so a shorter result is a prefix of a longer one of the same kind.
inline Bytes makeInput(InputKind kind, std::size_t size) {
    Bytes out;
    out.reserve(size + 64);
    std::uint32_t state = 0x9E3779B9u;
    // Xorshift step on 32 bits; one state serves the whole call, so the order of next() calls
    // fixes the output.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    switch (kind) {
        case InputKind::Text:
            for (unsigned section = 0; out.size() < size; ++section) {
                // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
                std::string lines = "[";
                lines.append(std::to_string(section)).append("]\r\nPlik=system\\part");
                // Each section draws three numbers: one in 0..499, one full 32-bit value, and one
                // that is 0 or 1.
                lines.append(std::to_string(next() % 500)).append(".u\r\nSuma=").append(std::to_string(next()));
                lines.append("\r\nZainstalowany=").append(std::to_string(next() & 1)).append("\r\n");
                out.insert(out.end(), lines.begin(), lines.end());
            }
            break;
        // Keeps bits 11 to 18 of each state as one byte.
        case InputKind::Binary:
            while (out.size() < size) out.push_back(static_cast<std::uint8_t>(next() >> 11));
            break;
        case InputKind::Runs:
            while (out.size() < size) {
                // Runs are 1 to 5000 bytes long and use only byte values 0 to 3, so neighbouring
                // runs may share a value and merge.
                const std::size_t length = 1 + next() % 5000;
                out.insert(out.end(), length, static_cast<std::uint8_t>(next() % 4));
            }
            break;
    }
    // Cuts the overshoot of the last section or run, so the length is exactly size.
    out.resize(size);
    return out;
}

}  // namespace vantora::test
