// Fetches published files as the launcher would: over HTTP(S) with libcurl, or
// from a published folder on disk.
//
// Contract: fetch never throws for a missing or unreachable file; it reports
// the reason in `error`. Over HTTP a fetch succeeds only for status 200 with a
// complete body, as the launcher's download does; a success without a
// Content-Length header is flagged, because the launcher cannot read such a
// response. Redirects are followed, as the launcher's HTTP layer does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantora::host {

struct FetchResult {
    bool ok = false;
    std::vector<std::uint8_t> body;
    std::string error;  // why it failed, when !ok
    bool missingContentLength = false;  // HTTP only
};

class Fetcher {
public:
    // Called while a body arrives with the bytes received so far.
    using ProgressFn = std::function<void(std::uint64_t receivedBytes)>;

    Fetcher();
    ~Fetcher();
    Fetcher(const Fetcher&) = delete;
    Fetcher& operator=(const Fetcher&) = delete;

    FetchResult fetchUrl(const std::string& url, const ProgressFn& progress = {});
    static FetchResult readFile(const std::filesystem::path& path);

private:
    void* curl_;  // one easy handle reused, so connections to the host are kept alive
};

}  // namespace vantora::host
