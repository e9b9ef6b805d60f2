// Pobierz through the real WinInet against loopback servers: nginx for whole files and
// missing ones, a fault server for bodies that end early or come without a length. Run
// through http_fixture.py, which starts both servers and names them in the environment.
#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <string>
#include <vector>

#include "Download.h"
#include "RecordingWindow.h"
#include "Win32OsServices.h"

namespace vantora::update {
namespace {

using test::RecordingWindow;
using win32::Win32OsServices;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Distinct bytes for every offset of a file, so a shifted or repeated chunk shows.
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = 2463534242u + seed;
    for (std::uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state);
    }
    return bytes;
}

class WinInetDownload : public ::testing::Test {
protected:
    void SetUp() override {
        nginxUrl_ = Environment("VANTORA_NGINX_URL");
        nginxRoot_ = Environment("VANTORA_NGINX_ROOT");
        faultUrl_ = Environment("VANTORA_FAULT_URL");
        ASSERT_FALSE(nginxUrl_.empty() || nginxRoot_.empty() || faultUrl_.empty())
            << "run this program through tests/win32/http_fixture.py";
    }

    // Puts `bytes` into nginx's folder as `name` and returns its URL.
    std::string Serve(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(nginxRoot_ + "\\" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        EXPECT_TRUE(out) << name;
        return nginxUrl_ + name;
    }

    bool Fetch(const std::string& url, MemoryStream& stream) {
        Downloader downloader(os_, window_, gaugeValue_);
        return downloader.Pobierz(url, stream);
    }

    std::string LastLabel() {
        const auto labels = window_.Of("speed ");
        return labels.empty() ? std::string() : labels.back();
    }

    std::string nginxUrl_;
    std::string nginxRoot_;
    std::string faultUrl_;
    Win32OsServices os_;
    RecordingWindow window_;
    std::int32_t gaugeValue_ = 0;
};

struct SizeCase {
    std::size_t size;
    const char* lastLabel;
};

class WinInetSizes : public WinInetDownload, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WinInetSizes, Status200ReadsTheWholeBody) {
    const SizeCase& c = GetParam();
    const std::vector<std::uint8_t> body = Pattern(c.size, static_cast<unsigned>(c.size));
    const std::string url = Serve("size-" + std::to_string(c.size), body);
    MemoryStream stream;
    ASSERT_TRUE(Fetch(url, stream));
    EXPECT_EQ(std::vector<std::uint8_t>(stream.bytes().begin(), stream.bytes().end()), body);
    EXPECT_EQ(LastLabel(), c.lastLabel);
    const auto maxima = window_.Of("file max ");
    ASSERT_EQ(maxima.size(), 1u);
    EXPECT_EQ(maxima.front(), std::to_string(KiB(c.size)));
    EXPECT_EQ(gaugeValue_, KiB(c.size));
}

INSTANTIATE_TEST_SUITE_P(Edges, WinInetSizes,
                         ::testing::Values(SizeCase{0, "0/0 Bytes"}, SizeCase{900, "900/900 Bytes"},
                                           SizeCase{1024, "1024/1024 Bytes"}, SizeCase{1025, "1.0/1.0 KB"},
                                           SizeCase{1048576, "1024.0/1024.0 KB"}, SizeCase{1048577, "1.0/1.0 MB"},
                                           SizeCase{3 * 1048576 + 5, "3.0/3.0 MB"}));

TEST_F(WinInetDownload, NotFoundIsFalseAndTouchesNothing) {
    MemoryStream stream;
    EXPECT_FALSE(Fetch(nginxUrl_ + "no-such-file", stream));
    EXPECT_EQ(stream.size(), 0);
    EXPECT_TRUE(window_.Calls().empty());
}

// WinInet follows the redirect; the status seen is the final response's.
TEST_F(WinInetDownload, RedirectIsFollowed) {
    const std::vector<std::uint8_t> body = Pattern(2000, 5);
    Serve("redirected", body);
    MemoryStream stream;
    ASSERT_TRUE(Fetch(nginxUrl_ + "moved/redirected", stream));
    EXPECT_EQ(std::vector<std::uint8_t>(stream.bytes().begin(), stream.bytes().end()), body);
    MemoryStream missing;
    EXPECT_FALSE(Fetch(nginxUrl_ + "moved/no-such-file", missing));
}

TEST_F(WinInetDownload, RefusedConnectionIsFalse) {
    MemoryStream stream;
    // Port 1 on loopback: nothing listens there.
    EXPECT_EQ(os_.OpenUrl("http://127.0.0.1:1/file"), nullptr);
    EXPECT_FALSE(Fetch("http://127.0.0.1:1/file", stream));
    EXPECT_TRUE(window_.Calls().empty());
}

// WinInet reports a connection that closes early as an ordinary end of the body: only
// the count against Content-Length tells the two apart.
TEST_F(WinInetDownload, ClosedEarlyReadsLikeTheEnd) {
    const std::unique_ptr<HttpRequest> request = os_.OpenUrl(faultUrl_ + "truncated");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->StatusText(), "200");
    EXPECT_EQ(request->ContentLengthText(), "51200");
    std::array<std::uint8_t, kReadSize> chunk{};
    std::size_t total = 0;
    std::optional<std::size_t> read;
    while ((read = request->Read(chunk)).value_or(0) > 0) total += *read;
    EXPECT_EQ(read, std::optional<std::size_t>(0));
    EXPECT_EQ(total, 2000u);
}

TEST_F(WinInetDownload, BodyShorterThanItsLengthIsFalse) {
    for (const char* path : {"truncated", "reset"}) {
        SCOPED_TRACE(path);
        MemoryStream stream;
        EXPECT_FALSE(Fetch(faultUrl_ + path, stream));
        EXPECT_LT(stream.size(), 51200);
    }
}

// The 32-bit program cannot hold the largest body it accepts: a length that large must
// still end as a failed download, not as an allocation failure.
TEST_F(WinInetDownload, LargestAcceptedLengthWithAShortBodyIsFalse) {
    MemoryStream stream;
    EXPECT_FALSE(Fetch(faultUrl_ + "huge", stream));
}

TEST_F(WinInetDownload, MissingLengthIsAConversionError) {
    MemoryStream stream;
    EXPECT_THROW(Fetch(faultUrl_ + "nolength", stream), EConvertError);
}

// The C and C++ locales and the thread's Windows locale all use a decimal comma; the
// label still shows points.
class CommaLocale {
public:
    CommaLocale() {
        struct Comma : std::numpunct<char> {
            char do_decimal_point() const override { return ','; }
        };
        previousGlobal_ = std::locale::global(std::locale(std::locale::classic(), new Comma));
        for (const char* name : {"Polish_Poland.1250", "pl-PL", "German_Germany.1252", "French_France.1252"})
            if (std::setlocale(LC_ALL, name) != nullptr) break;
        previousThread_ = GetThreadLocale();
        SetThreadLocale(MAKELCID(MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT), SORT_DEFAULT));
    }
    ~CommaLocale() {
        SetThreadLocale(previousThread_);
        std::setlocale(LC_ALL, "C");
        std::locale::global(previousGlobal_);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    std::locale previousGlobal_;
    LCID previousThread_ = 0;
};

TEST_F(WinInetDownload, LabelKeepsAPointUnderACommaLocale) {
    const std::string mbUrl = Serve("comma-mb", Pattern(1572864, 1));
    const std::string kbUrl = Serve("comma-kb", Pattern(5000, 2));
    const CommaLocale comma;
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "no C locale with a decimal comma";

    MemoryStream mb;
    ASSERT_TRUE(Fetch(mbUrl, mb));
    EXPECT_EQ(LastLabel(), "1.5/1.5 MB");
    MemoryStream kb;
    ASSERT_TRUE(Fetch(kbUrl, kb));
    EXPECT_EQ(LastLabel(), "4.9/4.9 KB");
    for (const std::string& label : window_.Of("speed ")) EXPECT_EQ(label.find(','), std::string::npos) << label;
}

// True when WinInet's cache holds an entry for `url`.
bool Cached(const std::string& url) {
    DWORD size = 0;
    if (GetUrlCacheEntryInfoA(url.c_str(), nullptr, &size)) return true;
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

TEST_F(WinInetDownload, PurgeRemovesTheCacheEntriesOfOneAddressOnly) {
    const std::string purged = Serve("purge-me", Pattern(3000, 3));
    const std::string kept = Serve("keep-me", Pattern(3000, 4));
    for (const std::string& url : {purged, kept}) {
        MemoryStream stream;
        ASSERT_TRUE(Fetch(url, stream));
        ASSERT_TRUE(Cached(url)) << "WinInet did not cache " << url;
    }
    os_.PurgeUrlCache(nginxUrl_ + "purge");
    EXPECT_FALSE(Cached(purged));
    EXPECT_TRUE(Cached(kept));
    // The address is a case-sensitive substring.
    os_.PurgeUrlCache(nginxUrl_ + "KEEP");
    EXPECT_TRUE(Cached(kept));
    os_.PurgeUrlCache(nginxUrl_);
    EXPECT_FALSE(Cached(kept));
}

}  // namespace
}  // namespace vantora::update
