/*
 * Drives the two server links from two window timers. GameServerLinks builds the main and test
 * links on one socket message and lets their connect and close events retune the communication
 * timer. Each WM_TIMER reruns the report step for both links, and socket messages go to the main
 * link first, then the test link. Install entries and the install folder are copied out of the
 * shared process state under its lock before the links use them.
 */
#include "LinkTimers.h"

#include <mutex>
#include <vector>

#include "ObslugaLacza.h"
#include "ProcessState.h"

namespace vantora::win32 {

void LinkTimer::Enable() {
    // enabled_ becomes true only when SetTimer succeeds, so a failed start is tried again by the
    // next Renderuj call.
    if (SetTimer(window_, id_, interval_, nullptr) != 0) enabled_ = true;
}

void LinkTimer::Disable() {
    // KillTimer runs only for a running timer; the flag is cleared either way.
    if (enabled_) KillTimer(window_, id_);
    enabled_ = false;
}

void LinkTimer::SetInterval(UINT interval) {
    interval_ = interval;
    // SetTimer with the same id replaces the running timer, so its count restarts with the new
    // interval.
    if (enabled_) SetTimer(window_, id_, interval_, nullptr);
}

namespace {

std::vector<link::PlikKlienta> EntriesCopy() {
    ProcessState& state = Process();
    std::vector<link::PlikKlienta> entries;
    // Copying under the lock gives the links a snapshot rather than the shared list.
    const std::lock_guard<std::mutex> guard(state.lock);
    entries.reserve(state.instalacja.size());
    for (const TInstalacja& entry : state.instalacja) entries.push_back({entry.Sciezka, entry.Suma, entry.Chroniony});
    return entries;
}

std::string InstallFolderCopy() {
    ProcessState& state = Process();
    const std::lock_guard<std::mutex> guard(state.lock);
    return state.installFolder;
}

}  // namespace

GameServerLinks::GameServerLinks(HWND window, const LinkAddresses& addresses, const std::string& version,
                                 int clientNumber)
    : komunikacja_(window, kTimerKomunikacja, link::kInterwalBezPolaczenia), log_(window, kTimerLog, 100) {
    // Both links share Timer_Komunikacja: the last connect or close event of either sets it.
    auto setInterval = [this](int interval) { komunikacja_.SetInterval(static_cast<UINT>(interval)); };
    // EntriesCopy is passed as a function, so each report reads the install list as it is at that
    // moment.
    glowne_ = std::make_unique<link::win32::LaczeWin32>(
        window, kSocketMessage, addresses.mainServer, addresses.port,
        link::win32::ZrodlaRaportowWin32(Process(), EntriesCopy, version, clientNumber), setInterval);
    testowe_ = std::make_unique<link::win32::LaczeWin32>(
        window, kSocketMessage, addresses.testServer, addresses.port,
        link::win32::ZrodlaRaportowWin32(Process(), EntriesCopy, version, clientNumber), setInterval);
}

GameServerLinks::~GameServerLinks() { Zatrzymaj(); }

void GameServerLinks::Zatrzymaj() {
    komunikacja_.Disable();
    log_.Disable();
    if (glowne_) glowne_->Zatrzymaj();
    if (testowe_) testowe_->Zatrzymaj();
}

void GameServerLinks::RenderujKomunikacje() {
    if (!komunikacja_.Enabled()) komunikacja_.Enable();
    link::RenderujKomunikacje(glowne_->Obsluga(), testowe_->Obsluga());
}

void GameServerLinks::RenderujHistorie() {
    if (!log_.Enabled()) log_.Enable();
    link::RenderujHistorie(glowne_->Obsluga(), testowe_->Obsluga(), InstallFolderCopy());
}

bool GameServerLinks::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        // The Enabled check drops a tick that arrives after its timer was disabled.
        if (wParam == kTimerKomunikacja && komunikacja_.Enabled()) {
            RenderujKomunikacje();
            return true;
        }
        if (wParam == kTimerLog && log_.Enabled()) {
            RenderujHistorie();
            return true;
        }
        return false;
    }
    if (message != kSocketMessage) return false;
    // Short-circuit: the test link sees the message only when the main link did not take it.
    return glowne_->OnSocketMessage(wParam, lParam) || testowe_->OnSocketMessage(wParam, lParam);
}

}  // namespace vantora::win32
