/*
 * Turns the update worker's calls into changes run against TStarter on the UI thread. Plain
 * updates go through the sequencer's ordinary Post, high-rate ones through a per-channel Latest
 * slot, and both reach UiDispatcher::Post. Calls that need an answer or must finish first go
 * through UiDispatcher::Invoke and wait. Every change checks, when it runs, that the window
 * pointer is still set and still has a handle, so Detach on the UI thread also drops changes
 * already queued.
 */
#include "StarterWindowContract.h"

#include <utility>

#include "Starter.h"

namespace vantora::win32 {

using shell::Element;

namespace {
// One coalescing slot per high-rate value; kProgressChannels is the count handed to the sequencer,
// so a new channel belongs before it.
enum ProgressChannel : std::size_t { kFileValue, kTransferLabel, kStepCounter, kProgressChannels };
}

StarterWindowContract::StarterWindowContract(std::shared_ptr<UiDispatcher> dispatcher, TStarter* window)
    : dispatcher_(std::move(dispatcher)),
      sequencer_(
          [dispatcher = dispatcher_.get()](shell::UpdateSequencer::Task task) { dispatcher->Post(std::move(task)); },
          kProgressChannels),
      window_(window),
      owner_(nullptr) {}

void StarterWindowContract::Detach() {
    window_ = nullptr;
    owner_ = nullptr;
}

template <typename Change>
void StarterWindowContract::Post(Change change) {
    // The window check runs when the task runs, not when it is posted.
    sequencer_.Post([this, change = std::move(change)] {
        if (window_ != nullptr && window_->Handle() != nullptr) change(*window_);
    });
}

template <typename Change>
void StarterWindowContract::PostLatest(std::size_t channel, Change change) {
    sequencer_.Latest(channel, [this, change = std::move(change)] {
        if (window_ != nullptr && window_->Handle() != nullptr) change(*window_);
    });
}

template <typename Change>
bool StarterWindowContract::Invoke(Change change) {
    bool done = false;
    // The task captures change and done by reference, which holds because Invoke returns only
    // after the task has run or been refused; done stays false when the dispatcher is closed or
    // the window is gone.
    dispatcher_->Invoke([&] {
        if (window_ != nullptr && window_->Handle() != nullptr) {
            change(*window_);
            done = true;
        }
    });
    return done;
}

void StarterWindowContract::UstawStatus(const std::string& text) {
    Post([text](TStarter& window) { window.UstawStatus(text); });
}

void StarterWindowContract::UstawKroki(std::int32_t done, std::int32_t total, const std::string& label) {
    auto change = [done, total, label](TStarter& window) { window.UstawKroki(done, total, label); };
    // A step that keeps the maximum only moves the value, and the gauge clamps a value by its
    // maximum alone, so the latest of such steps shows exactly what all of them would. A step
    // that changes the maximum keeps its place: the value before it is clamped by the old one.
    std::lock_guard lock(stepsMutex_);
    if (total == stepsTotal_) {
        PostLatest(kStepCounter, std::move(change));
    } else {
        stepsTotal_ = total;
        Post(std::move(change));
    }
}

update::Kroki StarterWindowContract::StanKrokow() {
    update::Kroki state;
    // When the window is gone, nothing is read and state is returned as default-constructed.
    Invoke([&state](TStarter& window) {
        const shell::Gauge& gauge = window.GaugeOf(Element::Image_Wszystko).Gauge();
        state.value = gauge.Value();
        state.maxValue = gauge.MaxValue();
    });
    return state;
}

void StarterWindowContract::UstawPlikMaxValue(std::int32_t maxValue) {
    // Posted in order, not coalesced, so values queued before it apply under the old maximum.
    Post([maxValue](TStarter& window) { window.GaugeOf(Element::Image_Plik).Gauge().SetMaxValue(maxValue); });
}

void StarterWindowContract::UstawPlikValue(std::int32_t value) {
    PostLatest(kFileValue, [value](TStarter& window) { window.GaugeOf(Element::Image_Plik).Gauge().SetValue(value); });
}

void StarterWindowContract::UstawPredkosc(const std::string& text) {
    PostLatest(kTransferLabel, [text](TStarter& window) { window.UstawPredkosc(text); });
}

void StarterWindowContract::UstawStanInstalacji() {
    Post([](TStarter& window) { window.SetInstallState(); });
}

void StarterWindowContract::UstawStanStartu() {
    Post([](TStarter& window) { window.SetStartState(); });
}

void StarterWindowContract::ZamknijOkno() {
    // SendMessageA from the UI thread runs the close handling directly, so it has finished when
    // Invoke returns.
    Invoke([](TStarter& window) { SendMessageA(window.Handle(), WM_CLOSE, 0, 0); });
}

void StarterWindowContract::UtworzSkrot(const std::string& target, int kind) {
    // Capturing target by reference holds because Invoke waits for the task.
    Invoke([&target, kind](TStarter& window) { window.UtworzSkrot(target, kind); });
}

int StarterWindowContract::Komunikat(const std::string& text, const std::string& caption, std::uint32_t flags) {
    // Runs on the worker thread itself, not through the dispatcher; owner_ is atomic for that, and
    // after Detach it is null.
    return MessageBoxA(owner_.load(), text.c_str(), caption.c_str(), flags);
}

void StarterWindowContract::RenderujKomunikacje() {
    Post([](TStarter& window) { window.RenderujKomunikacje(); });
}

void StarterWindowContract::RenderujHistorie() {
    Post([](TStarter& window) { window.RenderujHistorie(); });
}

}  // namespace vantora::win32
