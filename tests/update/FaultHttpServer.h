// A small HTTP/1.1 server on 127.0.0.1 for tests, answering each path with a scripted
// reply, including replies no honest server sends: a wrong or missing Content-Length, a
// body cut short or reset halfway, a slow drip. One connection at a time; every reply
// closes its connection. The destructor stops the server and joins its thread.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantora::update::test {

struct FaultReply {
    int status = 200;
    std::string body;
    // The Content-Length header's text; nothing = the body's size; "" = no header at all.
    std::optional<std::string> contentLength;
    std::string location;  // a Location header when not empty
    std::size_t sendBytes = std::string::npos;  // how much of the body is sent
    bool reset = false;  // after sending, the connection is reset instead of closed
    std::size_t dripBytes = 0;  // when not 0: the body goes out in pieces of this size...
    std::chrono::milliseconds dripPause{0};  // ...with this pause between them

    static FaultReply Ok(std::string body) {
        FaultReply reply;
        reply.body = std::move(body);
        return reply;
    }
};

class FaultHttpServer {
public:
    FaultHttpServer();
    ~FaultHttpServer();
    FaultHttpServer(const FaultHttpServer&) = delete;
    FaultHttpServer& operator=(const FaultHttpServer&) = delete;

    // "/name" answers with `reply`; unknown paths get 404.
    void Route(const std::string& path, FaultReply reply);
    // "http://127.0.0.1:PORT/"
    std::string url() const;
    // The paths requested so far.
    std::vector<std::string> Requests();

private:
    void Serve();
    void Answer(int client);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::string, FaultReply> routes_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace vantora::update::test
