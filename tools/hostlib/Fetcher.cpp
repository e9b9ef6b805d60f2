/*
 * Fetches a body either over HTTP(S) through one reused libcurl easy handle or by reading a whole
 * file from disk, and reports the outcome in a FetchResult. A failed result always has an empty
 * body and a reason in error. A Transfer on fetchUrl's stack links libcurl's write callback to the
 * result body and the caller's progress callback. libcurl's global setup runs once, before the
 * first easy handle is created, through a function-local static.
 */
#include "Fetcher.h"

#include <curl/curl.h>

#include <fstream>
#include <system_error>

namespace vantora::host {
namespace {

// Non-owning pointers that are valid only during curl_easy_perform in fetchUrl.
struct Transfer {
    std::vector<std::uint8_t>* body;
    const Fetcher::ProgressFn* progress;
};

// Appends each chunk and reports the running total, calling the progress callback only when it is
// set. Returning size * count tells libcurl that every byte was taken; a smaller return would
// abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->body->insert(transfer->body->end(), data, data + size * count);
    if (*transfer->progress) (*transfer->progress)(transfer->body->size());
    return size * count;
}

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~GlobalInit() { curl_global_cleanup(); }
};

}  // namespace

Fetcher::Fetcher() {
    // Built on the first Fetcher construction and torn down at program exit, so curl_global_init
    // always comes before curl_easy_init.
    static GlobalInit once;
    // The handle may be null when libcurl fails to start; fetchUrl checks for that instead of
    // throwing.
    curl_ = curl_easy_init();
}

Fetcher::~Fetcher() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

FetchResult Fetcher::fetchUrl(const std::string& url, const ProgressFn& progress) {
    FetchResult result;
    auto* curl = static_cast<CURL*>(curl_);
    if (curl == nullptr) {
        result.error = "cannot start the HTTP client";
        return result;
    }
    Transfer transfer{&result.body, &progress};
    char errorText[CURL_ERROR_SIZE] = {};
    // Options stay on a reused handle between calls. The reset clears the previous call's options,
    // including the old error buffer and write data, while keeping open connections.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Vantora");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // A stalled transfer ends instead of hanging the check forever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The transfer is aborted when fewer than 1 byte per second arrives for 60 seconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // errorText is a local buffer; that is enough because curl_easy_perform is synchronous and the
    // next call resets the handle.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        // libcurl's detailed message is preferred; the generic text for the code is the fallback
        // when the buffer stayed empty.
        result.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
        result.body.clear();
        return result;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Only 200 counts as success, so 204, 206 or a redirect that was not followed fail too. The
    // body is cleared so an error page is never handed on.
    if (status != 200) {
        result.error = "HTTP status " + std::to_string(status);
        result.body.clear();
        return result;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // libcurl reports -1 when no Content-Length was received. This is only flagged, and the fetch
    // still succeeds.
    result.missingContentLength = length < 0;
    result.ok = true;
    return result;
}

FetchResult Fetcher::readFile(const std::filesystem::path& path) {
    FetchResult result;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable path from throwing; the reason goes
    // into result.error.
    if (!std::filesystem::is_regular_file(path, error)) {
        result.error = std::filesystem::exists(path, error) ? "not a regular file" : "no such file";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    const auto size = std::filesystem::file_size(path, error);
    if (!in || error) {
        result.error = "cannot open: " + (error ? error.message() : std::string("permission denied?"));
        return result;
    }
    result.body.resize(size);
    // Fails when fewer bytes can be read than file_size reported.
    if (!in.read(reinterpret_cast<char*>(result.body.data()), static_cast<std::streamsize>(size))) {
        result.error = "cannot read the whole file";
        result.body.clear();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace vantora::host
