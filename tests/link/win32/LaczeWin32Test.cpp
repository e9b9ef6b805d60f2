// The window's link end to end on loopback: the asynchronous socket in a message-only
// window, the portable link behind it, and a game server played by a Winsock listener
// thread of the test.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
// windows.h after winsock2.h, never the other way round.
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ByteReader.h"
#include "FakeProcesy.h"
#include "LaczeWin32.h"
#include "Szyfrowanie.h"
#include "TekstWin32.h"
#include "TestFolder.h"

namespace vantora::link::win32::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The link is given this message number, and Procedura matches it, so Winsock's notifications
// reach OnSocketMessage.
constexpr UINT kKomunikatGniazda = WM_APP + 7;
// Bounds on waiting, so a broken link fails the test instead of hanging it.
constexpr int kLimitMs = 20000;

// A message-only window that hands socket messages to the link under test.
class OknoTestowe {
public:
    // The result of RegisterClassW is not checked. A later fixture in the same process can
    // therefore reuse the class that is already registered.
    OknoTestowe() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &OknoTestowe::Procedura;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VantoraLinkTestWindow";
        RegisterClassW(&windowClass);
        // HWND_MESSAGE makes a message-only window, which is never shown and only receives
        // messages.
        hwnd_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
    }
    ~OknoTestowe() { DestroyWindow(hwnd_); }
    HWND get() const { return hwnd_; }
    // Stores the link pointer in the window's user data. Tests set it back to nullptr before
    // Zatrzymaj, so late socket messages are dropped instead of reaching a stopped link.
    void Podlacz(LaczeWin32* link) { SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(link)); }

    // Runs the message loop until `done` holds or the bound passes.
    static bool Pompuj(const std::function<bool()>& done) {
        // Counts 10 ms steps, not clock time, so the real wait can exceed kLimitMs. Each step
        // sleeps until input arrives or 10 ms pass, then drains every queued message.
        for (int waited = 0; !done() && waited < kLimitMs; waited += 10) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        // The condition is checked once more, so a condition met during the last step still counts
        // as success.
        return done();
    }

private:
    static LRESULT CALLBACK Procedura(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kKomunikatGniazda) {
            // Messages that arrive before Podlacz, or after it is reset, find nullptr and are
            // ignored.
            auto* link = reinterpret_cast<LaczeWin32*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (link != nullptr) link->OnSocketMessage(wParam, lParam);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    HWND hwnd_ = nullptr;
};

// A listening socket on 127.0.0.1 at a port the system picks.
class Nasluch {
public:
    Nasluch() {
        UruchomWinsock();
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays zero, so bind picks a free one and getsockname then reads it back.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(socket_, 4) != 0 ||
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen on loopback");
        port_ = ntohs(address.sin_port);
    }
    ~Nasluch() { Zamknij(); }
    // Safe to call twice, because the socket is marked INVALID_SOCKET after closing.
    void Zamknij() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    std::uint16_t Port() const { return port_; }
    // The next connection, or INVALID_SOCKET when none comes within the bound.
    SOCKET Przyjmij() const {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        timeval wait{kLimitMs / 1000, 0};
        // Waits up to kLimitMs / 1000 seconds for a pending connection. select returns 1 only when
        // this socket is readable.
        if (select(0, &readable, nullptr, nullptr, &wait) != 1) return INVALID_SOCKET;
        const SOCKET accepted = accept(socket_, nullptr, nullptr);
        const DWORD timeout = kLimitMs;
        // The receive timeout keeps recv on the server thread from blocking forever if the link
        // never sends.
        setsockopt(accepted, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        return accepted;
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
};

// recv may return fewer bytes than asked, so it loops. A return of 0 (peer closed) or a negative
// one (error or timeout) gives false.
bool CzytajDokladnie(SOCKET peer, std::uint8_t* into, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        const int got = recv(peer, reinterpret_cast<char*>(into + done), static_cast<int>(count - done), 0);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// One whole packet as it came off the wire; empty when none came.
Bytes CzytajPakiet(SOCKET peer) {
    Bytes packet(2);
    if (!CzytajDokladnie(peer, packet.data(), 2)) return {};
    // The first two bytes are the packet's total length, low byte first, header included. For
    // example, {0x03, 0x00, 0x05} has length 3, so one more byte is read. Lengths below 2 cannot
    // cover their own header and are rejected.
    const std::size_t length = packet[0] | (packet[1] << 8);
    if (length < 2) return {};
    packet.resize(length);
    if (!CzytajDokladnie(peer, packet.data() + 2, length - 2)) return {};
    return packet;
}

void Wyslij(SOCKET peer, const Bytes& packet) {
    // The result of send is not checked; test packets are a few bytes long.
    send(peer, reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()), 0);
}

std::string CzytajTekst(ByteReader& reader) {
    std::string text;
    // Reads 16-bit units up to a zero terminator and narrows each one to a char, which is enough
    // for the ASCII texts compared here.
    for (std::uint16_t unit = reader.u16(); unit != 0; unit = reader.u16()) text += static_cast<char>(unit);
    return text;
}

// What the server side of one session saw, checked on the test's thread.
struct Sesja {
    Bytes powitanie;
    Bytes status;  // body unscrambled
    Bytes historia;  // body unscrambled
    // Set last by the server thread. The byte vectors are read only after join.
    std::atomic<bool> koniec{false};
};

class LaczeWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        UstawKonwersjeWin32();
        std::filesystem::create_directories(folder_.path() / "system");
        // Two characters here make the history report "A;B;". The report is expected to delete
        // this file afterwards.
        std::ofstream(folder_.path() / "system" / "log.ini") << "[Characters]\r\nCount=2\r\n1=A\r\n2=B\r\n";
        sources_.dane = [this] {
            DaneRaportu data;
            data.installFolder = folder_.path().string() + "\\";
            data.IdentyfikatorMaszyny = "0123456789ABCDEF0123456789ABCDEF";
            data.AdresyMAC = "00:11:22:33:44:55";
            return data;
        };
        sources_.procesy = &processes_;
        sources_.wersja = "1.2.0.1";
        sources_.numerKlienta = 408327;
    }

    vantora::test::TestFolder folder_;
    // A fake TN.exe that sits outside the install folder and is not launched by the link, so the
    // scan counts it under Obce.
    link::test::FakeProcesy processes_{{{1234, "TN.exe", "C:\\Elsewhere\\TN.exe"}}};
    ZrodlaRaportow sources_;
    OknoTestowe window_;
    // Records each timer interval the link hands to its callback, in order.
    std::vector<int> intervals_;
};

TEST_F(LaczeWin32Test, GreetsThenAnswersAPlainAndAScrambledRequestThenSeesTheClose) {
    Nasluch listener;
    Sesja session;
    std::thread server([&] {
        const SOCKET peer = listener.Przyjmij();
        // Each direction has its own key, passed by reference and kept for the whole session.
        // Decrypt calls must therefore follow the order in which the link sent its packets.
        Klucz receiveKey{};
        Klucz sendKey{};
        session.powitanie = CzytajPakiet(peer);
        Wyslij(peer, {0x03, 0x00, 0x05});  // the first answer is plain and asks for a status report
        session.status = CzytajPakiet(peer);
        // Only the body after the 2-byte length is scrambled.
        if (session.status.size() > 2) Odszyfruj(std::span(session.status).subspan(2), receiveKey);
        Bytes request = {0x03, 0x00, 0x06};  // from now on scrambled: a history request
        Zaszyfruj(std::span(request).subspan(2), sendKey);
        Wyslij(peer, request);
        session.historia = CzytajPakiet(peer);
        if (session.historia.size() > 2) Odszyfruj(std::span(session.historia).subspan(2), receiveKey);
        closesocket(peer);
        session.koniec = true;
    });

    LaczeWin32 link(window_.get(), kKomunikatGniazda, "127.0.0.1", listener.Port(), sources_,
                    [this](int interval) { intervals_.push_back(interval); });
    window_.Podlacz(&link);
    // The socket is closed before Polacz and no longer closed right after it, while the connect is
    // still pending.
    EXPECT_TRUE(link.Gniazdo().Zamkniete());
    link.Polacz();
    EXPECT_FALSE(link.Gniazdo().Zamkniete());
    // The link's socket events arrive as window messages, so this thread must pump them or nothing
    // is sent. The thread is joined only after pumping ends.
    const bool ended = OknoTestowe::Pompuj([&] { return session.koniec.load(); });
    server.join();
    ASSERT_TRUE(ended);
    // The peer's close reaches the link only as a pumped FD_CLOSE message.
    EXPECT_TRUE(OknoTestowe::Pompuj([&] { return link.Gniazdo().Zamkniete(); }));
    window_.Podlacz(nullptr);
    link.Zatrzymaj();

    // The greeting is plain: length 4, the 0xAA marker, then 0.
    EXPECT_EQ(session.powitanie, (Bytes{0x04, 0x00, 0xAA, 0x00}));

    ASSERT_GE(session.status.size(), 4u);
    ByteReader status(session.status.data(), session.status.size());
    // The length field counts the whole packet, header included.
    EXPECT_EQ(status.u16(), session.status.size());
    EXPECT_EQ(status.u8(), 0xAA);
    EXPECT_EQ(status.u8(), 0x0B);
    EXPECT_EQ(CzytajTekst(status), "1.2.0.1");
    EXPECT_EQ(status.i32(), 408327);
    EXPECT_EQ(CzytajTekst(status), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(CzytajTekst(status), "00:11:22:33:44:55");
    EXPECT_EQ(status.i32(), 0);
    EXPECT_EQ(CzytajTekst(status), "NONE");
    EXPECT_EQ(status.i32(), 0);  // Nasze
    EXPECT_EQ(status.i32(), 1);  // Obce: a game client this launcher did not start
    EXPECT_EQ(CzytajTekst(status), "C:\\Elsewhere\\TN.exe;");
    // Every field has been consumed, so the report carries nothing extra.
    EXPECT_EQ(status.remaining(), 0u);

    ASSERT_GE(session.historia.size(), 4u);
    ByteReader history(session.historia.data(), session.historia.size());
    EXPECT_EQ(history.u16(), session.historia.size());
    EXPECT_EQ(history.u8(), 0xAA);
    EXPECT_EQ(history.u8(), 0x0C);
    EXPECT_EQ(CzytajTekst(history), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(CzytajTekst(history), "A;B;");
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "system" / "log.ini"));

    // Connected, then closed by the peer: the timer interval follows.
    EXPECT_EQ(intervals_, (std::vector<int>{kInterwalPoPolaczeniu, kInterwalBezPolaczenia}));
}

// Reads packets off the server's side until one with the wanted code (the byte after
// the marker) arrives; each body is unscrambled with the server's receive key in turn.
Bytes CzytajAz(SOCKET peer, Klucz& receiveKey, std::uint8_t code) {
    for (int packets = 0; packets < 8; ++packets) {
        Bytes packet = CzytajPakiet(peer);
        // A missing or truncated packet ends the search and gives an empty result. Packets with
        // another code are dropped after being unscrambled.
        if (packet.size() < 4) return {};
        Odszyfruj(std::span(packet).subspan(2), receiveKey);
        if (packet[3] == code) return packet;
    }
    return {};
}

TEST_F(LaczeWin32Test, AReconnectGreetsPlainAgainAndTwoRequestsInOneReadBothGetAnswers) {
    Nasluch listener;
    Bytes secondGreeting;
    Bytes status;
    Bytes history;
    std::atomic<bool> firstClosed{false};
    std::atomic<bool> done{false};
    std::thread server([&] {
        {
            // First session: activate the link with a status request, then hang up.
            const SOCKET peer = listener.Przyjmij();
            Klucz receiveKey{};
            // The first session's greeting is read and discarded.
            CzytajPakiet(peer);
            Wyslij(peer, {0x03, 0x00, 0x05});
            CzytajAz(peer, receiveKey, 0x0B);
            closesocket(peer);
            firstClosed = true;
        }
        const SOCKET peer = listener.Przyjmij();
        Klucz receiveKey{};
        Klucz sendKey{};
        secondGreeting = CzytajPakiet(peer);
        // A plain first packet and a scrambled second one, written at once.
        Bytes both = {0x03, 0x00, 0x05, 0x03, 0x00, 0x06};
        // Only the second packet's one-byte body, at offset 5, is scrambled. The first stays
        // plain, since the first answer after a greeting is plain.
        Zaszyfruj(std::span(both).subspan(5, 1), sendKey);
        Wyslij(peer, both);
        for (int reports = 0; reports < 2; ++reports) {
            Bytes packet = CzytajPakiet(peer);
            if (packet.size() < 4) break;
            Odszyfruj(std::span(packet).subspan(2), receiveKey);
            (packet[3] == 0x0B ? status : history) = packet;
        }
        closesocket(peer);
        done = true;
    });

    LaczeWin32 link(window_.get(), kKomunikatGniazda, "127.0.0.1", listener.Port(), sources_,
                    [this](int interval) { intervals_.push_back(interval); });
    window_.Podlacz(&link);
    link.Polacz();
    // Waits until the server has hung up and the link has also seen the close.
    const bool firstEnded = OknoTestowe::Pompuj([&] { return firstClosed && link.Gniazdo().Zamkniete(); });
    // What a timer tick does with a closed link.
    if (firstEnded) link.Obsluga().PolaczJesliZamkniete();
    const bool ended = OknoTestowe::Pompuj([&] { return done.load(); });
    server.join();
    window_.Podlacz(nullptr);
    link.Zatrzymaj();
    // The asserts come after join and cleanup. An early return from a failed assert would
    // otherwise destroy a joinable std::thread, which calls std::terminate.
    ASSERT_TRUE(firstEnded);
    ASSERT_TRUE(ended);

    EXPECT_EQ(secondGreeting, (Bytes{0x04, 0x00, 0xAA, 0x00}));
    ASSERT_GE(status.size(), 4u);
    EXPECT_EQ(status[2], 0xAA);
    ASSERT_GE(history.size(), 4u);
    ByteReader reader(history.data(), history.size());
    reader.u16();
    EXPECT_EQ(reader.u8(), 0xAA);
    EXPECT_EQ(reader.u8(), 0x0C);
    EXPECT_EQ(CzytajTekst(reader), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(CzytajTekst(reader), "A;B;");
}

TEST_F(LaczeWin32Test, ARefusedConnectionLeavesTheSocketClosedForTheNextTick) {
    std::uint16_t port = 0;
    {
        // The listener closes at the end of this scope, so the port it had is expected to refuse
        // the connect.
        const Nasluch gone;
        port = gone.Port();
    }
    LaczeWin32 link(window_.get(), kKomunikatGniazda, "127.0.0.1", port, sources_,
                    [this](int interval) { intervals_.push_back(interval); });
    window_.Podlacz(&link);
    link.Polacz();
    EXPECT_TRUE(OknoTestowe::Pompuj([&] { return link.Gniazdo().Zamkniete(); }));
    window_.Podlacz(nullptr);
    EXPECT_FALSE(link.Gniazdo().Polaczone());
    // A connect that never succeeded reports no interval and runs no status report.
    EXPECT_TRUE(intervals_.empty());
    EXPECT_EQ(link.Raporty().Uruchomione(RodzajRaportu::Status), 0u);
}

TEST_F(LaczeWin32Test, MessagesOfAnotherSocketAreNotThisLinks) {
    // Port 1 and a null interval callback are enough, because no connection is made.
    LaczeWin32 link(window_.get(), kKomunikatGniazda, "127.0.0.1", 1, sources_, nullptr);
    // 12345 is not this link's socket, so both events are refused and the socket stays closed.
    EXPECT_FALSE(link.OnSocketMessage(static_cast<WPARAM>(12345), WSAMAKESELECTREPLY(FD_READ, 0)));
    EXPECT_FALSE(link.OnSocketMessage(static_cast<WPARAM>(12345), WSAMAKESELECTREPLY(FD_CLOSE, 0)));
    EXPECT_TRUE(link.Gniazdo().Zamkniete());
}

TEST(ZrodlaRaportowWin32, CopiesTheProcessWideValuesAndScansThisMachine) {
    ProcessState state;
    {
        // The fields are written under the state's own lock.
        std::lock_guard<std::mutex> hold(state.lock);
        state.installFolder = "C:\\Game\\";
        state.launchedClients.push_back({42, "C:\\Game\\system\\tn.exe"});
        state.IdentyfikatorMaszyny = "ID";
        state.AdresyMAC = "MAC";
    }
    const ZrodlaRaportow sources = ZrodlaRaportowWin32(
        state,
        [] {
            // Stands in for the client-file listing with one entry whose Suma is 7.
            return std::vector<PlikKlienta>{{"system\\tn.exe", 7, true}};
        },
        "1.2.0.1", 408327);
    const DaneRaportu data = sources.dane();
    EXPECT_EQ(data.installFolder, "C:\\Game\\");
    ASSERT_EQ(data.launchedClients.size(), 1u);
    EXPECT_EQ(data.launchedClients[0].pid, 42);
    ASSERT_EQ(data.entries.size(), 1u);
    EXPECT_EQ(data.entries[0].Suma, 7);
    EXPECT_EQ(data.IdentyfikatorMaszyny, "ID");
    EXPECT_EQ(data.AdresyMAC, "MAC");
    ASSERT_NE(sources.procesy, nullptr);
    // The process source is a real one, and a snapshot of this machine is expected to succeed.
    EXPECT_TRUE(sources.procesy->Migawka().has_value());
    EXPECT_EQ(sources.wersja, "1.2.0.1");
    EXPECT_EQ(sources.numerKlienta, 408327);
}

}  // namespace
}  // namespace vantora::link::win32::test
