// GniazdoWin32: the window's asynchronous TCP client socket behind the link's socket
// interface (Gniazdo.h). Winsock reports its connect, read and close events as a window
// message (WSAAsyncSelect) to the window that owns it, on the UI thread.
//
// Contract:
// - Everything but WyslijBajty runs on the UI thread. WyslijBajty runs on report
//   workers with their link's lock held; it sends the whole packet or reports false,
//   waiting at most a few seconds for room when the peer does not read.
// - RozpocznijPolaczenie closes any earlier socket, opens a new one and starts a
//   non-blocking connect; the outcome arrives as the message. An address that cannot
//   be used leaves the socket closed, so the next timer tick tries again.
// - Zdarzenie decodes one message: it ignores messages of an earlier socket (wParam is
//   the socket they belong to) and tells which event arrived, updating the state.
// - States: closed, connecting, connected. Zamkniete and Polaczone are what the timer
//   handlers look at; connecting is neither.
#pragma once

// Only windows.h here, so the window may include this whatever its own Winsock
// headers; the socket handle is kept as the integer Winsock defines SOCKET as.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "Gniazdo.h"

namespace vantora::link::win32 {

class GniazdoWin32 : public Gniazdo {
public:
    GniazdoWin32(HWND window, UINT message, std::string address, std::uint16_t port);
    ~GniazdoWin32() override;
    GniazdoWin32(const GniazdoWin32&) = delete;
    GniazdoWin32& operator=(const GniazdoWin32&) = delete;

    bool WyslijBajty(std::span<const std::uint8_t> bytes) override;
    long CzytajBajty(std::span<std::uint8_t> into) override;
    void RozpocznijPolaczenie() override;
    bool Zamkniete() const override { return stan_ == Stan::Zamkniete; }
    bool Polaczone() const override { return stan_ == Stan::Polaczone; }

    enum class Zdarzenie { Zadne, Polaczenie, Dane, Zamkniecie };
    struct Komunikat {
        Zdarzenie zdarzenie = Zdarzenie::Zadne;
        int blad = 0;
    };
    // Decodes a message of this socket. After a failed connect or a close the socket is
    // already closed when this returns.
    Komunikat Odczytaj(WPARAM wParam, LPARAM lParam);

    void Zamknij();

private:
    enum class Stan { Zamkniete, Laczy, Polaczone };
    static constexpr UINT_PTR kBrakGniazda = ~UINT_PTR{0};  // INVALID_SOCKET

    HWND okno_;
    UINT komunikat_;
    std::string adres_;
    std::uint16_t port_;
    std::atomic<Stan> stan_{Stan::Zamkniete};
    std::mutex lock_;  // guards gniazdo_ between the UI thread and a sending worker
    UINT_PTR gniazdo_ = kBrakGniazda;
};

// Starts Winsock 2.2 for the program's lifetime (WSAStartup once, WSACleanup at exit).
void UruchomWinsock();

}  // namespace vantora::link::win32
