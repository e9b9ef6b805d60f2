// Packing and bounded unpacking of the texts the launcher keeps packed: the host address,
// the version file and the file lists.
//
// Contract:
// - PackText gives the packed stream of `text` in mode Good, as the packer writes it.
// - UnpackText never allocates for a declared size above limits::kMaxUnpackedListBytes,
//   nor for a negative one: the 8-byte header is checked first. An empty input is the
//   empty text (an empty text packs to nothing). The text ends at its first NUL.
// - `complete` is true only when the header was valid and the body decoded to exactly the
//   declared size; otherwise `text` holds whatever could be decoded (possibly nothing).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantora::update {

struct UnpackedText {
    enum class Outcome {
        Complete,
        Damaged,  // no packed-stream tag, a short header, or a body that decoded short
        TooLarge,  // the declared size is negative or above the bound; nothing was decoded
    };
    Outcome outcome = Outcome::Damaged;
    std::string text;

    bool complete() const { return outcome == Outcome::Complete; }
};

UnpackedText UnpackText(std::span<const std::uint8_t> packed);

std::vector<std::uint8_t> PackText(const std::string& text);

}  // namespace vantora::update
