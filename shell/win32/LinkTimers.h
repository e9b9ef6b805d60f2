#pragma once
// GameServerLinks: the window's two links to the game server and the test server with
// the two timers that drive their reports (Timer_Komunikacja, Timer_Log).
//
// Contract (UI thread only):
// - Both timers start disabled; Timer_Komunikacja's interval is 5000 ms until a link's
//   connect event sets 120000 ms, and back at 5000 ms on a close event. Setting the
//   interval never switches on a timer that is still disabled.
// - RenderujKomunikacje / RenderujHistorie enable their own timer on their first run,
//   then run the link's timer steps for both links, main link first.
// - OnMessage takes the window's timer and socket messages and answers whether they
//   were the links'.
// - Zatrzymaj (also done by the destructor) kills the timers, then stops both links:
//   it waits for running report workers, so nothing uses a link once it returns.
#include <windows.h>

#include <memory>
#include <string>

#include "LaczeWin32.h"

namespace vantora::win32 {

class LinkTimer {
public:
    LinkTimer(HWND window, UINT_PTR id, UINT interval) : window_(window), id_(id), interval_(interval) {}
    bool Enabled() const { return enabled_; }
    UINT Interval() const { return interval_; }
    void Enable();
    void Disable();
    // A running timer restarts with the new interval; a disabled one only keeps it.
    void SetInterval(UINT interval);

private:
    HWND window_;
    UINT_PTR id_;
    UINT interval_;
    bool enabled_ = false;
};

struct LinkAddresses {
    std::string mainServer;
    std::string testServer;
    unsigned short port = 0;
};

class GameServerLinks {
public:
    static constexpr UINT_PTR kTimerKomunikacja = 1;
    static constexpr UINT_PTR kTimerLog = 2;
    static constexpr UINT kSocketMessage = WM_APP + 16;

    // Creates the two link objects (the main link first) on `window`'s socket message.
    GameServerLinks(HWND window, const LinkAddresses& addresses, const std::string& version, int clientNumber);
    ~GameServerLinks();
    GameServerLinks(const GameServerLinks&) = delete;
    GameServerLinks& operator=(const GameServerLinks&) = delete;

    void RenderujKomunikacje();
    void RenderujHistorie();
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Zatrzymaj();

    LinkTimer& TimerKomunikacja() { return komunikacja_; }
    LinkTimer& TimerLog() { return log_; }
    link::win32::LaczeWin32& Glowne() { return *glowne_; }
    link::win32::LaczeWin32& Testowe() { return *testowe_; }

private:
    LinkTimer komunikacja_;
    LinkTimer log_;
    std::unique_ptr<link::win32::LaczeWin32> glowne_;
    std::unique_ptr<link::win32::LaczeWin32> testowe_;
};

}  // namespace vantora::win32
