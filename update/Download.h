// Pobierz: one URL into a caller-owned memory stream, with the file gauge and the
// transfer label kept up to date. Shared by every transport, so the player sees the same
// texts and values whichever platform fetched the bytes.
//
// Contract:
// - True only when the status text is exactly "200" and exactly Content-Length bytes came
//   before the transport reported the end. The body is appended at the stream's position;
//   the stream is neither cleared nor rewound. On false the stream may hold part of the
//   body; for a status other than "200" or a refused length it is untouched.
// - A Content-Length that is not a decimal integer (or is missing) raises EConvertError
//   after the request is closed, as the integer conversion always did. A negative one, or
//   one above limits::kMaxDownloadBytes, is refused (false) before anything is allocated or
//   read; so is a length the process cannot reserve memory for. A body that grows past its
//   Content-Length is refused as soon as it does, and so
//   is one that ends short of it (a dropped connection reads as an early end).
// - Reads are 1,024 bytes. After every read the label and the file gauge (KiB) are set;
//   a value equal to the one shown last is not sent again.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "MemoryStream.h"
#include "OsServices.h"
#include "WindowContract.h"

namespace vantora::update {

// The integer conversion of a header that holds no decimal integer.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kReadSize = 1024;

// The transfer label after `done` of `total` bytes, with the file gauge at `gaugeValue`
// (as the previous read left it) of `gaugeMax` KiB: "A/B MB" when gaugeMax > 1024,
// "A/B KB" when total > 1024, else "done/total Bytes". One decimal with a point, whatever
// the locale.
std::string TransferLabel(std::uint64_t done, std::uint64_t total, std::int32_t gaugeValue, std::int32_t gaugeMax);

// ceil(bytes / 1024), the file gauge's unit.
std::int32_t KiB(std::uint64_t bytes);

class Downloader {
public:
    // `fileGaugeValue` mirrors the file gauge's Value across downloads (only downloads set
    // that gauge); it must outlive the downloader.
    Downloader(OsServices& os, WindowContract& okno, std::int32_t& fileGaugeValue)
        : os_(os), okno_(okno), gaugeValue_(fileGaugeValue) {}

    bool Pobierz(const std::string& url, MemoryStream& stream);

private:
    void ShowLabel(const std::string& text);
    void ShowGaugeValue(std::int32_t value);

    OsServices& os_;
    WindowContract& okno_;
    std::int32_t& gaugeValue_;
    std::string lastLabel_;
    bool labelShown_ = false;
};

}  // namespace vantora::update
