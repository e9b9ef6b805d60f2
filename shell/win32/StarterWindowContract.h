#pragma once
// The update worker's window contract on the Win32 side. Called on the worker thread;
// every change is handed to the UI thread through the dispatcher, in call order.
// ZamknijOkno, UtworzSkrot and StanKrokow wait for the UI thread. Once the window is gone
// (Detach, or the dispatcher shut down) updates are dropped, synchronised calls return
// without effect and message boxes have no owner.
//
// The file gauge's value and the transfer label change with every read of a download, the
// step counter with every entry of a file list: they are coalesced (UpdateSequencer), so
// at most one task for them waits on the UI queue, it shows their latest values, and it
// keeps its place among the other updates. A step that changes the maximum is not merged.
// Owned by the window and shared with each running worker's thread.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

#include "UiDispatcher.h"
#include "UpdateSequencer.h"
#include "WindowContract.h"

namespace vantora::win32 {

class TStarter;

class StarterWindowContract final : public update::WindowContract {
public:
    StarterWindowContract(std::shared_ptr<UiDispatcher> dispatcher, TStarter* window);

    // The owner of the worker's message boxes, once the window exists.
    void SetOwner(HWND owner) { owner_ = owner; }
    // UI thread, when the window is destroyed.
    void Detach();

    void UstawStatus(const std::string& text) override;
    void UstawKroki(std::int32_t done, std::int32_t total, const std::string& label) override;
    update::Kroki StanKrokow() override;
    void UstawPlikMaxValue(std::int32_t maxValue) override;
    void UstawPlikValue(std::int32_t value) override;
    void UstawPredkosc(const std::string& text) override;
    void UstawStanInstalacji() override;
    void UstawStanStartu() override;
    void ZamknijOkno() override;
    void UtworzSkrot(const std::string& target, int kind) override;
    int Komunikat(const std::string& text, const std::string& caption, std::uint32_t flags) override;
    void RenderujKomunikacje() override;
    void RenderujHistorie() override;

private:
    // Posts `change` to run with the window on the UI thread (dropped once detached).
    template <typename Change>
    void Post(Change change);
    // Like Post, for a high-rate value: only the latest change of `channel` is shown.
    template <typename Change>
    void PostLatest(std::size_t channel, Change change);
    template <typename Change>
    bool Invoke(Change change);

    std::shared_ptr<UiDispatcher> dispatcher_;
    shell::UpdateSequencer sequencer_;
    TStarter* window_;  // touched on the UI thread only
    std::atomic<HWND> owner_;
    // The overall gauge's maximum as last handed on (none yet: -1 is never a maximum).
    std::mutex stepsMutex_;
    std::int32_t stepsTotal_ = -1;
};

}  // namespace vantora::win32
