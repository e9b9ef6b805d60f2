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
    // Unpacks the whole external stream, whatever its position, into the lines;
    // the external stream's position ends at its end.
    void Rozpakuj();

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

}  // namespace vantora
