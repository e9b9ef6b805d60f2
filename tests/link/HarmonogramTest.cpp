// Report workers per link: one run per kind at a time with one remembered request,
// and the socket events of one link driving them. The last test runs receiving and
// both report workers on one link at once; test.sh runs it under ThreadSanitizer too
// (preset native-tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>

#include "FakeGniazdo.h"
#include "FakeProcesy.h"
#include "ObslugaLacza.h"
#include "TestFolder.h"

namespace vantora::link::test {
namespace {

// Runs that stay inside `run` until the test opens the gate, counting as they go.
class Bramka {
public:
    // Counts one entry of the run and records the most runs of that kind inside at once. It then
    // wakes CzekajNa waiters and holds the run until Otworz. open_ is never reset, so after that
    // every later run passes straight through.
    void Wejdz(RodzajRaportu kind) {
        std::unique_lock<std::mutex> hold(lock_);
        // Each per-kind array has two slots, so every kind must convert to index 0 or 1.
        const auto k = static_cast<std::size_t>(kind);
        ++inside_[k];
        ++runs_[k];
        maxInside_[k] = std::max(maxInside_[k], inside_[k]);
        changed_.notify_all();
        changed_.wait(hold, [this] { return open_; });
        --inside_[k];
        changed_.notify_all();
    }
    void Otworz() {
        std::lock_guard<std::mutex> hold(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits with no timeout, so a run that never starts hangs the test rather than failing it.
    void CzekajNa(RodzajRaportu kind, int runs) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return runs_[static_cast<std::size_t>(kind)] >= runs; });
    }
    int Przebiegi(RodzajRaportu kind) {
        std::lock_guard<std::mutex> hold(lock_);
        return runs_[static_cast<std::size_t>(kind)];
    }
    // A result of 1 shows that runs of that kind never overlapped.
    int NajwiecejNaraz(RodzajRaportu kind) {
        std::lock_guard<std::mutex> hold(lock_);
        return maxInside_[static_cast<std::size_t>(kind)];
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
    int inside_[2] = {0, 0};
    int runs_[2] = {0, 0};
    int maxInside_[2] = {0, 0};
};

// The Status run and then the Historia run are both held in the gate at once, so the 2000 requests
// made meanwhile all find their kind busy.
TEST(HarmonogramRaportow, AFloodOfRequestsRunsEachKindAtMostTwice) {
    Bramka gate;
    HarmonogramRaportow reports([&](RodzajRaportu kind) { gate.Wejdz(kind); });
    reports.Zlec(RodzajRaportu::Status);
    gate.CzekajNa(RodzajRaportu::Status, 1);
    reports.Zlec(RodzajRaportu::Historia);
    gate.CzekajNa(RodzajRaportu::Historia, 1);  // both kinds run side by side
    for (int i = 0; i < 1000; ++i) {
        reports.Zlec(RodzajRaportu::Status);
        reports.Zlec(RodzajRaportu::Historia);
    }
    gate.Otworz();
    // Waits for each second run before stopping, because a stop drops a remembered request that
    // has not started yet.
    gate.CzekajNa(RodzajRaportu::Status, 2);
    gate.CzekajNa(RodzajRaportu::Historia, 2);
    reports.Zatrzymaj();
    EXPECT_EQ(gate.Przebiegi(RodzajRaportu::Status), 2) << "the flood is remembered once";
    EXPECT_EQ(gate.Przebiegi(RodzajRaportu::Historia), 2);
    // Expected 1: the remembered run starts only after the held one has left.
    EXPECT_EQ(gate.NajwiecejNaraz(RodzajRaportu::Status), 1);
    EXPECT_EQ(gate.NajwiecejNaraz(RodzajRaportu::Historia), 1);
    // The scheduler's own count agrees with the gate's.
    EXPECT_EQ(reports.Uruchomione(RodzajRaportu::Status), 2u);
}

TEST(HarmonogramRaportow, StopWaitsForTheRunningReportAndRefusesNewOnes) {
    Bramka gate;
    HarmonogramRaportow reports([&](RodzajRaportu kind) { gate.Wejdz(kind); });
    reports.Zlec(RodzajRaportu::Status);
    gate.CzekajNa(RodzajRaportu::Status, 1);
    // Zatrzymany is polled below, so the stop is known to have begun before the gate opens.
    reports.Zlec(RodzajRaportu::Status);  // remembered, then forgotten by the stop
    std::atomic<bool> stopped{false};
    auto stopping = std::async(std::launch::async, [&] {
        reports.Zatrzymaj();
        stopped = true;
    });
    while (!reports.Zatrzymany()) std::this_thread::yield();
    // Zatrzymany is already true here, while Zatrzymaj still blocks on the run held in the gate.
    EXPECT_FALSE(stopped) << "the stop waits for the running report";
    gate.Otworz();
    // Returns once the opened run ends.
    stopping.get();
    EXPECT_TRUE(stopped);
    // Requests made after the stop start nothing, so Status stays at its single run and Historia
    // never runs.
    reports.Zlec(RodzajRaportu::Status);
    reports.Zlec(RodzajRaportu::Historia);
    EXPECT_EQ(gate.Przebiegi(RodzajRaportu::Status), 1);
    EXPECT_EQ(gate.Przebiegi(RodzajRaportu::Historia), 0);
}

TEST(HarmonogramRaportow, AFailingReportDoesNotStopTheNextOne) {
    std::atomic<int> runs{0};
    std::promise<void> second;
    HarmonogramRaportow reports([&](RodzajRaportu) {
        if (++runs == 1) throw std::runtime_error("report failed");
        second.set_value();
    });
    // The first run throws; the scheduler must survive it and still serve the next request.
    reports.Zlec(RodzajRaportu::Historia);
    while (reports.Uruchomione(RodzajRaportu::Historia) < 1) std::this_thread::yield();
    // Whether the first run still runs or has ended, this request leads to a second run.
    reports.Zlec(RodzajRaportu::Historia);
    // Set only by the second run, so this wait proves that a run followed the failed one.
    second.get_future().wait();
    reports.Zatrzymaj();
    EXPECT_EQ(runs, 2);
}

// ---- socket events of one link

class ObslugaLaczaTest : public ::testing::Test {
protected:
    // Members are built in declaration order: socket and link come before the handler that takes
    // them, and reports comes before it too. The gate is declared first, so it is destroyed last,
    // after the workers that call it.
    Bramka gate;
    FakeGniazdo socket;
    TKomunikacja link{socket};
    std::vector<int> intervals;
    HarmonogramRaportow reports{[this](RodzajRaportu kind) { gate.Wejdz(kind); }};
    // Records each interval the handler asks for, in call order.
    TObslugaLacza handler{link, socket, reports, [this](int ms) { intervals.push_back(ms); }};

    // Opens the gate so held runs can finish, then stops the workers before the members they use
    // are destroyed.
    void TearDown() override {
        gate.Otworz();
        reports.Zatrzymaj();
    }
};

// A connect with a nonzero code sets no interval, and a zero-code connect sets 120000. Each
// disconnect sets 5000 whatever its code. The successful connect also starts a Status run.
TEST_F(ObslugaLaczaTest, ConnectEventsSetTheIntervalAndGreet) {
    handler.PoPolaczeniu(10061);
    EXPECT_TRUE(intervals.empty());
    handler.PoPolaczeniu(0);
    handler.PoRozlaczeniu(0);
    handler.PoRozlaczeniu(10054);
    EXPECT_EQ(intervals, (std::vector<int>{120000, 5000, 5000}));
    gate.CzekajNa(RodzajRaportu::Status, 1);
}

TEST_F(ObslugaLaczaTest, EveryRequestOfOneReadIsHandled) {
    // A plain first packet (6), an unknown request (9) and the first two bytes of a third.
    // One-byte bodies scramble to themselves: only key byte 0 touches them, and it stays 0.
    socket.Przygotuj({0x03, 0x00, 0x06, 0x03, 0x00, 0x09, 0x03, 0x00});
    // Both whole packets of the read are handled and the trailing two bytes are kept. The plain 6
    // activates the link and starts Historia; the unknown 9 starts nothing.
    handler.PoDanych(0);
    EXPECT_TRUE(link.Aktywne());
    gate.CzekajNa(RodzajRaportu::Historia, 1);
    // The one byte completes the held 03 00 prefix into packet 5, which starts Status.
    socket.Przygotuj({0x05});
    handler.PoDanych(0);
    gate.CzekajNa(RodzajRaportu::Status, 1);
    // Still 1, so neither the 9 nor the 5 started another Historia run.
    EXPECT_EQ(gate.Przebiegi(RodzajRaportu::Historia), 1);
    // The key is read under the link's lock. After three packets, the first of them plain, its
    // counter stands at 2.
    auto hold = link.Zablokuj();
    EXPECT_EQ(LicznikKlucza(link.KluczOdbioru()), 2u);
}

TEST_F(ObslugaLaczaTest, ConnectingResetsTheLink) {
    // A plain first packet, sent only to make the link active.
    socket.Przygotuj({0x03, 0x00, 0x07});
    handler.PoDanych(0);
    ASSERT_TRUE(link.Aktywne());
    socket.UstawZamkniete(false);
    // With the socket open nothing happens. Once it reports closed, one connection is started and
    // the link becomes inactive again.
    handler.PolaczJesliZamkniete();
    EXPECT_EQ(socket.Polaczenia(), 0);
    socket.UstawZamkniete(true);
    handler.PolaczJesliZamkniete();
    EXPECT_EQ(socket.Polaczenia(), 1);
    EXPECT_FALSE(link.Aktywne());
}

TEST(RenderujHistorie, DoesNothingWithoutACharacterRecord) {
    vantora::test::TestFolder folder;
    FakeGniazdo socket;
    socket.UstawZamkniete(true);
    TKomunikacja link(socket);
    std::atomic<int> runs{0};
    HarmonogramRaportow reports([&](RodzajRaportu) { ++runs; });
    TObslugaLacza handler(link, socket, reports, nullptr);
    RenderujHistorie(handler, handler, "");
    RenderujHistorie(handler, handler, folder.path().string() + "/");
    EXPECT_EQ(socket.Polaczenia(), 0);
    std::filesystem::create_directories(folder / "system");
    std::ofstream(folder / "system" / "log.ini") << "[Characters]\n";
    RenderujHistorie(handler, handler, folder.path().string() + "/");
    EXPECT_EQ(socket.Polaczenia(), 2) << "both links are connected again";
    reports.Zatrzymaj();
    EXPECT_EQ(runs, 0) << "a closed socket gets no report";
}

// Requests arrive on the test thread while the report workers build and send on theirs:
// every packet must leave whole and in key order, so the server decodes each one.
TEST(LaczeWspolbiezne, ReceivingAndReportsShareOneLinkSafely) {
    vantora::test::TestFolder folder;
    std::filesystem::create_directories(folder / "system");
    const std::string install = folder.path().string() + "/";
    FakeGniazdo socket;
    TKomunikacja link(socket);
    FakeProcesy processes({{5, "tn.exe", "C:\\x\\tn.exe"}});
    ZrodlaRaportow sources;
    sources.dane = [&] {
        DaneRaportu data;
        data.installFolder = install;
        data.IdentyfikatorMaszyny = "ID";
        return data;
    };
    sources.procesy = &processes;
    sources.wersja = "1.2.0.1";
    sources.numerKlienta = 408327;
    HarmonogramRaportow reports([&](RodzajRaportu kind) { WykonajRaport(kind, link, sources); });
    TObslugaLacza handler(link, socket, reports, nullptr);

    Klucz serverSend{};
    // Activates the link and, being a 5, starts a Status run.
    socket.Przygotuj({0x03, 0x00, 0x05});  // plain first packet
    handler.PoDanych(0);
    for (int i = 0; i < 300; ++i) {
        // Every tenth round rewrites log.ini with a different character name, so reports built
        // meanwhile read a changing file.
        if (i % 10 == 0) std::ofstream(folder / "system" / "log.ini") << "[Characters]\nCount=1\n1=N" << i << "\n";
        // Alternates request 6 and 5: i = 0 gives 6 and i = 1 gives 5, so both report kinds keep
        // being requested.
        Bytes body = {static_cast<std::uint8_t>(i % 2 == 0 ? 6 : 5)};
        // Scrambling advances serverSend, so packets are scrambled in the order they are fed,
        // which is the order the link's receive key expects.
        Zaszyfruj(body, serverSend);
        socket.Przygotuj({0x03, 0x00, body[0]});
        handler.PoDanych(0);
    }
    while (reports.Uruchomione(RodzajRaportu::Status) == 0) std::this_thread::yield();
    // Stops only after a Status run has begun, so at least one status packet exists to check.
    reports.Zatrzymaj();

    // Starts from the initial key state; decoding each sent packet in order advances it as the
    // link's sending did.
    Klucz serverReceive{};
    int statusReports = 0;
    for (Bytes packet : socket.Wyslane()) {
        // The length prefix must equal the whole packet size, so no packet was cut short or merged
        // with another.
        ASSERT_EQ(packet[0] | (packet[1] << 8), static_cast<int>(packet.size()));
        // Descrambles in place past the two-byte prefix; a packet sent out of key order would fail
        // the checks below.
        Odszyfruj(std::span<std::uint8_t>(packet).subspan(2), serverReceive);
        ASSERT_EQ(packet[2], 0xAA);
        ASSERT_TRUE(packet[3] == 0x0B || packet[3] == 0x0C) << int(packet[3]);
        // Counts packets of type 0x0B.
        statusReports += packet[3] == 0x0B;
    }
    EXPECT_GE(statusReports, 1);
}

}  // namespace
}  // namespace vantora::link::test
