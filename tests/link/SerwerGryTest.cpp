// starter-gameserver: its protocol side on fixed bytes, and the program end to end on
// loopback against the launcher's own link code (TKomunikacja and the report workers
// over a POSIX socket).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "FakeGniazdo.h"
#include "FakeProcesy.h"
#include "GniazdoPosix.h"
#include "ObslugaLacza.h"
#include "PolaczenieSerwera.h"
#include "TestFolder.h"

namespace vantora::link::test {
namespace {

using gameserver::PolaczenieSerwera;

// ---- the protocol side on fixed bytes

TEST(PolaczenieSerwera, AnswersTheFirstGreetingPlainThenScrambles) {
    // The link number and the peer name appear in every event. The third argument is the request
    // code sent in answer to the first greeting.
    PolaczenieSerwera server(1, "peer", 5);
    std::vector<std::string> events;
    Bytes out;
    server.Przyjmij(Bytes{0x04, 0x00, 0xAA, 0x00}, events, out);
    // The answer is a plain packet holding length 3 and request code 5.
    EXPECT_EQ(out, (Bytes{0x03, 0x00, 0x05}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], R"({"link":1,"peer":"peer","type":"greeting","greeting":"data"})");
    EXPECT_EQ(events[1], R"({"link":1,"peer":"peer","type":"request","code":5,"plain":true})");

    // A greeting already in flight is plain and must not move the receive key; the
    // scrambled history report after it decodes with a zero-counter key.
    events.clear();
    out.clear();
    // The body is the marker, code 0x0C, then the id "I" and the list "A;", each text written as
    // 16-bit units with a 16-bit zero end.
    Bytes report = {0xAA, 0x0C, 'I', 0, 0, 0, 'A', 0, ';', 0, 0, 0};
    Klucz launcherKey{};
    Zaszyfruj(report, launcherKey);
    // A second plain greeting and the scrambled report arrive in one stream. If the greeting moved
    // the receive key, the report would not decode.
    Bytes stream = {0x04, 0x00, 0xAA, 0x01, static_cast<std::uint8_t>(report.size() + 2), 0x00};
    stream.insert(stream.end(), report.begin(), report.end());
    server.Przyjmij(stream, events, out);
    EXPECT_TRUE(out.empty()) << "only the first greeting is answered";
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], R"({"link":1,"peer":"peer","type":"history","id":"I","characters":["A"]})");

    // Zadanie sends a request scrambled with the server's send key, which nothing has advanced
    // yet, so a fresh zero-counter key on the launcher side recovers the code.
    server.Zadanie(6, events, out);
    Klucz launcherReceive{};
    Bytes body(out.begin() + 2, out.end());
    Odszyfruj(body, launcherReceive);
    EXPECT_EQ(body, Bytes{0x06});
}

struct ZlyPakiet {
    const char* name;
    Bytes stream;  // after the link is active
    const char* reason;
};

class ZlePakietyTest : public ::testing::TestWithParam<ZlyPakiet> {};

TEST_P(ZlePakietyTest, AreLoggedAndTheLinkGoesOn) {
    // Here the answer code is 0, and the answer itself is not checked.
    PolaczenieSerwera server(3, "p", 0);
    std::vector<std::string> events;
    Bytes out;
    // The first greeting activates the link, so each stream below is read as following it.
    server.Przyjmij(Bytes{0x04, 0x00, 0xAA, 0x00}, events, out);
    events.clear();
    server.Przyjmij(GetParam().stream, events, out);
    ASSERT_EQ(events.size(), 1u) << GetParam().name;
    // Only the start of each reason is matched, so the server's text may continue after it.
    EXPECT_NE(events[0].find(R"("type":"malformed","reason":")" + std::string(GetParam().reason)), std::string::npos)
        << events[0];
    // A well-formed plain greeting is still understood afterwards.
    events.clear();
    // A bad packet must leave no bytes behind that would swallow this greeting.
    server.Przyjmij(Bytes{0x04, 0x00, 0xAA, 0x01}, events, out);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find(R"("greeting":"history")"), std::string::npos);
}

// Each stream holds one packet, and its reason names the check that packet fails.
INSTANTIATE_TEST_SUITE_P(Bodies, ZlePakietyTest,
                         ::testing::Values(ZlyPakiet{"length below 3", {0x02, 0x00, 0xAA}, "length field below 3"},
                                           ZlyPakiet{"one body byte", {0x03, 0x00, 0xAA}, "body shorter"},
                                           ZlyPakiet{"no marker", {0x04, 0x00, 0x55, 0x55}, "no 0xAA marker"},
                                           ZlyPakiet{
                                               "unknown code", {0x04, 0x00, 0xAA, 0xAA ^ 0x07}, "unknown message code"},
                                           ZlyPakiet{"text without end",
                                                     {0x06, 0x00, 0xAA, 0xAA ^ 0x0C, 0x0C ^ 'x', 0x0C ^ 'x'},
                                                     "text without its end"}));

// ---- the program end to end

// starter-gameserver as a child process: command lines in, JSON lines out.
class ProcesSerwera {
public:
    explicit ProcesSerwera(std::vector<std::string> args) {
        // Two pipes are used: in feeds the child's stdin, and out carries the child's stdout back.
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        // In the child, stdin and stdout become the pipe ends. Exit code 127 signals that execv
        // failed.
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            // argv starts with the program path, then the arguments, and ends with nullptr as
            // execv requires. The strings stay alive until execv replaces the process.
            std::vector<char*> argv;
            std::string path = STARTER_GAMESERVER_PATH;
            argv.push_back(path.data());
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // Each side keeps only its own ends of the pipes, so a read on stdout sees end of file
        // once the child exits.
        stdin_ = in[1];
        stdout_ = out[0];
    }
    // SIGTERM followed by a wait reaps the child. After Czekaj has run, pid_ is -1 and no signal
    // is sent.
    ~ProcesSerwera() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            Czekaj();
        }
        ::close(stdin_);
        ::close(stdout_);
    }
    void Polecenie(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // The next output line, or "" when the program ended or stayed silent too long.
    std::string Linia() {
        // Buffered lines are returned first, and more is read only when no newline is buffered, so
        // output arriving in any chunks is split at newlines.
        for (;;) {
            const std::size_t end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            pollfd ready{stdout_, POLLIN, 0};
            // This waits at most 30 seconds for output. A timeout or an error gives "".
            if (::poll(&ready, 1, 30000) != 1) return {};
            char chunk[4096];
            const ssize_t got = ::read(stdout_, chunk, sizeof chunk);
            // End of file or a read error also gives "".
            if (got <= 0) return {};
            buffered_.append(chunk, static_cast<std::size_t>(got));
        }
    }
    // The next line of the given type, skipping others.
    std::string LiniaTypu(const std::string& type) {
        // Lines are matched on their "type" key. An empty line from Linia ends the search.
        for (std::string line = Linia(); !line.empty(); line = Linia())
            if (line.find("\"type\":\"" + type + "\"") != std::string::npos) return line;
        return {};
    }
    int Czekaj() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // The result is the exit code when the program exited normally, and -1 when a signal ended
        // it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string buffered_;
};

std::uint16_t Port(const std::string& listening) {
    const std::size_t at = listening.find("\"port\":");
    // stoi stops at the first non-digit, such as a following comma or brace. A line without the
    // key gives 0.
    return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(listening.substr(at + 7)));
}

TEST(StarterGameserver, TalksToTheLaunchersLinkEndToEnd) {
    vantora::test::TestFolder folder;
    std::filesystem::create_directories(folder / "system");
    const std::string install = folder.path().string() + "/";
    // Port 0 lets the system pick a free port, which the listening event then reports.
    ProcesSerwera server({"--address", "127.0.0.1", "--port", "0"});
    const std::uint16_t port = Port(server.LiniaTypu("listening"));
    ASSERT_NE(port, 0);

    GniazdoPosix socket("127.0.0.1", port);
    TKomunikacja link(socket);
    FakeProcesy processes({{8, "svchost.exe", "C:\\Windows\\svchost.exe"}, {42, "TN.exe", install + "system\\tn.exe"}});
    ZrodlaRaportow sources;
    sources.dane = [&] {
        DaneRaportu data;
        data.installFolder = install;
        data.launchedClients = {{42, install + "system\\tn.exe"}};
        data.entries = {{"system\\tn.exe", 0, true}};
        data.IdentyfikatorMaszyny = "9E107D9D372BB6826BD81D3542A419D6";
        data.AdresyMAC = "00:11:22:33:44:55|66:77:88:99:AA:BB";
        return data;
    };
    sources.procesy = &processes;
    sources.wersja = "1.2.0.1";
    sources.numerKlienta = 408327;
    // The scheduler runs each report kind through WykonajRaport on this link with these sources.
    HarmonogramRaportow reports([&](RodzajRaportu kind) { WykonajRaport(kind, link, sources); });
    TObslugaLacza handler(link, socket, reports, nullptr);
    // This blocks until the socket has data, then lets the handler process it as one incoming
    // read.
    const auto serve = [&] {
        ASSERT_TRUE(socket.CzekajNaDane());
        handler.PoDanych(0);
    };

    // The test waits until the server has seen the connection before the handler greets.
    ASSERT_NE(server.LiniaTypu("connected"), "");
    handler.PoPolaczeniu(0);  // the data greeting, plain
    EXPECT_NE(server.LiniaTypu("greeting").find(R"("greeting":"data")"), std::string::npos);
    serve();  // the plain first packet, request 5: a status report follows
    const std::string status = server.LiniaTypu("status");
    // tn.exe is in the table but never written to the folder, hence one missing-file problem. Pid
    // 42 was launched from the install folder, so it counts as ours.
    EXPECT_NE(status.find(R"("version":"1.2.0.1","client":408327,"id":"9E107D9D372BB6826BD81D3542A419D6",)"
                          R"("macs":["00:11:22:33:44:55","66:77:88:99:AA:BB"],"problem_count":1,)"
                          R"("problems":"system\\tn.exe is missing","nasze":1,"obce":0,)"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find(R"("processes":["C:\\Windows\\svchost.exe",")"), std::string::npos) << status;

    // The record is written before the request so the history worker finds it.
    std::ofstream(folder / "system" / "log.ini") << "[Characters]\r\nCount=2\r\n1=Anna\r\n2=Bor\r\n";
    server.Polecenie("6");
    serve();
    EXPECT_NE(
        server.LiniaTypu("history").find(R"("id":"9E107D9D372BB6826BD81D3542A419D6","characters":["Anna","Bor"])"),
        std::string::npos);

    // Bytes that are no packet are logged; the link and the server carry on.
    ASSERT_TRUE(socket.WyslijBajty(Bytes{0x02, 0x00, 0x01}));
    // A length field of 2 is logged as malformed.
    EXPECT_NE(server.LiniaTypu("malformed").find("length field below 3"), std::string::npos);
    // A new request after the bad bytes must still reach the launcher and be answered.
    server.Polecenie("5");
    serve();
    EXPECT_NE(server.LiniaTypu("status").find(R"("nasze":1)"), std::string::npos);

    // Reports stop before the socket closes.
    reports.Zatrzymaj();
    socket.Zamknij();
    EXPECT_NE(server.LiniaTypu("closed"), "");
    server.Polecenie("quit");
    // quit ends the server normally with exit code 0.
    EXPECT_EQ(server.Czekaj(), 0);
}

}  // namespace
}  // namespace vantora::link::test
