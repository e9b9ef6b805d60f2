/*
 * Implements HttpRequest over libcurl's multi interface, driven synchronously: every call pumps
 * the transfer itself. Callbacks store Content-Length and append body bytes to a buffer, and Read
 * hands that buffer out. When more than kAhead unread bytes pile up, the transfer pauses until
 * Read drains the buffer. OpenWithCurl runs a request up to its first body bytes or its end, and
 * returns nullptr when no HTTP status arrived.
 */
#include "CurlHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace vantora::update::test {
namespace {

// At 1 MiB this is the most unread body OnBody accepts before pausing; the check comes before the
// append, so the buffer can exceed it by one callback's worth of data.
constexpr std::size_t kAhead = 1 << 20;

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~GlobalInit() { curl_global_cleanup(); }
};

class CurlRequest final : public HttpRequest {
public:
    explicit CurlRequest(const std::string& url) {
        // A function-local static, so curl_global_init runs once on the first request and
        // curl_global_cleanup runs at program exit.
        static GlobalInit init;
        easy_ = curl_easy_init();
        multi_ = curl_multi_init();
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, "Vantora");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
        // No proxy is used for any host, so proxy environment variables cannot reroute these
        // requests.
        curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
        // Stops libcurl from using signals, such as for timeouts.
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlRequest::OnBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlRequest::OnHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_multi_add_handle(multi_, easy_);
    }
    ~CurlRequest() override {
        curl_multi_remove_handle(multi_, easy_);
        curl_easy_cleanup(easy_);
        curl_multi_cleanup(multi_);
    }

    // Runs until the body starts or the transfer ends; false when no response came.
    bool Start() {
        while (pending() == 0 && !done_) Pump();
        // A response code of 0 means no status line arrived, as with a refused connection; any
        // HTTP status, 404 included, counts as a response.
        long code = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
        status_ = code;
        return code != 0;
    }

    std::optional<std::string> StatusText() override { return std::to_string(status_); }
    std::optional<std::string> ContentLengthText() override { return contentLength_; }

    std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) override {
        while (pending() == 0 && !done_) Pump();
        // When the buffer is empty and the transfer has finished, CURLE_OK and the three listed
        // results end with 0, and any other libcurl result gives nullopt.
        if (pending() == 0) {
            switch (result_) {
                case CURLE_OK:
                case CURLE_PARTIAL_FILE:
                case CURLE_RECV_ERROR:
                case CURLE_GOT_NOTHING: return 0;
                default: return std::nullopt;
            }
        }
        const std::size_t count = std::min(buffer.size(), pending());
        std::memcpy(buffer.data(), body_.data() + consumed_, count);
        consumed_ += count;
        // The buffer is cleared, and a paused transfer resumed, only once the buffer is fully
        // drained, so the data libcurl delivers again lands in an empty buffer.
        if (consumed_ == body_.size()) {
            body_.clear();
            consumed_ = 0;
            if (paused_) {
                paused_ = false;
                curl_easy_pause(easy_, CURLPAUSE_CONT);
            }
        }
        return count;
    }

private:
    std::size_t pending() const { return body_.size() - consumed_; }

    // Advances the transfer one step, then records completion and its CURLcode from the message
    // queue.
    void Pump() {
        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                done_ = true;
                result_ = message->data.result;
            }
        }
        // Waits up to 50 ms for socket activity only when there is nothing to hand out, so a
        // caller with buffered data never blocks here.
        if (!done_ && pending() == 0) curl_multi_poll(multi_, nullptr, 0, 50, nullptr);
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* request = static_cast<CurlRequest*>(self);
        // Returning CURL_WRITEFUNC_PAUSE makes libcurl keep this chunk and deliver it again once
        // the pause is lifted.
        if (request->pending() > kAhead) {
            request->paused_ = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        request->body_.insert(request->body_.end(), data, data + size * count);
        return size * count;
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto* request = static_cast<CurlRequest*>(self);
        const std::string line(data, size * count);
        // With redirects followed, each response's headers arrive in turn; resetting at each
        // status line keeps only the final response's Content-Length.
        if (line.rfind("HTTP/", 0) == 0) request->contentLength_.reset();  // a new response begins
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            // Header names are case-insensitive, so the match is done on a lowercased copy.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "content-length") {
                std::string value = line.substr(colon + 1);
                // Trimming spaces, tabs and line ends turns the value of Content-Length: 1234\r\n
                // into 1234.
                const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
                while (!value.empty() && blank(value.front())) value.erase(value.begin());
                while (!value.empty() && blank(value.back())) value.pop_back();
                request->contentLength_ = value;
            }
        }
        // Returning anything other than the full size would make libcurl abort the transfer.
        return size * count;
    }

    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    std::vector<std::uint8_t> body_;
    std::size_t consumed_ = 0;
    bool paused_ = false;
    bool done_ = false;
    CURLcode result_ = CURLE_OK;
    long status_ = 0;
    std::optional<std::string> contentLength_;
};

}  // namespace

// Start runs before the request is returned, so the status and Content-Length can be read at once.
std::unique_ptr<HttpRequest> OpenWithCurl(const std::string& url) {
    auto request = std::make_unique<CurlRequest>(url);
    if (!request->Start()) return nullptr;
    return request;
}

}  // namespace vantora::update::test
