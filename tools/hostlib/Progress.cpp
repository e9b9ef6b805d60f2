/*
 * Counts finished files and bytes, plus the bytes of the file in progress, and shows them either
 * as a bar redrawn in place on a terminal or as sparse log lines elsewhere. partial() and
 * fileDone() update the counters and call draw(), which throttles output. summary() builds the
 * shared text from elapsed steady-clock time, and finish() prints it once, after which draw()
 * prints nothing.
 */
#include "Progress.h"

#include <unistd.h>

#include <algorithm>

namespace vantora::host {

std::string FormatBytes(std::uint64_t bytes) {
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    } else if (bytes < 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    }
    return text;
}

Progress::Progress(std::string label, std::uint64_t totalFiles, std::uint64_t totalBytes, std::FILE* out)
    : Progress(std::move(label), totalFiles, totalBytes, out, isatty(fileno(out)) != 0) {}

Progress::Progress(std::string label, std::uint64_t totalFiles, std::uint64_t totalBytes, std::FILE* out, bool terminal)
    : label_(std::move(label)),
      totalFiles_(totalFiles),
      totalBytes_(totalBytes),
      out_(out),
      terminal_(terminal),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

Progress::~Progress() {
    if (!finished_) finish();
}

double Progress::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::string Progress::summary() const {
    // The floor on elapsed time keeps the rate division finite right after construction.
    const double elapsed = std::max(seconds(), 1e-6);
    // partial_ covers the current file, so the byte figure and the rate move during a long file
    // before fileDone() is called.
    const std::uint64_t done = bytes_ + partial_;
    // A run that learns its sizes only as it goes (downloads) has no byte total.
    const std::string bytes = totalBytes_ > 0 ? FormatBytes(done) + "/" + FormatBytes(totalBytes_) : FormatBytes(done);
    char text[160];
    std::snprintf(text, sizeof text, "%llu/%llu files, %s, %s/s", static_cast<unsigned long long>(files_),
                  static_cast<unsigned long long>(totalFiles_), bytes.c_str(),
                  FormatBytes(static_cast<std::uint64_t>(static_cast<double>(done) / elapsed)).c_str());
    return text;
}

void Progress::partial(std::uint64_t bytes) {
    partial_ = bytes;
    draw(false);
}

void Progress::fileDone(std::uint64_t bytes) {
    partial_ = 0;
    ++files_;
    bytes_ += bytes;
    draw(false);
}

void Progress::note(const std::string& line) {
    // "\r\033[K" returns to column zero and erases the bar, so the note does not run on from it.
    if (barShown_) std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s\n", line.c_str());
    barShown_ = false;
    draw(true);
}

void Progress::finish() {
    if (finished_) return;
    finished_ = true;
    if (terminal_) {
        if (barShown_) std::fputs("\r\033[K", out_);
    }
    std::fprintf(out_, "%s: %s in %.1f s\n", label_.c_str(), summary().c_str(), seconds());
    std::fflush(out_);
}

void Progress::draw(bool force) {
    if (finished_) return;
    const auto now = std::chrono::steady_clock::now();
    if (terminal_) {
        // A forced draw from note() and the very first bar skip the 100 ms throttle.
        if (!force && barShown_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
        constexpr int kWidth = 24;
        // The bar fills by bytes when a byte total is known, else by files, else it shows full.
        const double fraction = totalBytes_ > 0
                                    ? static_cast<double>(bytes_ + partial_) / static_cast<double>(totalBytes_)
                                : totalFiles_ > 0 ? static_cast<double>(files_) / static_cast<double>(totalFiles_)
                                                  : 1.0;
        const int filled = std::clamp(static_cast<int>(fraction * kWidth), 0, kWidth);
        std::fprintf(out_, "\r\033[K%s [%s%s] %s", label_.c_str(), std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), summary().c_str());
        std::fflush(out_);
        barShown_ = true;
        lastDraw_ = now;
        return;
    }
    // Off a terminal a forced draw prints nothing, and without a file total there are no tenths to
    // report.
    if (force || totalFiles_ == 0) return;
    // Example: 37 of 100 files gives tenth 3; a line is printed when this passes lastTenth_ or
    // after five quiet seconds.
    const int tenth = static_cast<int>(files_ * 10 / totalFiles_);
    if (tenth > lastTenth_ || now - lastDraw_ >= std::chrono::seconds(5)) {
        lastTenth_ = std::max(lastTenth_, tenth);
        lastDraw_ = now;
        std::fprintf(out_, "%s: %s\n", label_.c_str(), summary().c_str());
        std::fflush(out_);
    }
}

}  // namespace vantora::host
