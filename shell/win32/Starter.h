#pragma once
// TStarter: the launcher's only window. One layered top-level window whose elements are
// virtual controls (Controls.h) built from the element table of Layout.h; it owns the
// process-wide state's UI side, composes its look with UpdateLayeredWindow and routes
// mouse input to the element under the cursor. Everything here runs on the UI thread;
// other threads reach it only through Dispatcher().
#include <windows.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "Composer.h"
#include "Controls.h"
#include "GaugeView.h"
#include "Layout.h"
#include "UiDispatcher.h"
#include "WindowContract.h"

namespace vantora::win32 {

class StarterWindowContract;

class TStarter {
public:
    // Creates the window, runs the creation steps and shows it. Throws Win32Error when
    // the window itself cannot be made; errors of the creation steps are shown in a
    // message box and leave the window open (the remaining steps do not run).
    explicit TStarter(HINSTANCE instance);
    ~TStarter();
    TStarter(const TStarter&) = delete;
    TStarter& operator=(const TStarter&) = delete;

    HWND Handle() const { return window_; }
    // What the update worker talks to; lives until the process ends.
    update::WindowContract& Contract();
    const std::shared_ptr<UiDispatcher>& Dispatcher() const { return dispatcher_; }

    Control& ControlOf(shell::Element element) { return *controls_.at(static_cast<size_t>(element)); }
    Image& ImageOf(shell::Element element);
    Label& LabelOf(shell::Element element);
    GaugeView& GaugeOf(shell::Element element);

    // Pictures.
    void ZmienObraz(Image& element, const std::string& name);
    std::string ModyfikujNazweObrazu(Image& element, const std::string& name);

    // Painting: the paint handler makes the window layered, then composes it.
    void FormPaint();
    void Compose();
    // Asks for a paint event (the element changes of the design repaint the window).
    void Invalidate();

    // Click handlers.
    void Zamknij();
    void Minimalizuj();
    void OtworzStrone();
    void Image_DiscordClick();
    void Image_VoteClick();
    void Instaluj();
    void Start();
    void Napraw();
    void Image_TloMouseDown(MouseButton button);

    // The window side of the update worker's operations (UI thread).
    void UstawStatus(const std::string& text);
    void UstawKroki(int32_t done, int32_t total, const std::string& label);
    void UstawPredkosc(const std::string& text);
    void UtworzSkrot(const std::string& target, int kind);
    void RenderujKomunikacje();
    void RenderujHistorie();
    void SetInstallState();
    void SetStartState();
    bool FormCloseQuery();

    // Milliseconds of every composition so far (for the timing log of the tests).
    double LastCompositionMilliseconds() const { return lastCompositionMs_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK HandOffProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void BuildElements();
    void WireHandlers();
    void FormCreate();
    void FormDestroy();
    void CreateSteps();
    void StartUpdateWorker(const std::string& mode);

    Control* ControlAt(POINT windowPoint, bool allowDisabled) const;
    void OnMouseMove(POINT point);
    void OnMouseLeave();
    void OnButtonDown(MouseButton button, POINT point, bool doubleClick);
    void OnButtonUp(MouseButton button, POINT point);
    bool ApplicationActive() const;
    void RenderBar(HDC dc, uint8_t* bits);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    std::shared_ptr<UiDispatcher> dispatcher_;
    StarterWindowContract* contract_ = nullptr;
    std::array<std::unique_ptr<Control>, 22> controls_{};
    std::unique_ptr<shell::Composer> composer_;
    std::string composerFrame_;
    std::unique_ptr<GaugeView> gaugeFile_;
    std::unique_ptr<GaugeView> gaugeTotal_;
    Control* hovered_ = nullptr;
    Control* captured_ = nullptr;
    bool clickArmed_ = false;
    bool trackingLeave_ = false;
    bool paintRequested_ = false;
    bool composedSinceRequest_ = true;
    double lastCompositionMs_ = 0.0;
    std::chrono::steady_clock::time_point lastComposition_{};  // read by the gauges' 10 ms rule
    std::FILE* timingLog_ = nullptr;
};

}  // namespace vantora::win32
