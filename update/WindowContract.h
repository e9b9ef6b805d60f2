// The update worker's only way to the main window.
//
// Contract (implemented by the Win32 window, by test fakes elsewhere):
// - Every method is called on the worker thread. The implementation makes the change on
//   the UI thread, in the order the calls were made. Calls marked "synchronised" return
//   only after the UI thread has done the work (and pass its exceptions back to the
//   worker); the others may return before the change is made.
// - UstawPlikValue and UstawPredkosc come with every read of a download (200,000 times
//   for 200 MB in 1 KB reads): the implementation may skip their intermediate values,
//   so the UI thread's queue does not grow with them, but shows the latest one and
//   never shows one out of order with the other calls.
// - The implementation outlives every worker that talks to it: the window shares it
//   with the thread of each worker it starts.
// - The worker never reads the window back except through StanKrokow, once, before its
//   first step change; afterwards it counts from what it set itself.
#pragma once

#include <cstdint>
#include <string>

namespace vantora::update {

// Message box flags and answers, with the values of the Windows constants.
inline constexpr std::uint32_t kMbOk = 0x00;
inline constexpr std::uint32_t kMbYesNo = 0x04;
inline constexpr std::uint32_t kMbIconQuestion = 0x20;
inline constexpr std::uint32_t kMbIconInformation = 0x40;
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The overall gauge Image_Wszystko as the worker sees it.
struct Kroki {
    std::int32_t value = 0;
    std::int32_t maxValue = 100;
};

class WindowContract {
public:
    virtual ~WindowContract() = default;

    // Label_Status := text, then the window repaints itself.
    virtual void UstawStatus(const std::string& text) = 0;

    // Label_Pobrane := label; then Image_Wszystko.Value := done; then .MaxValue := total
    // (in that order, with the gauge's own clamping). `total` is never negative here: the
    // worker has already replaced -1 by the total it set last.
    virtual void UstawKroki(std::int32_t done, std::int32_t total, const std::string& label) = 0;

    // Synchronised read of Image_Wszystko's Value and MaxValue.
    virtual Kroki StanKrokow() = 0;

    // The file gauge Image_Plik (KiB) and the transfer label Label_Predkosc.
    virtual void UstawPlikMaxValue(std::int32_t maxValue) = 0;
    virtual void UstawPlikValue(std::int32_t value) = 0;
    virtual void UstawPredkosc(const std::string& text) = 0;

    // Image_Start: Tag 0, picture from ModyfikujNazweObrazu("install"), Instaluj, enabled.
    virtual void UstawStanInstalacji() = 0;
    // Image_Start: Tag 1, "start", Start, enabled; then Image_Napraw: "check", enabled.
    virtual void UstawStanStartu() = 0;

    // Synchronised: closes the main window through its normal close path (close query).
    virtual void ZamknijOkno() = 0;
    // Synchronised: creates one shell shortcut of `kind` (0 desktop, 3 programs menu) to
    // `target`; throws (ELackOfFile) when the target is missing.
    virtual void UtworzSkrot(const std::string& target, int kind) = 0;

    // A message box owned by the main window; returns the button pressed (kIdYes, ...).
    virtual int Komunikat(const std::string& text, const std::string& caption, std::uint32_t flags) = 0;

    // Runs the link timers' handlers once each on the UI thread, in this order.
    virtual void RenderujKomunikacje() = 0;
    virtual void RenderujHistorie() = 0;
};

}  // namespace vantora::update
