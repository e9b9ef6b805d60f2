#include "Download.h"

#include <array>
#include <charconv>
#include <new>

#include "Limits.h"

namespace vantora::update {
namespace {

// "%.1f" of value / 1024 in the C locale: to_chars never looks at the user's locale.
void AppendOneDecimal(std::string& text, double value) {
    std::array<char, 48> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    text.append(buffer.data(), result.ptr);
}

// The header as the conversion reads it: an optional sign and decimal digits only.
std::int64_t ConvertLength(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || end != last) throw EConvertError("'" + text + "' is not a valid integer value");
    // Digits beyond 64 bits are still a number: far too large.
    if (error == std::errc::result_out_of_range) return *first == '-' ? -1 : limits::kMaxDownloadBytes + 1;
    if (error != std::errc()) throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

}  // namespace

std::int32_t KiB(std::uint64_t bytes) { return static_cast<std::int32_t>((bytes + 1023) / 1024); }

std::string TransferLabel(std::uint64_t done, std::uint64_t total, std::int32_t gaugeValue, std::int32_t gaugeMax) {
    std::string text;
    if (gaugeMax > 1024) {
        AppendOneDecimal(text, gaugeValue / 1024.0);
        text += '/';
        AppendOneDecimal(text, gaugeMax / 1024.0);
        text += " MB";
    } else if (total > 1024) {
        AppendOneDecimal(text, static_cast<double>(done) / 1024.0);
        text += '/';
        AppendOneDecimal(text, static_cast<double>(total) / 1024.0);
        text += " KB";
    } else {
        text = std::to_string(done) + "/" + std::to_string(total) + " Bytes";
    }
    return text;
}

void Downloader::ShowLabel(const std::string& text) {
    if (labelShown_ && text == lastLabel_) return;
    lastLabel_ = text;
    labelShown_ = true;
    okno_.UstawPredkosc(text);
}

void Downloader::ShowGaugeValue(std::int32_t value) {
    if (value == gaugeValue_) return;
    gaugeValue_ = value;
    okno_.UstawPlikValue(value);
}

bool Downloader::Pobierz(const std::string& url, MemoryStream& stream) {
    const std::unique_ptr<HttpRequest> request = os_.OpenUrl(url);
    if (!request) return false;
    const std::optional<std::string> status = request->StatusText();
    if (!status || *status != "200") return false;

    const std::int64_t declared = ConvertLength(request->ContentLengthText().value_or(""));
    if (declared < 0 || declared > limits::kMaxDownloadBytes) return false;
    const auto total = static_cast<std::uint64_t>(declared);

    const std::int32_t gaugeMax = KiB(total);
    okno_.UstawPlikMaxValue(gaugeMax);
    // The gauge lowers its Value to a smaller MaxValue by itself.
    if (gaugeValue_ > gaugeMax) gaugeValue_ = gaugeMax;
    labelShown_ = false;

    // One allocation of the declared size: no growth copies, and untouched pages cost no
    // memory. A size the process cannot reserve is refused like one above the bound.
    try {
        stream.reserve(static_cast<std::size_t>(stream.position() + declared));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::array<std::uint8_t, kReadSize> chunk{};
    std::uint64_t done = 0;
    while (true) {
        const std::optional<std::size_t> read = request->Read(chunk);
        if (!read || *read > chunk.size()) return false;
        if (done + *read > total) return false;
        if (*read > 0 &&
            stream.write(chunk.data(), static_cast<std::int64_t>(*read)) != static_cast<std::int64_t>(*read))
            throw std::runtime_error("the download stream refused a write");
        done += *read;
        ShowLabel(TransferLabel(done, total, gaugeValue_, gaugeMax));
        ShowGaugeValue(KiB(done));
        if (*read == 0) return done == total;
    }
}

}  // namespace vantora::update
