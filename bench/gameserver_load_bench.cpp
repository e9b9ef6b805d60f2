// starter-gameserver under load: N concurrent launcher links on loopback (default
// 2,000), each answering every request 5 with a status report, the server asking every
// link once a second, for a bounded time (default 30 s). The driver speaks the
// launcher's side with the launcher's own link code (TKomunikacja, DopiszRaport).
// Prints reports decoded per second, request-to-decoded latency (p50, p99, max), the
// process's peak memory, and whether every report sent was decoded intact.
//
// usage: gameserver_load_bench [links] [seconds]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "AktualizacjaDanych.h"
#include "SerwerGry.h"

namespace {

using Clock = std::chrono::steady_clock;

class Socket : public vantora::link::Gniazdo {
public:
    explicit Socket(int fd) : fd_(fd) {}
    // Sends the whole span, advancing past partial sends. EAGAIN and EINTR yield and retry, and
    // any other error returns false at once. Attempts are capped at 1000, so a send still short
    // after that many tries returns false. MSG_NOSIGNAL turns a closed peer into an error return
    // instead of SIGPIPE.
    bool WyslijBajty(std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        for (int tries = 0; done < bytes.size() && tries < 1000; ++tries) {
            const ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent > 0)
                done += static_cast<std::size_t>(sent);
            else if (errno != EAGAIN && errno != EINTR)
                return false;
            else
                std::this_thread::yield();
        }
        return done == bytes.size();
    }
    // Never blocks: recv with MSG_DONTWAIT returns -1 (EAGAIN) when nothing is queued, 0 when the
    // peer has closed, otherwise the byte count. That value is passed through unchanged.
    long CzytajBajty(std::span<std::uint8_t> into) override {
        return static_cast<long>(::recv(fd_, into.data(), into.size(), MSG_DONTWAIT));
    }
    // main connects the descriptor before wrapping it, so starting a connection does nothing and
    // the state queries below answer with fixed values.
    void RozpocznijPolaczenie() override {}
    bool Zamkniete() const override { return false; }
    bool Polaczone() const override { return true; }

private:
    // Not closed by this class; main closes every driver descriptor after the server thread has
    // been joined.
    int fd_;
};

// One launcher-side link. socket is declared before link, so link, which is built on *socket, is
// destroyed first. fields are the status values sent in every report of this link.
struct DriverLink {
    int fd = -1;
    std::unique_ptr<Socket> socket;
    std::unique_ptr<vantora::link::TKomunikacja> link;
    vantora::link::PolaStatusu fields;
};

// What the server's output tells: requests and decoded reports per server link.
struct ServerLog {
    // Taken by Line for each server output line, by main while it waits for the last reports, and
    // by main before it reads the results.
    std::mutex lock;
    // Per server link id, a FIFO of the times a code-5 request was seen. Each status line pops the
    // oldest one, so a report is paired with the earliest request still unanswered on that link.
    std::map<std::uint64_t, std::deque<Clock::time_point>> pending;
    // Filled only when a status line finds a pending request. A report with nothing queued is
    // counted as decoded but adds no latency.
    std::vector<double> latenciesMs;
    // closed is counted but never printed.
    std::uint64_t decoded = 0, misdecoded = 0, malformed = 0, closed = 0;
    // Set by main to the JSON tail that every intact status line must end with.
    std::string expectedTail;

    // Reads the decimal number starting at offset 8 of the line. strtoull stops at the first
    // non-digit and yields 0 when no digits are there.
    static std::uint64_t LinkId(const std::string& line) { return std::strtoull(line.c_str() + 8, nullptr, 10); }

    // The time is taken before the lock, so waiting for the lock does not add to the measured
    // latency. Lines are classified by substring, with the request check first.
    void Line(const std::string& line) {
        const auto now = Clock::now();
        std::lock_guard<std::mutex> hold(lock);
        if (line.find(R"("type":"request","code":5)") != std::string::npos) {
            pending[LinkId(line)].push_back(now);
        } else if (line.find(R"("type":"status")") != std::string::npos) {
            ++decoded;
            // operator[] creates an empty queue for a link with no recorded request, and that case
            // skips the latency.
            auto& queue = pending[LinkId(line)];
            if (!queue.empty()) {
                latenciesMs.push_back(std::chrono::duration<double, std::milli>(now - queue.front()).count());
                queue.pop_front();
            }
            // A status line counts as misdecoded when it lacks an id beginning "LINK-" or does not
            // end with expectedTail byte for byte.
            if (line.find(R"("id":"LINK-)") == std::string::npos ||
                line.compare(line.size() - expectedTail.size(), expectedTail.size(), expectedTail) != 0)
                ++misdecoded;
        } else if (line.find(R"("type":"malformed")") != std::string::npos) {
            ++malformed;
        } else if (line.find(R"("type":"closed")") != std::string::npos) {
            ++closed;
        }
    }
};

// VmHWM in /proc/self/status is the resident-memory high-water mark in kB. atol skips the spaces
// after the tag and stops at " kB". Returns -1 when the tag is absent.
long PeakMemoryKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric or non-positive argument becomes 1 link.
    const int links = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    // Duration is clamped to 1..600 s, so 0 or garbage runs for 1 s.
    const int seconds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 600) : 30;
    // Server and driver share this process, so each link takes two descriptors, plus the epoll
    // one. With 2,000 links that is over 4,000, so the soft limit is raised to the hard limit.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    // Every link reports the same 20 processes; its identifier names the link.
    std::string processes;
    // Twenty paths, joined below with a ';' after each one, including the last.
    std::vector<std::string> processNames;
    for (int i = 0; i < 20; ++i) {
        processNames.push_back("C:\\Program Files\\Vendor " + std::to_string(i) + "\\program.exe");
        processes += processNames.back() + ";";
    }
    ServerLog log;
    {
        // Renders the list with the server's own JSON writer. The leading '{' is then dropped so
        // the rest is exactly the suffix a status line must end with.
        vantora::gameserver::JsonLinia tail;
        tail.Lista("processes", processNames);
        log.expectedTail = tail.Tekst().substr(1);  // "processes":[...]}
    }

    vantora::gameserver::UstawieniaSerwera settings;
    // Port 0 lets the system choose a free port, which Otworz returns.
    settings.port = 0;
    settings.statusCoMs = 1000;
    // Every line the server emits goes to log.Line, which is the only way the driver learns what
    // the server decoded.
    vantora::gameserver::SerwerGry server(settings, [&](const std::string& line) { log.Line(line); });
    const std::uint16_t port = server.Otworz();
    // Serves until Zakoncz is called after the run, then returns so the thread can be joined.
    std::thread serving([&] { server.Uruchom(-1); });

    const int epoll = ::epoll_create1(0);
    // Sized once and never resized, so the DriverLink references taken through epoll indices stay
    // valid.
    std::vector<DriverLink> driver(static_cast<std::size_t>(links));
    for (int i = 0; i < links; ++i) {
        DriverLink& d = driver[static_cast<std::size_t>(i)];
        d.fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Blocking connect; any failure stops the benchmark with exit code 1.
        if (::connect(d.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            std::perror("connect");
            return 1;
        }
        // Disables Nagle so each small report leaves at once instead of waiting, which would
        // inflate latency.
        const int yes = 1;
        ::setsockopt(d.fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        d.socket = std::make_unique<Socket>(d.fd);
        d.link = std::make_unique<vantora::link::TKomunikacja>(*d.socket);
        d.fields.wersja = "1.2.0.1";
        d.fields.numerKlienta = 408327;
        // Gives every link a distinct "LINK-" identifier, which ServerLog requires in each status
        // line.
        d.fields.IdentyfikatorMaszyny = "LINK-" + std::to_string(i);
        d.fields.AdresyMAC = "00:11:22:33:44:55";
        d.fields.problemy = "NONE";
        d.fields.Nasze = 1;
        d.fields.listaProcesow = processes;
        epoll_event event{};
        event.events = EPOLLIN;
        // The event carries the driver index, so a ready event maps straight back to its link.
        event.data.u32 = static_cast<std::uint32_t>(i);
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, d.fd, &event);
        // The guard from Zablokuj is held while the packet is built and sent. The first packet
        // carries 0xAA then 0x00. It is not counted in sent.
        auto hold = d.link->Zablokuj();
        d.link->NowyPakiet();
        d.link->DopiszBajt(0xAA);
        d.link->DopiszBajt(0x00);
        d.link->Wyslij();
    }

    // Adds what each report's Wyslij returns. After the run it must equal log.decoded exactly.
    std::uint64_t sent = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<epoll_event> events(512);
    // The 100 ms wait timeout lets the deadline be checked even when no link is readable.
    while (Clock::now() < end) {
        // At most 512 ready links per call. EPOLLIN is level-triggered, so links still readable
        // come back on later calls.
        const int ready = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
        for (int e = 0; e < ready; ++e) {
            DriverLink& d = driver[events[static_cast<std::size_t>(e)].data.u32];
            auto hold = d.link->Zablokuj();
            // Handles every whole packet buffered for this link before moving on, not just the
            // first.
            for (bool whole = d.link->Odbierz(); whole; whole = d.link->NastepnyPakiet()) {
                // Only packets whose first byte is 5 get a report. Other packets are skipped.
                if (d.link->CzytajBajt() != 5) continue;
                d.link->NowyPakiet();
                d.link->DopiszBajt(0xAA);
                vantora::link::TAktualizacjaDanych::DopiszRaport(*d.link, d.fields);
                sent += d.link->Wyslij();
            }
        }
    }
    // Measured before the drain wait, so the rate uses only the driving period.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Let the last reports arrive: bounded wait until the server has decoded every one.
    for (int i = 0; i < 50; ++i) {
        {
            std::lock_guard<std::mutex> hold(log.lock);
            // Stops waiting as soon as every sent report is decoded. Otherwise it gives up after
            // 50 × 100 ms = 5 s.
            if (log.decoded >= sent) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Descriptors are closed only after the server thread has ended, so the server never works on
    // closed sockets.
    server.Zakoncz();
    serving.join();
    for (auto& d : driver) ::close(d.fd);
    ::close(epoll);

    std::lock_guard<std::mutex> hold(log.lock);
    std::sort(log.latenciesMs.begin(), log.latenciesMs.end());
    // Takes the element at index floor(p·n), capped at n−1. For example, n = 1000 and p = 0.99
    // gives index 990. An empty list gives 0.
    const auto percentile = [&](double p) {
        if (log.latenciesMs.empty()) return 0.0;
        return log
            .latenciesMs[std::min(log.latenciesMs.size() - 1, static_cast<std::size_t>(p * log.latenciesMs.size()))];
    };
    std::printf("links %d, %.1f s, status reports sent %llu, decoded %llu, misdecoded %llu, malformed %llu\n", links,
                elapsed, static_cast<unsigned long long>(sent), static_cast<unsigned long long>(log.decoded),
                static_cast<unsigned long long>(log.misdecoded), static_cast<unsigned long long>(log.malformed));
    // With every link asked once a second, this should come out near the link count.
    std::printf("decoded per second: %.0f (asked: %d a second, plus one per link at its greeting)\n",
                log.decoded / elapsed, links);
    std::printf("latency request -> decoded report: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(0.50),
                percentile(0.99), log.latenciesMs.empty() ? 0.0 : log.latenciesMs.back());
    std::printf("peak memory (server and driver in one process): %ld kB\n", PeakMemoryKb());
    // Requires exact equality, so extra decoded reports also fail the run, which then exits with
    // 1.
    const bool intact = log.decoded == sent && log.misdecoded == 0 && log.malformed == 0;
    std::printf("%s\n", intact ? "every report decoded intact" : "REPORTS LOST OR MISDECODED");
    return intact ? 0 : 1;
}
