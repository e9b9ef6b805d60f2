// The update engine's own cost around its floors, natively:
// - an update search over a 10,000-entry list, all current (fetch from memory, unpack,
//   match, write, reload), against one pack plus one unpack of that list;
// - one flush of the installed flags (ZapiszZainstalowane) on that list, against the same;
// - a repair check of 2,000 files / 200 MB, page-cached, against checksumming the same
//   files one after another as `starter-host sum` does;
// - the share of the installed-flag flushes in a whole installation of 10,000 small files.
// Prints each figure and its ratio to the reference after the table.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "CRCUnit.h"
#include "IniFile.h"
#include "PackedText.h"
#include "ProcessState.h"
#include "UpdateWorker.h"

namespace fs = std::filesystem;
using namespace vantora;
using namespace vantora::update;

namespace {

// Ignores every window call. Komunikat answers kIdYes, so any question the worker asks is
// accepted.
class NullWindow : public WindowContract {
public:
    void UstawStatus(const std::string&) override {}
    void UstawKroki(std::int32_t, std::int32_t, const std::string&) override {}
    Kroki StanKrokow() override { return {}; }
    void UstawPlikMaxValue(std::int32_t) override {}
    void UstawPlikValue(std::int32_t) override {}
    void UstawPredkosc(const std::string&) override {}
    void UstawStanInstalacji() override {}
    void UstawStanStartu() override {}
    void ZamknijOkno() override {}
    void UtworzSkrot(const std::string&, int) override {}
    int Komunikat(const std::string&, const std::string&, std::uint32_t) override { return kIdYes; }
    void RenderujKomunikacje() override {}
    void RenderujHistorie() override {}
};

// Holds a pointer into BenchOs::served, not a copy. The map entry must outlive the request, which
// it does because served is never erased from.
class MemoryRequest : public HttpRequest {
public:
    explicit MemoryRequest(const std::string* body) : body_(body) {}
    std::optional<std::string> StatusText() override { return "200"; }
    std::optional<std::string> ContentLengthText() override { return std::to_string(body_->size()); }
    // Copies at most what remains. Once the body is exhausted it returns 0, which ends the
    // reader's loop.
    std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) override {
        const std::size_t count = std::min(buffer.size(), body_->size() - position_);
        std::copy_n(body_->data() + position_, count, buffer.data());
        position_ += count;
        return count;
    }

private:
    const std::string* body_;
    std::size_t position_ = 0;
};

// Real files, URLs served from memory, every right granted.
class BenchOs : public OsServices {
public:
    // Maps a full URL to the archive or list bytes returned for it.
    std::map<std::string, std::string> served;

    std::unique_ptr<HttpRequest> OpenUrl(const std::string& url) override {
        const auto found = served.find(url);
        // An unknown URL yields no request at all.
        if (found == served.end()) return nullptr;
        return std::make_unique<MemoryRequest>(&found->second);
    }
    void PurgeUrlCache(const std::string&) override {}
    bool RegistryKeyExists() override { return false; }
    std::optional<std::string> ReadRegistryString(std::string_view) override { return std::nullopt; }
    std::optional<std::uint32_t> ReadRegistryDword(std::string_view) override { return std::nullopt; }
    bool WriteRegistryString(std::string_view, const std::string&) override { return true; }
    bool WriteRegistryDword(std::string_view, std::uint32_t) override { return true; }
    bool IsAdmin() override { return true; }
    // Grants exactly the rights asked for, whatever the path.
    std::uint32_t AccessGranted(const std::string&, std::uint32_t desired) override { return desired; }
    // Only backslashes are changed to slashes. The rest of the path is used on disk as given.
    fs::path DiskPath(const std::string& path) override {
        std::string native = path;
        std::replace(native.begin(), native.end(), '\\', '/');
        return native;
    }
    bool FileExists(const std::string& path) override {
        std::error_code error;
        return fs::is_regular_file(DiskPath(path), error);
    }
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string&) override { return std::nullopt; }
    bool DeleteFileClearingAttributes(const std::string&) override { return false; }
    bool RemoveFolder(const std::string&) override { return false; }
    bool CopyFileReplacing(const std::string&, const std::string&) override { return false; }
    // Writes a ".~tmp" file beside the target, flushes it to disk and renames it over the target.
    // ok accumulates, so close runs even after a failed write, and the rename happens only if
    // every step succeeded. The fsync makes every call pay a real disk flush.
    bool ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) override {
        const fs::path target = DiskPath(path);
        const fs::path temporary = target.string() + ".~tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        return ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    }
    bool RunScript(const std::string&) override { return false; }
    void NotifyShellAssociationsChanged() override {}
    bool SelectFolder(const std::string&, std::string&) override { return false; }
    std::string WindowsDirectory() override { return "C:\\Windows"; }
    std::string ExecutablePath() override { return "C:\\x.exe"; }
};

// Makes the protected NaprawPliki and ZapiszZainstalowane callable from the benchmarks and
// inherits the constructors.
class Worker : public UpdateWorker {
public:
    using UpdateWorker::NaprawPliki;
    using UpdateWorker::UpdateWorker;
    using UpdateWorker::ZapiszZainstalowane;
};

// The .invalid domain never resolves, so every URL must be found in served.
const std::string kHost = "http://updates.invalid/client/";

// One CRLF section per entry k. For example, k = 3 gives Nazwa=data_sub_file3.bin.17.zip and
// Sciezka=data\sub\file3.bin. Without sums, Suma is −123456789−k, distinct per entry. Otherwise
// sums must have at least entries elements.
std::string ListText(int entries, bool installed, const std::vector<std::int32_t>& sums = {}) {
    std::string text;
    for (int k = 0; k < entries; ++k) {
        const std::string n = std::to_string(k);
        text += "[" + n + "]\r\nNazwa=data_sub_file" + n + ".bin.17.zip\r\nSciezka=data\\sub\\file" + n +
                ".bin\r\nLokalizacja=" + kHost + "\r\nKonstrukcja=17\r\nSuma=" +
                std::to_string(sums.empty() ? -123456789 - k : sums[static_cast<std::size_t>(k)]) +
                "\r\nWymagany=0\r\nChroniony=1\r\n";
        if (installed) text += "Zainstalowany=1\r\n";
        text += "\r\n";
    }
    return text;
}

std::string AsString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Members initialise in declaration order, so listText exists before publishedList packs it.
struct Setup {
    fs::path folder = fs::temp_directory_path() / ("vantora-update-bench-" + std::to_string(getpid()));
    BenchOs os;
    NullWindow window;
    ProcessState state;
    std::string listText = ListText(10000, false);
    std::string publishedList = AsString(PackText(listText));

    // Clears leftovers of an earlier run with the same pid, serves the list without installed
    // flags, and writes the local list with every entry installed.
    Setup() {
        fs::remove_all(folder);
        fs::create_directories(folder / "inst");
        // The trailing slash is needed because paths are formed by appending names to
        // installFolder.
        state.installFolder = (folder / "inst").string() + "/";
        state.updateHost = kHost;
        os.served[kHost + "files"] = publishedList;
        WriteLocalList(ListText(10000, true));
    }
    ~Setup() { fs::remove_all(folder); }
    // Writes the local list, packed, as inst/files under the install folder.
    void WriteLocalList(const std::string& text) {
        std::ofstream(folder / "inst/files", std::ios::binary) << AsString(PackText(text));
    }
};

// Created by the first benchmark that needs it and removed at program exit.
Setup& Shared() {
    static Setup setup;
    return setup;
}

// Reference cost: one pack plus one unpack of the 10,000-entry text.
void BM_PackPlusUnpack10k(benchmark::State& st) {
    const std::string& text = Shared().listText;
    for (auto _ : st) {
        const auto packed = PackText(text);
        benchmark::DoNotOptimize(UnpackText(packed).text.size());
    }
}

void BM_Pack10k(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(PackText(Shared().listText).size());
}

// Packing happens once outside the loop, so only unpacking is timed.
void BM_Unpack10k(benchmark::State& st) {
    const auto packed = PackText(Shared().listText);
    for (auto _ : st) benchmark::DoNotOptimize(UnpackText(packed).text.size());
}

// The disk part of one list replacement alone: temporary file, flush to disk, rename.
void BM_ReplaceListOnDisk10k(benchmark::State& st) {
    // Repeatedly replaces one scratch file in the install folder, so only the disk part is
    // measured, not the list codec.
    Setup& s = Shared();
    const std::string path = s.state.installFolder + "replaced";
    const auto bytes = PackText(s.listText);
    for (auto _ : st) benchmark::DoNotOptimize(s.os.ReplaceFileAtomically(path, bytes));
}

// The check runs once after all iterations, on the state left by the last search.
void BM_UpdateSearch10kAllCurrent(benchmark::State& st) {
    Setup& s = Shared();
    Worker worker(s.window, s.os, s.state);
    for (auto _ : st) worker.SzukajAktualizacji();
    if (s.state.instalacja.size() != 10000 || !s.state.instalacja.back().Zainstalowany)
        st.SkipWithError("the update search did not end with every entry installed");
}

void BM_OneFlush10k(benchmark::State& st) {
    Setup& s = Shared();
    Worker worker(s.window, s.os, s.state);
    // The local list is loaded once before timing. Each iteration then flushes the flags for the
    // range 9899..9999 at the end of the list.
    worker.Lista().WczytajListe();
    for (auto _ : st) benchmark::DoNotOptimize(worker.ZapiszZainstalowane(9899, 9999));
}

// 2,000 files of 100 KiB, all current.
struct RepairSetup {
    // Fixed seed 7 makes the 2,000 files identical on every run. Each file holds 12,800 words of 8
    // bytes, 102,400 bytes.
    fs::path folder = fs::temp_directory_path() / ("vantora-repair-bench-" + std::to_string(getpid()));
    BenchOs os;
    NullWindow window;
    ProcessState state;
    std::vector<std::string> files;

    RepairSetup() {
        fs::remove_all(folder);
        fs::create_directories(folder / "inst/data/sub");
        std::mt19937_64 random(7);
        std::vector<std::uint64_t> block(100 * 1024 / 8);
        std::vector<std::int32_t> sums;
        for (int k = 0; k < 2000; ++k) {
            for (auto& w : block) w = random();
            const fs::path path = folder / ("inst/data/sub/file" + std::to_string(k) + ".bin");
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
            files.push_back(path.string());
            // Sums are taken over the exact bytes written, so every list entry matches its file
            // and the repair should find nothing to do.
            sums.push_back(SumaDanych({reinterpret_cast<const std::uint8_t*>(block.data()), block.size() * 8}));
        }
        state.installFolder = (folder / "inst").string() + "/";
        state.updateHost = kHost;
        // The published list carries the same sums without installed flags. The local one has
        // every entry installed.
        os.served[kHost + "files"] = AsString(PackText(ListText(2000, false, sums)));
        std::ofstream(folder / "inst/files", std::ios::binary) << AsString(PackText(ListText(2000, true, sums)));
    }
    ~RepairSetup() { fs::remove_all(folder); }
};

RepairSetup& SharedRepair() {
    static RepairSetup setup;
    return setup;
}

// Reference: checksums every file one after another. The total keeps the work from being
// discarded.
void BM_SumOfEveryFile2000(benchmark::State& st) {
    RepairSetup& s = SharedRepair();
    for (auto _ : st) {
        std::int64_t total = 0;
        for (const std::string& file : s.files) total += SumaPliku(file);
        benchmark::DoNotOptimize(total);
    }
}

// After the runs, any entry left unmarked turns the benchmark into an error.
void BM_RepairCheck2000(benchmark::State& st) {
    RepairSetup& s = SharedRepair();
    Worker worker(s.window, s.os, s.state);
    for (auto _ : st) worker.NaprawPliki();
    for (const TInstalacja& entry : s.state.instalacja)
        if (!entry.Zainstalowany) st.SkipWithError("the repair left an entry unmarked");
}

// A whole installation of 10,000 small files from memory-served archives, once, with the
// time spent in the flushes of the installed flags measured inside it.
class TimedWorker : public UpdateWorker {
public:
    using UpdateWorker::UpdateWorker;
    // Both counters accumulate over every flush of one installation, since one worker is built per
    // iteration.
    double flushSeconds = 0;
    int flushCount = 0;

protected:
    // Wraps the base flush, adding its wall time and count without changing its result.
    bool ZapiszZainstalowane(std::int32_t first, std::int32_t last) override {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = UpdateWorker::ZapiszZainstalowane(first, last);
        flushSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++flushCount;
        return ok;
    }
};

// For each k, one scratch file is written and packed as a single-entry archive named
// data/sub/fileK.bin. Its bytes are then served under kHost plus that entry's Nazwa, which is
// where the list points.
void BM_Install10kSmallFiles(benchmark::State& st) {
    const fs::path folder = fs::temp_directory_path() / ("vantora-install-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "source");
    BenchOs os;
    NullWindow window;
    ProcessState state;
    std::vector<std::int32_t> sums;
    for (int k = 0; k < 10000; ++k) {
        const std::string content = "small file number " + std::to_string(k) + "\n";
        const fs::path source = folder / "source/f";
        std::ofstream(source, std::ios::binary) << content;
        const fs::path archive = folder / "source/a.zip";
        fs::remove(archive);
        host::WriteSingleEntryArchive(archive, "data/sub/file" + std::to_string(k) + ".bin", source);
        std::ifstream in(archive, std::ios::binary);
        os.served[kHost + "data_sub_file" + std::to_string(k) + ".bin.17.zip"] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Sums of the exact contents let every installed file pass its checksum.
        sums.push_back(SumaDanych({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}));
    }
    state.installFolder = (folder / "inst").string() + "/";
    state.updateHost = kHost;
    const std::string list = AsString(PackText(ListText(10000, false, sums)));
    for (auto _ : st) {
        // Timing is paused while a fresh install folder, a local list without installed flags and
        // a new worker are prepared. Only PobierzPliki is measured.
        st.PauseTiming();
        fs::remove_all(folder / "inst");
        fs::create_directories(folder / "inst");
        std::ofstream(folder / "inst/files", std::ios::binary) << list;
        TimedWorker worker(window, os, state);
        worker.Lista().WczytajListe();
        st.ResumeTiming();
        // A separate stopwatch supplies the total that flush_share divides by.
        const auto start = std::chrono::steady_clock::now();
        if (!worker.PobierzPliki()) st.SkipWithError("the installation failed");
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        st.counters["flushes"] = worker.flushCount;
        st.counters["flush_s"] = worker.flushSeconds;
        st.counters["total_s"] = total;
        st.counters["flush_share"] = worker.flushSeconds / total;
    }
    // Removes the scratch folder with its sources and the installation.
    fs::remove_all(folder);
}

BENCHMARK(BM_PackPlusUnpack10k)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Pack10k)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Unpack10k)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReplaceListOnDisk10k)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UpdateSearch10kAllCurrent)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OneFlush10k)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Longer minimum time for the checksum benchmarks, which read 200 MB per iteration.
BENCHMARK(BM_SumOfEveryFile2000)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RepairCheck2000)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// A single iteration, since the setup alone builds 10,000 archives.
BENCHMARK(BM_Install10kSmallFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Keyed by full benchmark name, which may carry suffixes after the function name. Find
            // looks names up by prefix for that reason.
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpuTimes_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Wall time includes the flush to disk that a list replacement needs and the reference
        // does not; CPU time shows the work around the codec or the checksum alone.
        const auto ratio = [&](const char* name, const char* reference, const char* goal) {
            // A missing benchmark reads as 0, and a zero reference prints a ratio of 0.
            const double t = Find(times_, name);
            const double r = Find(times_, reference);
            const double tc = Find(cpuTimes_, name);
            const double rc = Find(cpuTimes_, reference);
            std::printf("%-30s vs %-24s wall %8.2f / %8.2f ms = %.3f   cpu %8.2f / %8.2f ms = %.3f   (goal %s)\n", name,
                        reference, t, r, r > 0 ? t / r : 0.0, tc, rc, rc > 0 ? tc / rc : 0.0, goal);
        };
        // Goals are printed beside the ratios, not checked.
        ratio("BM_UpdateSearch10kAllCurrent", "BM_PackPlusUnpack10k", "<= 1.5");
        ratio("BM_OneFlush10k", "BM_PackPlusUnpack10k", "<= 1.2");
        ratio("BM_RepairCheck2000", "BM_SumOfEveryFile2000", "<= 1.2");
    }

private:
    // Returns the first name, in map order, that starts with prefix, or 0 when none does.
    static double Find(const std::map<std::string, double>& times, const std::string& prefix) {
        for (const auto& [name, time] : times)
            if (name.rfind(prefix, 0) == 0) return time;
        return 0;
    }
    std::map<std::string, double> times_;
    std::map<std::string, double> cpuTimes_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The reporter prints the standard table, then the ratio lines after it.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
