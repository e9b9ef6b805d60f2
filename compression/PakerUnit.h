// TPaker and the packer entry points: 8-bit text in and out of the packed stream
// format, always packed in mode Good.
//
// Text rules: a line ends at CR LF, a lone CR or a lone LF; text ends at its end
// or at its first NUL. Lines become text with CR LF after every line, the last
// included, so an empty text packs to zero bytes and unpacked text that is not
// empty ends with CR LF. No code-page conversion.
//
// The entry points never report damaged or foreign packed data: the text is
// what could be decoded (empty for bytes without a valid tag). Files that cannot
// be created or opened raise FileError.
//
// Unpacking may be given a bound on the unpacked size: a packed stream whose
// header declares more is refused with ELzrw1Exception (UnpackedSizeAboveLimit)
// before anything is decoded or copied, whatever the rest of the stream holds.
#pragma once

#include "LZRW1.h"

#include "MemoryStream.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantora {

class TPaker : public Tlzrw1 {
public:
    // `external` is not owned and must outlive the packer.
    explicit TPaker(MemoryStream& external);

    std::vector<std::string> Lines;

    // The lines, each followed by CR LF.
    std::string Text() const;
    // Replaces the lines with those of `text`.
    void SetText(std::string_view text);

    // Packs the lines and writes the packed bytes at the external stream's position.
    void Pakuj();
    static constexpr std::int64_t NoLimit = -1;

    // Unpacks the whole external stream, whatever its position, into the lines;
    // the external stream's position ends at its end. With a limit (0 or more), a
    // header that declares a larger unpacked size throws ELzrw1Exception.
    void Rozpakuj(std::int64_t maxUnpackedSize = NoLimit);

private:
    MemoryStream& external_;
    MemoryStream codecInput_;
    MemoryStream codecOutput_;
};

// Packs `text` and saves it as `fileName`, created or replaced.
void PakujDoPliku(const std::string& text, const std::string& fileName);
// The text packed in the named file.
std::string RozpakujPlik(const std::string& fileName);
// The text packed in `stream` (the caller keeps the stream).
std::string RozpakujStrumien(MemoryStream& stream);
// The same for data from outside (the launcher's "host", "info" and "files"): a
// header that declares more than `maxUnpackedSize` bytes throws ELzrw1Exception,
// so a hostile header cannot make the process unpack more than the caller allows.
std::string RozpakujStrumien(MemoryStream& stream, std::int64_t maxUnpackedSize);

// "Lzrw1 : unpacked size of <n> bytes is above the limit of <max> bytes !"
std::string UnpackedSizeAboveLimit(std::int64_t declared, std::int64_t limit);

}  // namespace vantora
