/*
 * Opens a URL through WinInet and serves it as an HttpRequest. Open builds both handles, the two
 * header queries share one buffer helper, and Read pulls body bytes; after Open, only the request
 * handle is used.
 */
#include "WinInetRequest.h"

#include <algorithm>
#include <array>

namespace vantora::update::win32 {

std::unique_ptr<HttpRequest> WinInetRequest::Open(const std::string& url) {
    InternetHandle root(InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root) return nullptr;
    InternetHandle request(InternetOpenUrlA(root.get(), url.c_str(), nullptr, 0, INTERNET_FLAG_NO_UI, 0));
    // Returning here destroys root, so no handle stays open.
    if (!request) return nullptr;
    return std::unique_ptr<HttpRequest>(new WinInetRequest(std::move(root), std::move(request)));
}

std::optional<std::string> WinInetRequest::QueryText(DWORD infoLevel) {
    std::array<char, 1024> buffer{};
    DWORD length = static_cast<DWORD>(buffer.size());
    DWORD index = 0;
    // Index 0 asks for the header's first occurrence; a value longer than the buffer makes the
    // call fail and yields nullopt.
    if (!HttpQueryInfoA(request_.get(), infoLevel, buffer.data(), &length, &index)) return std::nullopt;
    // On success the length excludes the terminating zero.
    return std::string(buffer.data(), std::min<std::size_t>(length, buffer.size()));
}

std::optional<std::string> WinInetRequest::StatusText() { return QueryText(HTTP_QUERY_STATUS_CODE); }

std::optional<std::string> WinInetRequest::ContentLengthText() { return QueryText(HTTP_QUERY_CONTENT_LENGTH); }

std::optional<std::size_t> WinInetRequest::Read(std::span<std::uint8_t> buffer) {
    // Clamping to MAXDWORD keeps the cast from wrapping for spans above four gigabytes.
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
    DWORD read = 0;
    if (!InternetReadFile(request_.get(), buffer.data(), wanted, &read)) return std::nullopt;
    // A successful call that returns zero bytes marks the end of the body.
    return std::min<std::size_t>(read, wanted);
}

}  // namespace vantora::update::win32
