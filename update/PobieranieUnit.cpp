#include "PobieranieUnit.h"

#include <utility>

#include "WorkerThreads.h"

namespace vantora::update {

std::string OpisKrokow(std::int32_t done, std::int32_t total) {
    // Exact integer arithmetic: a float quotient such as 29/100*100 would floor to 28.
    std::int64_t percent = 100;
    if (total != 0) {
        const std::int64_t scaled = std::int64_t{done} * 100;
        percent = scaled / total;
        if ((scaled % total != 0) && ((scaled < 0) != (total < 0))) --percent;  // floor
    }
    return std::to_string(done) + " of " + std::to_string(total) + " steps (" + std::to_string(percent) + "%)";
}

std::future<void> TPobieranie::Wznow(std::shared_ptr<TPobieranie> worker, std::shared_ptr<void> keepAlive) {
    // Shared because the thread's job is a copyable function.
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> result = finished->get_future();
    WorkerThreads::Shared().Start([self = std::move(worker), keep = std::move(keepAlive), finished]() mutable {
        self->Execute();
        // The worker goes before what it talks to.
        self.reset();
        keep.reset();
        finished->set_value();
    });
    return result;
}

void TPobieranie::Execute() {
    try {
        if (tryb == kTrybSerwer) {
            SprawdzSerwer();
        } else if (tryb == kTrybInstaluj) {
            RozpocznijInstalacje();
        } else if (tryb == kTrybNapraw) {
            NaprawPliki();
        }
    } catch (...) {
        // A failure that escapes a phase ends the worker; the window keeps what it shows.
    }
}

Kroki& TPobieranie::Lustro() {
    if (!lustro_) lustro_ = okno_.StanKrokow();
    return *lustro_;
}

void TPobieranie::UstawKroki(std::int32_t done, std::int32_t total) {
    Kroki& gauge = Lustro();
    if (total < 0) total = gauge.maxValue;
    okno_.UstawKroki(done, total, OpisKrokow(done, total));
    // The same clamping the gauge applies: Value first, then MaxValue (min is always 0).
    const std::int32_t clamped = done < 0 ? 0 : (done > gauge.maxValue ? gauge.maxValue : done);
    gauge.value = clamped;
    if (total != gauge.maxValue && total >= 0) {
        gauge.maxValue = total;
        if (gauge.value > total) gauge.value = total;
    }
}

void TPobieranie::NastepnyKrok() { UstawKroki(Lustro().value + 1, -1); }

}  // namespace vantora::update
