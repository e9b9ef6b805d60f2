// One URL opened with WinInet: the HttpRequest of the Windows program.
//
// Contract: Open makes the root handle (InternetOpenA, user agent "Vantora", the system's
// proxy configuration, flags 0) and the request handle (InternetOpenUrlA, no extra headers,
// INTERNET_FLAG_NO_UI, context 0), so WinInet's cache rules and redirect following apply.
// It returns nullptr, with nothing left open, when either cannot be opened. The object owns
// both handles and closes the root handle first, then the request handle. The header
// queries use 1,024-byte buffers; Read is one InternetReadFile call.
#pragma once

#include <memory>
#include <string>

#include "OsServices.h"
#include "OsHandles.h"

namespace vantora::update::win32 {

inline constexpr char kUserAgent[] = "Vantora";

class WinInetRequest final : public HttpRequest {
public:
    static std::unique_ptr<HttpRequest> Open(const std::string& url);

    std::optional<std::string> StatusText() override;
    std::optional<std::string> ContentLengthText() override;
    std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) override;

private:
    WinInetRequest(InternetHandle root, InternetHandle request)
        : request_(std::move(request)), root_(std::move(root)) {}

    std::optional<std::string> QueryText(DWORD infoLevel);

    // Members go in reverse order: the root handle is closed first.
    InternetHandle request_;
    InternetHandle root_;
};

}  // namespace vantora::update::win32
