// TPobieranie: the update worker thread. One mode per worker; it frees itself.
//
// Contract:
// - Created suspended (the constructor starts nothing), given its mode in `tryb`, then
//   handed to Wznow, which starts a thread (WorkerThreads) that shares the worker with the
//   caller (the window keeps its latest worker, the one reference) and drops it at the
//   end of the run: the worker is freed once it has ended and the caller let go of it.
//   Nobody waits for it; the returned future (ready once the thread has dropped the
//   worker and `keepAlive`) exists for tests.
// - `keepAlive` is held by the thread until the worker's run has ended and the thread
//   has dropped the worker: the window passes the contract the worker talks to, so the
//   contract outlives the window when the worker does.
// - The thread body runs exactly one phase: "Serwer Aktualizacji" -> SprawdzSerwer,
//   "Instaluj" -> RozpocznijInstalacje, "Napraw" -> NaprawPliki (exact, case-sensitive);
//   any other mode does nothing. No exception leaves the thread: one that escapes a
//   phase ends the worker with nothing further shown.
// - UstawKroki(done, total): total < 0 means "the total set last"; the label is
//   OpisKrokow(done, total). NastepnyKrok() = UstawKroki(last value + 1, -1). The worker
//   mirrors the overall gauge's clamping, so its counting never depends on the window
//   having applied earlier changes.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "WindowContract.h"

namespace vantora::update {

inline constexpr std::string_view kTrybSerwer = "Serwer Aktualizacji";
inline constexpr std::string_view kTrybInstaluj = "Instaluj";
inline constexpr std::string_view kTrybNapraw = "Napraw";

// "done of total steps (percent%)"; percent = floor(done*100/total) in exact arithmetic,
// 100 for an empty total (nothing left to do).
std::string OpisKrokow(std::int32_t done, std::int32_t total);

// Raised when a shortcut's target is missing.
class ELackOfFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPobieranie {
public:
    explicit TPobieranie(WindowContract& okno) : okno_(okno) {}
    virtual ~TPobieranie() = default;
    TPobieranie(const TPobieranie&) = delete;
    TPobieranie& operator=(const TPobieranie&) = delete;

    std::string tryb;

    static std::future<void> Wznow(std::shared_ptr<TPobieranie> worker, std::shared_ptr<void> keepAlive = {});

    // The thread body; public so a test can run a worker on its own thread.
    void Execute();

protected:
    // The three modes' first phases.
    virtual void SprawdzSerwer() {}
    virtual void RozpocznijInstalacje() {}
    virtual void NaprawPliki() {}

    WindowContract& Okno() { return okno_; }
    void UstawStatus(const std::string& text) { okno_.UstawStatus(text); }
    void UstawKroki(std::int32_t done, std::int32_t total);
    void NastepnyKrok();

private:
    Kroki& Lustro();

    WindowContract& okno_;
    // The overall gauge as this worker last set it; read from the window once.
    std::optional<Kroki> lustro_;
};

}  // namespace vantora::update
