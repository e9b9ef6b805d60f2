/*
 * A Winsock TCP client whose connect, read and close events come as messages to a window.
 * RozpocznijPolaczenie starts a non-blocking connect. The window hands each message to Odczytaj,
 * which checks that it belongs to the current socket and moves the state, and CzytajBajty and
 * WyslijBajty move the bytes. lock_ guards the handle that the UI thread and a sending worker
 * share.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "GniazdoWin32.h"

#include <stdexcept>
#include <system_error>

namespace vantora::link::win32 {

// The header keeps the handle as UINT_PTR so it needs no Winsock headers; this checks that the two
// have one size.
static_assert(sizeof(SOCKET) == sizeof(UINT_PTR));

namespace {

// How long a send waits for room in all when the peer stops reading.
constexpr long kCzekanieNaWysylke = 5;

class Winsock {
public:
    Winsock() {
        WSADATA data;
        const int error = WSAStartup(MAKEWORD(2, 2), &data);
        if (error != 0) throw std::system_error(error, std::system_category(), "WSAStartup");
    }
    ~Winsock() { WSACleanup(); }
};

// Fills out with address and port; false when the text is neither a dotted IPv4 address nor a name
// that resolves.
bool AdresIPv4(const std::string& address, std::uint16_t port, sockaddr_in& out) {
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1) return true;
    // A host name instead of a dotted address: resolve it (IPv4 only, the first answer).
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    out.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

}  // namespace

// The static is built on the first call only; if WSAStartup throws, the next call tries again, and
// WSACleanup runs once at program exit.
void UruchomWinsock() { static const Winsock started; }

GniazdoWin32::GniazdoWin32(HWND window, UINT message, std::string address, std::uint16_t port)
    : okno_(window), komunikat_(message), adres_(std::move(address)), port_(port) {
    UruchomWinsock();
}

GniazdoWin32::~GniazdoWin32() { Zamknij(); }

void GniazdoWin32::Zamknij() {
    std::lock_guard<std::mutex> hold(lock_);
    if (gniazdo_ != kBrakGniazda) closesocket(gniazdo_);
    gniazdo_ = kBrakGniazda;
    stan_ = Stan::Zamkniete;
}

void GniazdoWin32::RozpocznijPolaczenie() {
    Zamknij();
    sockaddr_in peer;
    if (!AdresIPv4(adres_, port_, peer)) return;
    const UINT_PTR created = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (created == kBrakGniazda) return;
    // WSAAsyncSelect also makes the socket non-blocking, so connect returns at once.
    if (WSAAsyncSelect(created, okno_, komunikat_, FD_CONNECT | FD_READ | FD_CLOSE) != 0 ||
        (connect(created, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 &&
         WSAGetLastError() != WSAEWOULDBLOCK)) {
        closesocket(created);
        return;
    }
    // The handle is published under the lock only once it is set up, so any failure above leaves
    // the Zamkniete state that Zamknij set.
    std::lock_guard<std::mutex> hold(lock_);
    gniazdo_ = created;
    stan_ = Stan::Laczy;
}

GniazdoWin32::Komunikat GniazdoWin32::Odczytaj(WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Only the handle check is locked; a message of an earlier socket, or any message after
        // Zamknij, yields Zdarzenie::Zadne.
        if (gniazdo_ == kBrakGniazda || static_cast<UINT_PTR>(wParam) != gniazdo_) return {};
    }
    const int error = WSAGETSELECTERROR(lParam);
    switch (WSAGETSELECTEVENT(lParam)) {
        case FD_CONNECT:
            if (error != 0) {
                Zamknij();
            } else {
                stan_ = Stan::Polaczone;
            }
            return {Zdarzenie::Polaczenie, error};
        case FD_READ: return {Zdarzenie::Dane, error};
        case FD_CLOSE: return {Zdarzenie::Zamkniecie, error};
        default: return {};
    }
}

bool GniazdoWin32::WyslijBajty(std::span<const std::uint8_t> bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    // The lock is held through every send and wait, so a Zamknij on the UI thread waits for it to
    // end; an empty span gives true when connected.
    if (gniazdo_ == kBrakGniazda || stan_ != Stan::Polaczone) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int sent = send(gniazdo_, reinterpret_cast<const char*>(bytes.data() + done),
                              static_cast<int>(bytes.size() - done), 0);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            // The socket is non-blocking: wait for room, but not for ever.
            fd_set writable;
            FD_ZERO(&writable);
            FD_SET(gniazdo_, &writable);
            timeval wait{kCzekanieNaWysylke, 0};
            if (select(0, nullptr, &writable, nullptr, &wait) == 1) continue;
        }
        return false;
    }
    return true;
}

long GniazdoWin32::CzytajBajty(std::span<std::uint8_t> into) {
    std::lock_guard<std::mutex> hold(lock_);
    if (gniazdo_ == kBrakGniazda) return -1;
    const int got = recv(gniazdo_, reinterpret_cast<char*>(into.data()), static_cast<int>(into.size()), 0);
    // Gives -1 for no socket or an error, and 0 when nothing is waiting yet; recv's own 0, on the
    // peer's orderly close, also comes back as 0.
    if (got == SOCKET_ERROR) return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
    return got;
}

}  // namespace vantora::link::win32
