// A private nginx serving one folder on a free loopback port, for tests that
// need a real HTTP server (the update host as the launcher or starter-host sees it).
//
// Contract: the constructor returns only once the server accepts connections on
// 127.0.0.1:port(), or throws std::runtime_error with nginx's own error log.
// Everything nginx writes (configuration, pid, logs, temporary files) lives in
// a private folder that is removed with the server; nothing outside loopback is
// touched. The destructor stops the server and waits for it. Requests are
// logged one per line as "METHOD URI STATUS BYTES" (see accessLog()).
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace vantora::test {

class NginxServer {
public:
    struct Options {
        // Extra directives inside the server block, e.g. a location that returns 404.
        std::string serverConfig;
        // Extra directives inside the http block.
        std::string httpConfig;
    };

    explicit NginxServer(std::filesystem::path root);
    NginxServer(std::filesystem::path root, Options options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // True when an nginx binary is installed; tests skip themselves otherwise.
    static bool Available();

    int port() const { return port_; }
    // "http://127.0.0.1:PORT/"
    std::string url() const;
    const std::filesystem::path& root() const { return root_; }
    // The access log so far.
    std::string accessLog() const;

    void stop();

private:
    bool startOnce(int port);

    std::filesystem::path root_;
    Options options_;
    std::filesystem::path workDir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace vantora::test
