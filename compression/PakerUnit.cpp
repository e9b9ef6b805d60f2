/*
 * Packs a list of text lines into a byte stream and back through the Tlzrw1 base. Lines are joined
 * with CR LF and copied into a private input stream, then coded into a private output stream
 * through the base's UseStream, InputStream and OutputStream settings. The result is copied to the
 * caller's external stream. Unpacking runs the same route backward and splits the output into
 * lines, and free functions wrap a TPaker around a file or a caller's stream.
 */
#include "PakerUnit.h"

#include "CompressionErrors.h"

#include "ByteReader.h"

namespace vantora {

TPaker::TPaker(MemoryStream& external) : external_(external) {}

std::string TPaker::Text() const {
    std::size_t total = 0;
    // Two extra bytes per line for CR LF, so the full size is reserved up front.
    for (const std::string& line : Lines) total += line.size() + 2;
    std::string text;
    text.reserve(total);
    for (const std::string& line : Lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TPaker::SetText(std::string_view text) {
    Lines.clear();
    const std::size_t nul = text.find('\0');
    // Everything from the first NUL on is dropped.
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            Lines.emplace_back(text.substr(start));
            break;
        }
        Lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one line end, and a lone CR or LF also ends a line. Example:
        // "a\r\nb\rc\n" gives a, b, c, and "a\n\nb" gives a, an empty line, b; a final line end
        // adds no empty line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

void TPaker::Pakuj() {
    const std::string bytes = Text();
    codecInput_.clear();
    codecInput_.write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // The codec reads from the input stream's position, so it is reset to the start after the
    // write.
    codecInput_.seek(0);
    codecOutput_.clear();
    UseStream = true;
    InputStream = &codecInput_;
    OutputStream = &codecOutput_;
    Compress();
    codecOutput_.seek(0);
    external_.write(codecOutput_.data(), codecOutput_.size());
}

std::string UnpackedSizeAboveLimit(std::int64_t declared, std::int64_t limit) {
    return "Lzrw1 : unpacked size of " + std::to_string(declared) + " bytes is above the limit of " +
           std::to_string(limit) + " bytes !";
}

void TPaker::Rozpakuj(std::int64_t maxUnpackedSize) {
    // Only a valid tag makes the size field mean anything; other bytes unpack to
    // nothing as before.
    if (maxUnpackedSize >= 0 && external_.size() >= 8) {
        ByteReader header(external_.bytes());
        const std::uint32_t tag = header.u32();
        const std::int32_t declared = header.i32();
        if ((tag == FastTag || tag == GoodTag) && declared > maxUnpackedSize)
            throw ELzrw1Exception(UnpackedSizeAboveLimit(declared, maxUnpackedSize));
    }
    codecInput_.clear();
    // The whole external buffer is copied whatever its position, and that position then moves to
    // the end.
    codecInput_.write(external_.data(), external_.size());
    external_.seek(0, SeekOrigin::End);
    codecInput_.seek(0);
    codecOutput_.clear();
    UseStream = true;
    InputStream = &codecInput_;
    OutputStream = &codecOutput_;
    Decompress();
    codecOutput_.seek(0);
    const auto bytes = codecOutput_.bytes();
    // The unpacked bytes go through SetText, so a NUL among them ends the text.
    SetText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void PakujDoPliku(const std::string& text, const std::string& fileName) {
    MemoryStream packed;
    TPaker paker(packed);
    paker.SetText(text);
    paker.Pakuj();
    packed.saveToFile(fileName);
}

std::string RozpakujPlik(const std::string& fileName) {
    MemoryStream packed;
    packed.loadFromFile(fileName);
    TPaker paker(packed);
    paker.Rozpakuj();
    return paker.Text();
}

std::string RozpakujStrumien(MemoryStream& stream) {
    TPaker paker(stream);
    paker.Rozpakuj();
    return paker.Text();
}

std::string RozpakujStrumien(MemoryStream& stream, std::int64_t maxUnpackedSize) {
    TPaker paker(stream);
    paker.Rozpakuj(maxUnpackedSize);
    return paker.Text();
}

}  // namespace vantora
