/*
 * Runs a private nginx for tests and tears it down again. The constructor confirms that a binary
 * exists and creates a private temporary folder. Then, for up to five freshly chosen loopback
 * ports, it writes nginx.conf into that folder, spawns nginx in the foreground and polls until a
 * connect succeeds. pid_ is -1 whenever no child is running, and port_ changes only after nginx
 * answers. stop terminates and reaps the child; the destructor calls it and then deletes the
 * folder, including the logs.
 */
#include "NginxServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace vantora::test {
namespace fs = std::filesystem;
namespace {

// Returns the first of three fixed paths that this process may execute, or an empty string when
// none qualifies, which Available treats as not installed.
std::string NginxBinary() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
        if (access(candidate, X_OK) == 0) return candidate;
    return {};
}

// A port the kernel considers free right now. Another process may take it
// before nginx binds it, so the caller retries with a new one on failure.
int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("NginxServer: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed port asks the kernel to pick one during bind, and getsockname reads back which
    // one it chose; closing the socket releases the port so nginx can take it.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("NginxServer: cannot find a free loopback port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Returns the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool NginxServer::Available() { return !NginxBinary().empty(); }

NginxServer::NginxServer(fs::path root) : NginxServer(std::move(root), Options{}) {}

NginxServer::NginxServer(fs::path root, Options options)
    : root_(fs::absolute(std::move(root))), options_(std::move(options)) {
    if (!Available()) throw std::runtime_error("NginxServer: nginx is not installed");
    std::string pattern = (fs::temp_directory_path() / "vantora-nginx-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("NginxServer: cannot create its folder");
    workDir_ = pattern;
    // Each failed attempt leaves pid_ at -1, so the next attempt starts from a clean state on a
    // newly chosen port.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (startOnce(FreeLoopbackPort())) return;
    // Read before the folder is removed, since the log is the only record of why nginx failed; the
    // error_code overload keeps the cleanup from throwing over the real error.
    const std::string log = ReadAll(workDir_ / "error.log");
    std::error_code error;
    fs::remove_all(workDir_, error);
    throw std::runtime_error("NginxServer: nginx did not start:\n" + log);
}

NginxServer::~NginxServer() {
    stop();
    // The error_code form means a failed removal cannot throw out of the destructor.
    std::error_code error;
    fs::remove_all(workDir_, error);
}

std::string NginxServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string NginxServer::accessLog() const { return ReadAll(workDir_ / "access.log"); }

bool NginxServer::startOnce(int port) {
    const std::string dir = workDir_.string();
    {
        // Scoped so the file is flushed and closed before nginx reads it; the stream-state check
        // below covers both a failed open and failed writes.
        std::ofstream conf(workDir_ / "nginx.conf");
        // One process in the foreground: no privilege drop, nothing left behind.
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "pid " << dir << "/nginx.pid;\n"
             << "error_log " << dir << "/error.log warn;\n"
             << "events { worker_connections 64; }\n"
             << "http {\n"
             << "  log_format plain '$request_method $request_uri $status $body_bytes_sent';\n"
             << "  access_log " << dir << "/access.log plain;\n"
             << "  client_body_temp_path " << dir << "/client_body;\n"
             << "  proxy_temp_path " << dir << "/proxy;\n"
             << "  fastcgi_temp_path " << dir << "/fastcgi;\n"
             << "  uwsgi_temp_path " << dir << "/uwsgi;\n"
             << "  scgi_temp_path " << dir << "/scgi;\n"
             << "  default_type application/octet-stream;\n"
             << "  " << options_.httpConfig << "\n"
             << "  server {\n"
             << "    listen 127.0.0.1:" << port << ";\n"
             << "    server_name localhost;\n"
             << "    root \"" << root_.string() << "\";\n"
             << "    " << options_.serverConfig << "\n"
             << "  }\n"
             << "}\n";
        if (!conf) throw std::runtime_error("NginxServer: cannot write nginx.conf");
    }
    const std::string binary = NginxBinary();
    const std::string confPath = dir + "/nginx.conf";
    const std::string errorLog = dir + "/error.log";
    // -p makes relative paths resolve inside the private folder, and -e sends errors that nginx
    // reports before it parses the configuration to the same log.
    std::vector<std::string> args{binary, "-p", dir + "/", "-c", confPath, "-e", errorLog};
    std::vector<char*> argv;
    // argv points into the strings held by args, which must stay alive until posix_spawn returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin comes from /dev/null, and stdout and stderr are appended to error.log, so anything
    // nginx prints ends up in the constructor's failure message.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // posix_spawn reports failure through its return value rather than errno, and it runs the
    // binary from its full path without a PATH search.
    const int spawned = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG, waitpid returns the pid only when the child has already exited, and that
        // call also reaps it; pid_ is cleared so that stop will not signal a reused pid.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {  // exited: most likely the port was taken
            pid_ = -1;
            return false;
        }
        if (Accepts(port)) {
            port_ = port;
            return true;
        }
        // Polls every 20 ms for at most 10 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // nginx is still running but never accepted a connection within the deadline, so it is
    // terminated before the next attempt.
    stop();
    return false;
}

void NginxServer::stop() {
    // A second call returns at once, because pid_ is -1 after the child has been reaped or if it
    // never started.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // SIGTERM gets 5 s, checked every 10 ms; after that comes SIGKILL and a blocking wait, so the
    // child is reaped before pid_ is cleared.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

}  // namespace vantora::test
