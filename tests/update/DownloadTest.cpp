/*
 * Checks TransferLabel and Downloader::Pobierz in three ways: a table of label examples at each
 * unit boundary, Pobierz over a ScriptedRequest that returns a scripted status, length and body,
 * and Pobierz over libcurl against a FaultHttpServer that misbehaves on purpose. PobierzFixture
 * installs the scripted transport through FakeOsServices::http. It shares one gauge value and one
 * RecordingWindow across a fetch, so a test can check what the window recorded and where the gauge
 * stopped. Failures are expected as false, except a missing or non-numeric Content-Length, which
 * is expected to throw EConvertError.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "CurlHttp.h"
#include "Download.h"
#include "FakeOsServices.h"
#include "FaultHttpServer.h"
#include "Limits.h"
#include "RecordingWindow.h"

namespace vantora::update {
namespace {

using test::FakeOsServices;
using test::FaultHttpServer;
using test::FaultReply;
using test::RecordingWindow;

// ---- The label rules

struct LabelCase {
    // Bytes received so far and the declared total, the first two arguments TransferLabel gets.
    std::uint64_t done;
    std::uint64_t total;
    // The progress gauge's value and maximum, in units of 1024 bytes; the MB rows print these
    // divided by 1024, e.g. 512 gives 0.5 and 2048 gives 2.0.
    std::int32_t gaugeValue;
    std::int32_t gaugeMax;
    const char* text;
};

class Label : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Label, FollowsTheFirstRuleThatApplies) {
    const LabelCase& c = GetParam();
    EXPECT_EQ(TransferLabel(c.done, c.total, c.gaugeValue, c.gaugeMax), c.text);
}

// The rows sit on both sides of each switch: a total of 1024 still shows bytes and 1025 shows KB,
// while 1048576 still shows KB (1048576/1024 = 1024.0) and 1048577 shows MB. KB rows divide the
// byte counts, e.g. 717107/1024 = 700.29 prints as 700.3. The row with done 3 still shows 1.5 MB
// because 1536/1024 comes from the gauge.
INSTANTIATE_TEST_SUITE_P(
    Examples, Label,
    ::testing::Values(LabelCase{0, 2097152, 512, 2048, "0.5/2.0 MB"},  // MB: the gauge, not the bytes
                      LabelCase{12288, 717107, 12, 701, "12.0/700.3 KB"}, LabelCase{512, 900, 1, 1, "512/900 Bytes"},
                      LabelCase{0, 0, 0, 0, "0/0 Bytes"}, LabelCase{1024, 1024, 0, 1, "1024/1024 Bytes"},
                      LabelCase{1024, 1025, 0, 2, "1.0/1.0 KB"}, LabelCase{1025, 1025, 1, 2, "1.0/1.0 KB"},
                      LabelCase{1048576, 1048576, 1023, 1024, "1024.0/1024.0 KB"},
                      LabelCase{1048577, 1048577, 1024, 1025, "1.0/1.0 MB"},
                      LabelCase{3, 3145728, 1536, 3072, "1.5/3.0 MB"},
                      // "%.1f" rounds the binary value: 0.05 KB is 51.2 bytes.
                      LabelCase{51, 2000, 0, 2, "0.0/2.0 KB"}, LabelCase{52, 2000, 0, 2, "0.1/2.0 KB"}));

// A user locale with a decimal comma changes nothing.
TEST(LabelLocale, ShowsAPointUnderACommaLocale) {
    // A numpunct facet whose decimal point is a comma; the locale built from it below owns the
    // facet allocated with new.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // Changes the C++ global locale and then, through the loop, the C locale to the first comma
    // locale the machine has; if none is installed, only the C++ facet is in play.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    for (const char* name : {"de_DE.UTF-8", "pl_PL.UTF-8", "fr_FR.UTF-8", "C.UTF-8"})
        if (std::setlocale(LC_ALL, name) != nullptr) break;
    const std::string mb = TransferLabel(3, 3145728, 1536, 3072);
    const std::string kb = TransferLabel(12288, 717107, 12, 701);
    // Both locales are put back before any check, so later tests run under the classic settings
    // whatever the results.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(mb, "1.5/3.0 MB");
    EXPECT_EQ(kb, "12.0/700.3 KB");
}

// ---- Pobierz over a scripted transport

struct Script {
    std::string status = "200";
    std::optional<std::string> contentLength;  // nothing: the body's size
    // Makes ContentLengthText report no header at all, which contentLength alone cannot express
    // because an empty optional there means the body's size.
    bool noContentLength = false;
    std::string body;
    std::string extra;  // bytes past the body that the transport still hands out
    bool failAtEnd = false;  // the read after the body fails instead of reporting the end
    // When set, every Read call is counted here, including the final one that finds nothing left.
    int* reads = nullptr;
};

// Serves body followed by extra from memory, reporting the end with a 0-byte read, or with nullopt
// when failAtEnd is set.
class ScriptedRequest : public HttpRequest {
public:
    // The bytes handed out are body plus extra, while the default Content-Length counts the body
    // alone, so extra models a server sending more than it declared.
    explicit ScriptedRequest(Script script) : script_(std::move(script)) { data_ = script_.body + script_.extra; }
    std::optional<std::string> StatusText() override { return script_.status; }
    std::optional<std::string> ContentLengthText() override {
        if (script_.noContentLength) return std::nullopt;
        return script_.contentLength.value_or(std::to_string(script_.body.size()));
    }
    std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) override {
        if (script_.reads) ++*script_.reads;
        // Never more than the caller's buffer; once position_ reaches the end, count is 0 on every
        // later call.
        const std::size_t count = std::min(buffer.size(), data_.size() - position_);
        // Only a read that finds nothing left fails; earlier reads deliver their data normally.
        if (count == 0 && script_.failAtEnd) return std::nullopt;
        std::copy_n(data_.data() + position_, count, buffer.data());
        position_ += count;
        return count;
    }

private:
    Script script_;
    std::string data_;
    std::size_t position_ = 0;
};

// Byte i is the low byte of i*31+7, so neighbouring bytes differ and a dropped or misplaced chunk
// changes the comparison.
std::string Pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 31 + 7);
    return text;
}

class PobierzFixture : public ::testing::Test {
protected:
    // Each fetch builds a fresh Downloader over the shared os, window and gauge. The lambda holds
    // its own copy of script, so every URL opened gets a new ScriptedRequest starting at byte 0.
    bool Fetch(Script script, MemoryStream& stream) {
        os.http = [script](const std::string&) { return std::make_unique<ScriptedRequest>(script); };
        Downloader downloader(os, window, gaugeValue);
        return downloader.Pobierz("http://host.invalid/file", stream);
    }

    FakeOsServices os;
    RecordingWindow window;
    // Passed by reference into the Downloader, so after a fetch it holds where Pobierz left the
    // gauge, and a test can preset it to mimic a previous file.
    std::int32_t gaugeValue = 0;
};

struct SizeCase {
    std::size_t size;
    std::int32_t gaugeMax;
    const char* finalLabel;
};

class PobierzSizes : public PobierzFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PobierzSizes, ReadsTheWholeBodyAndLeavesTheGaugeAndLabelAtTheEnd) {
    const SizeCase& c = GetParam();
    Script script;
    script.body = Pattern(c.size);
    int reads = 0;
    script.reads = &reads;
    MemoryStream stream;
    ASSERT_TRUE(Fetch(script, stream));
    EXPECT_EQ(stream.str(), script.body);
    EXPECT_EQ(reads, static_cast<int>((c.size + 1023) / 1024) + 1);  // 1,024-byte reads, then the end
    // The maximum is set once per download, to the number of 1024-byte reads: 1025 bytes give 2
    // and 1048577 give 1025.
    EXPECT_EQ(window.Of("file max "), std::vector<std::string>{std::to_string(c.gaugeMax)});
    ASSERT_FALSE(window.Of("speed ").empty());
    EXPECT_EQ(window.Of("speed ").back(), c.finalLabel);
    // The gauge ends at its maximum, which is 0 for an empty body.
    EXPECT_EQ(gaugeValue, c.gaugeMax);
}

INSTANTIATE_TEST_SUITE_P(Edges, PobierzSizes,
                         ::testing::Values(SizeCase{0, 0, "0/0 Bytes"}, SizeCase{1024, 1, "1024/1024 Bytes"},
                                           SizeCase{1025, 2, "1.0/1.0 KB"}, SizeCase{1048576, 1024, "1024.0/1024.0 KB"},
                                           SizeCase{1048577, 1025, "1.0/1.0 MB"}));

TEST_F(PobierzFixture, KbLabelAfterTheFirstReadOf1025Bytes) {
    Script script;
    script.body = Pattern(1025);
    MemoryStream stream;
    ASSERT_TRUE(Fetch(script, stream));
    // The first label follows the first 1024-byte read; with a total of 1025 it is already in KB
    // form, 1024/1024 rounding to 1.0.
    EXPECT_EQ(window.Of("speed ").front(), "1.0/1.0 KB");
    // The value rises once per read that carries data: 1 after 1024 bytes, 2 after the last byte,
    // and the final 0-byte read adds nothing.
    EXPECT_EQ(window.Of("file value "), (std::vector<std::string>{"1", "2"}));
}

// The MB form shows the gauge as the previous read left it: the first label of a download
// starts from the previous file's value, lowered to the new maximum.
TEST_F(PobierzFixture, MbLabelStartsFromThePreviousGaugeValue) {
    gaugeValue = 5000;
    Script script;
    script.body = Pattern(2 * 1048576);
    MemoryStream stream;
    ASSERT_TRUE(Fetch(script, stream));
    const auto labels = window.Of("speed ");
    EXPECT_EQ(labels.front(), "2.0/2.0 MB");  // 5000 KiB lowered to 2048
    EXPECT_EQ(labels.back(), "2.0/2.0 MB");
    // The first value written still counts from 1 for this download.
    EXPECT_EQ(window.Of("file value ").front(), "1");
}

TEST_F(PobierzFixture, AppendsAtTheStreamsPosition) {
    MemoryStream stream;
    // The stream is neither cleared nor rewound, so the body lands after these 4 bytes.
    stream.write("head", 4);
    Script script;
    script.body = "body";
    ASSERT_TRUE(Fetch(script, stream));
    EXPECT_EQ(stream.str(), "headbody");
}

struct FailureCase {
    const char* name;
    Script script;
    // streamUntouched also requires that no Read happened, i.e. the reply was refused on its
    // status or declared length alone.
    bool streamUntouched;
    bool windowUntouched;
};

class PobierzFailures : public PobierzFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PobierzFailures, ReturnFalse) {
    const FailureCase& c = GetParam();
    int reads = 0;
    Script script = c.script;
    script.reads = &reads;
    MemoryStream stream;
    EXPECT_FALSE(Fetch(script, stream)) << c.name;
    if (c.streamUntouched) {
        EXPECT_EQ(stream.size(), 0) << c.name;
        EXPECT_EQ(reads, 0) << c.name;
    }
    if (c.windowUntouched) {
        EXPECT_TRUE(window.Calls().empty()) << c.name;
    }
}

// An empty length declares the body's own size; extra and failAtEnd set the Script fields of the
// same names.
Script Make(std::string status, std::string body, std::optional<std::string> length = {}, std::string extra = "",
            bool failAtEnd = false) {
    Script script;
    script.status = std::move(status);
    script.body = std::move(body);
    script.contentLength = std::move(length);
    script.extra = std::move(extra);
    script.failAtEnd = failAtEnd;
    return script;
}

// The first three are refused before any read, including "200 ", which is not trimmed. The next
// four read data and then meet a body that disagrees with its length: 3000 bytes against 5000 end
// early, 3000 against 2000 run past it, 4 extra bytes follow an exact length, or the read after an
// exact length fails. The last four declare a length that is too large, beyond 64 bits or
// negative, and are refused before any read.
INSTANTIATE_TEST_SUITE_P(
    Cases, PobierzFailures,
    ::testing::Values(FailureCase{"404", Make("404", "missing"), true, true},
                      FailureCase{"500", Make("500", "error"), true, true},
                      FailureCase{"status with a blank", Make("200 ", "x"), true, true},
                      FailureCase{"short body", Make("200", Pattern(3000), "5000"), false, false},
                      FailureCase{"longer body", Make("200", Pattern(3000), "2000"), false, false},
                      FailureCase{"bytes past the length", Make("200", Pattern(3000), std::nullopt, "more"), false,
                                  false},
                      FailureCase{"read fails", Make("200", Pattern(3000), std::nullopt, "", true), false, false},
                      FailureCase{"3 GB", Make("200", "tiny", "3221225472"), true, true},
                      FailureCase{"just above the bound",
                                  Make("200", "tiny", std::to_string(limits::kMaxDownloadBytes + 1)), true, true},
                      FailureCase{"beyond 64 bits", Make("200", "tiny", "99999999999999999999999"), true, true},
                      FailureCase{"negative", Make("200", "tiny", "-1"), true, true}));

// Unlike an out-of-range length, a length that is absent, empty or not all digits is expected to
// escape Pobierz as EConvertError rather than give false.
TEST_F(PobierzFixture, MissingOrNonNumericLengthIsAConversionError) {
    for (const std::optional<std::string>& length :
         {std::optional<std::string>{}, std::optional<std::string>{"abc"}, std::optional<std::string>{"12x"},
          std::optional<std::string>{""}}) {
        Script script;
        script.body = "body";
        // The empty optional case turns into no header at all, not the body's size.
        script.noContentLength = !length.has_value();
        script.contentLength = length;
        MemoryStream stream;
        EXPECT_THROW(Fetch(script, stream), EConvertError) << length.value_or("(none)");
    }
}

TEST_F(PobierzFixture, UnopenableUrlIsFalse) {
    // A transport that opens nothing stands for an unreachable host.
    os.http = [](const std::string&) { return std::unique_ptr<HttpRequest>(); };
    Downloader downloader(os, window, gaugeValue);
    MemoryStream stream;
    EXPECT_FALSE(downloader.Pobierz("http://host.invalid/x", stream));
    EXPECT_TRUE(window.Calls().empty());
}

// ---- Pobierz over a real socket (libcurl) against a server that misbehaves

struct WireCase {
    const char* name;
    FaultReply reply;
    bool result;
    std::size_t bytes;  // stream size afterwards (when result is true)
};

class PobierzWire : public ::testing::TestWithParam<WireCase> {};

// Each case gets its own server on a fresh port, and the request goes through OpenWithCurl because
// FakeOsServices::http is left empty.
TEST_P(PobierzWire, Result) {
    const WireCase& c = GetParam();
    FaultHttpServer server;
    server.Route("/file", c.reply);
    server.Route("/target", FaultReply::Ok(Pattern(5000)));
    FakeOsServices os;
    RecordingWindow window;
    std::int32_t gauge = 0;
    Downloader downloader(os, window, gauge);
    MemoryStream stream;
    EXPECT_EQ(downloader.Pobierz(server.url() + "file", stream), c.result) << c.name;
    if (c.result) {
        EXPECT_EQ(static_cast<std::size_t>(stream.size()), c.bytes) << c.name;
    }
}

FaultReply Reply(int status, std::string body) {
    FaultReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Declares 200000 bytes but sends only sent of them, then closes or resets the connection.
FaultReply Cut(std::size_t sent, bool reset) {
    FaultReply reply = Reply(200, Pattern(200000));
    reply.sendBytes = sent;
    reply.reset = reset;
    return reply;
}

// An empty 302 pointing at /target; libcurl follows it, so the status and length checked are those
// of the 5000-byte /target reply.
FaultReply Redirect() {
    FaultReply reply = Reply(302, "");
    reply.location = "/target";
    return reply;
}

FaultReply Longer() {
    FaultReply reply = Reply(200, Pattern(3000));
    reply.contentLength = "2000";
    return reply;
}

FaultReply Huge() {
    FaultReply reply = Reply(200, Pattern(4096));
    reply.contentLength = "3221225472";
    return reply;
}

// 3000 bytes in ten pieces of 300 with 20 ms after each, about 200 ms in all, so the body arrives
// over many separate waits.
FaultReply Drip() {
    FaultReply reply = Reply(200, Pattern(3000));
    reply.dripBytes = 300;
    reply.dripPause = std::chrono::milliseconds(20);
    return reply;
}

// The cut bodies are expected to fail even though CurlHttp reports an early close as the end of
// the body, since 100000 of 200000 declared bytes fall short.
INSTANTIATE_TEST_SUITE_P(Faults, PobierzWire,
                         ::testing::Values(WireCase{"ok", Reply(200, Pattern(70000)), true, 70000},
                                           WireCase{"404", Reply(404, "no"), false, 0},
                                           WireCase{"500", Reply(500, "no"), false, 0},
                                           WireCase{"redirect followed", Redirect(), true, 5000},
                                           WireCase{"closed early", Cut(100000, false), false, 0},
                                           WireCase{"reset halfway", Cut(100000, true), false, 0},
                                           // HTTP framing stops at the declared length; what follows is not body.
                                           WireCase{"more bytes than declared", Longer(), true, 2000},
                                           WireCase{"3 GB declared", Huge(), false, 0},
                                           WireCase{"slow drip", Drip(), true, 3000}));

TEST(PobierzWireLength, MissingContentLengthIsAConversionError) {
    FaultHttpServer server;
    FaultReply reply = Reply(200, "no length");
    // The empty text makes the server leave the header out.
    reply.contentLength = "";
    server.Route("/file", reply);
    FakeOsServices os;
    RecordingWindow window;
    std::int32_t gauge = 0;
    Downloader downloader(os, window, gauge);
    MemoryStream stream;
    EXPECT_THROW(downloader.Pobierz(server.url() + "file", stream), EConvertError);
}

TEST(PobierzWireLength, RefusedConnectionIsFalse) {
    // The server is destroyed when the block ends, so nothing listens on its port and OpenWithCurl
    // gets a refused connection.
    std::string url;
    {
        FaultHttpServer server;
        url = server.url();
    }  // nothing listens there any more
    FakeOsServices os;
    RecordingWindow window;
    std::int32_t gauge = 0;
    Downloader downloader(os, window, gauge);
    MemoryStream stream;
    EXPECT_FALSE(downloader.Pobierz(url + "file", stream));
}

}  // namespace
}  // namespace vantora::update
