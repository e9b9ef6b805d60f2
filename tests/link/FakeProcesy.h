// A process snapshot for link tests: fixed entries with fixed paths.
#pragma once

#include <map>
#include <stdexcept>

#include "SkanProcesow.h"

namespace vantora::link::test {

// Migawka reports only id and name. SciezkaProcesu returns the path of the first entry with that
// id, or an empty string for an unknown id.
class FakeProcesy : public ZrodloProcesow {
public:
    struct Wpis {
        std::uint32_t id;
        std::string nazwa;
        std::string sciezka;
    };
    explicit FakeProcesy(std::vector<Wpis> entries = {}, bool snapshotWorks = true)
        : entries_(std::move(entries)), snapshotWorks_(snapshotWorks) {}

    std::optional<std::vector<Proces>> Migawka() override {
        // Checked before snapshotWorks_, so after Zawodz every snapshot throws, even one set to
        // fail softly.
        if (fails_) throw std::runtime_error("snapshot failed");
        // An absent snapshot, as opposed to the empty list that no entries give.
        if (!snapshotWorks_) return std::nullopt;
        std::vector<Proces> processes;
        for (const auto& entry : entries_) processes.push_back({entry.id, entry.nazwa});
        return processes;
    }
    std::string SciezkaProcesu(std::uint32_t id) override {
        for (const auto& entry : entries_)
            if (entry.id == id) return entry.sciezka;
        return {};
    }
    void Zawodz() { fails_ = true; }

private:
    std::vector<Wpis> entries_;
    bool snapshotWorks_;
    bool fails_ = false;
};

}  // namespace vantora::link::test
