#pragma once
// TStarter: the launcher's only window, as its element table and its handlers. The
// elements are virtual controls (Controls.h) built from Layout.h's table; the window's
// system side is MainWindow, mouse input is routed by the portable EventManager, the
// look is composed by StarterPainter. Everything here runs on the UI thread; the update
// worker reaches it only through Contract(), which hands its calls to this thread.
//
// Life of the update worker: the window keeps the worker it started last (the one
// reference) and never waits for it; the worker's thread holds it too, so it is freed
// once it has ended and the window has let go of it. The contract the worker
// talks to is owned by the window and shared with each running worker, so it outlives
// both; once the window is gone it drops updates.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Controls.h"
#include "EventManager.h"
#include "GaugeView.h"
#include "LinkTimers.h"
#include "Layout.h"
#include "MainWindow.h"
#include "StarterPainter.h"
#include "UiDispatcher.h"
#include "WindowContract.h"

namespace vantora::update {
class OsServices;
class TPobieranie;
}  // namespace vantora::update

namespace vantora::win32 {

class StarterWindowContract;

class TStarter final : private shell::ElementTree, private shell::PointerSink, private MainWindowOwner {
public:
    struct Hooks {
        // Runs before each creation step (1 to 9); a test makes a step fail by throwing.
        std::function<void(int step)> beforeCreationStep;
        // The OS services of the install and repair actions and of every worker; the
        // Windows ones when empty.
        std::shared_ptr<update::OsServices> os;
        // Makes each update worker (suspended, mode not yet set); the real one when empty.
        std::function<std::shared_ptr<update::TPobieranie>(update::WindowContract&, update::OsServices&)> makeWorker;
        // Shows the rights messages (owner, text, caption, flags); MessageBoxA when empty.
        std::function<int(HWND, const std::string&, const std::string&, UINT)> messageBox;
    };

    // Creates the window, runs the creation steps and shows it. Throws Win32Error when
    // the window itself cannot be made; an error of a creation step is shown in a
    // message box and leaves the window open (the remaining steps do not run).
    explicit TStarter(HINSTANCE instance, Hooks hooks = {});
    ~TStarter() override;
    TStarter(const TStarter&) = delete;
    TStarter& operator=(const TStarter&) = delete;

    HWND Handle() const { return window_.Handle(); }
    // What the update worker talks to.
    update::WindowContract& Contract();
    const std::shared_ptr<UiDispatcher>& Dispatcher() const { return dispatcher_; }
    // The update worker this window started last; empty before the first.
    const std::shared_ptr<update::TPobieranie>& Worker() const { return worker_; }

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
    // What a composition shows: the frame, the bar and the free-standing pictures.
    PaintScene Scene();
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
    void Image_TloMouseDown(shell::MouseButton button);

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

    // The game-server links and their timers; null until creation step 5 has run.
    GameServerLinks* Links() { return links_.get(); }

    double LastCompositionMilliseconds() const { return painter_.LastCompositionMilliseconds(); }
    std::uint64_t Compositions() const { return painter_.Compositions(); }

private:
    // shell::ElementTree
    shell::Bounds CurrentBounds(shell::Element element) const override;
    bool Visible(shell::Element element) const override;
    bool Enabled(shell::Element element) const override;
    // shell::PointerSink
    void MouseDown(shell::Element element, shell::MouseButton button) override;
    void MouseUp(shell::Element element, shell::MouseButton button) override;
    void MouseEnter(shell::Element element) override;
    void MouseLeave(shell::Element element) override;
    bool Click(shell::Element element) override;
    // MainWindowOwner
    void OnPaint() override;
    void OnCloseRequest() override;
    void OnDestroy() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    const Control& ControlOf(shell::Element element) const { return *controls_.at(static_cast<size_t>(element)); }
    void BuildElements();
    void WireHandlers();
    void FormCreate();
    void FormDestroy();
    void CreateSteps();
    void StartUpdateWorker(const std::string& mode);
    void ShowRightsMessage(std::string_view text);
    bool ApplicationActive() const;

    HINSTANCE instance_;
    Hooks hooks_;
    std::array<std::unique_ptr<Control>, 22> controls_{};
    std::unique_ptr<GaugeView> gaugeFile_;
    std::unique_ptr<GaugeView> gaugeTotal_;
    StarterPainter painter_;
    shell::EventManager events_{*this, *this};
    MainWindow window_;
    std::shared_ptr<UiDispatcher> dispatcher_;
    std::shared_ptr<StarterWindowContract> contract_;
    std::shared_ptr<update::TPobieranie> worker_;
    std::unique_ptr<GameServerLinks> links_;
    std::shared_ptr<update::OsServices> os_;
    bool paintRequested_ = false;
    bool composedSinceRequest_ = true;
};

}  // namespace vantora::win32
