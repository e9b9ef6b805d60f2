// A window fake for the update worker: records every call in order, applies nothing (as a
// hand-off that has not run yet), and answers message boxes with `answer`.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "WindowContract.h"

namespace vantora::update::test {

// Every override records one line, a fixed word followed by its arguments, so tests compare calls
// as plain strings. The mutex lets the worker thread record while the test thread reads.
class RecordingWindow : public WindowContract {
public:
    void UstawStatus(const std::string& text) override { Record("status " + text); }
    void UstawKroki(std::int32_t done, std::int32_t total, const std::string& label) override {
        Record("steps " + std::to_string(done) + "/" + std::to_string(total) + " " + label);
    }
    // Returns the test-set gauge unchanged and records the read, so tests can count how often the
    // worker asks for it.
    Kroki StanKrokow() override {
        Record("read steps");
        return gauge;
    }
    void UstawPlikMaxValue(std::int32_t v) override { Record("file max " + std::to_string(v)); }
    void UstawPlikValue(std::int32_t v) override { Record("file value " + std::to_string(v)); }
    void UstawPredkosc(const std::string& text) override { Record("speed " + text); }
    void UstawStanInstalacji() override { Record("install state"); }
    void UstawStanStartu() override { Record("start state"); }
    void ZamknijOkno() override { Record("close"); }
    void UtworzSkrot(const std::string& target, int kind) override {
        Record("shortcut " + target + " " + std::to_string(kind));
    }
    // Returns answer without asking anyone, so every question gets the same reply.
    int Komunikat(const std::string& text, const std::string& caption, std::uint32_t flags) override {
        Record("message " + caption + " " + std::to_string(flags) + " " + text);
        return answer;
    }
    void RenderujKomunikacje() override { Record("link report"); }
    void RenderujHistorie() override { Record("history report"); }

    // Returns a copy taken under the lock, so callers can iterate over it while the worker keeps
    // recording.
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The calls that start with `prefix`, with the prefix removed.
    std::vector<std::string> Of(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& call : Calls())
            if (call.rfind(prefix, 0) == 0) found.push_back(call.substr(prefix.size()));
        return found;
    }
    std::vector<std::string> Statuses() { return Of("status "); }
    std::string LastStatus() {
        const auto all = Statuses();
        return all.empty() ? std::string() : all.back();
    }
    // A step call reads "steps done/total label"; cutting up to the first blank after the prefix
    // leaves only the label text.
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (const std::string& call : Of("steps ")) labels.push_back(call.substr(call.find(' ') + 1));
        return labels;
    }
    // Lets a test drop the calls of a setup run before checking its own.
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    // gauge and answer are read without the lock, so tests set them before the worker starts.
    Kroki gauge;
    int answer = kIdYes;

private:
    void Record(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace vantora::update::test
