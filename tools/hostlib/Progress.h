// Progress of a long run over many files: files done, bytes done, rate.
//
// Contract: on a terminal a single bar line is redrawn in place (at most ten
// times a second); elsewhere a plain line is written at each tenth of the work
// and at most every five seconds otherwise, so logs stay short. note() prints a
// message of its own line without breaking the bar. finish() prints the final
// line; the destructor calls it if nobody did.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vantora::host {

class Progress {
public:
    Progress(std::string label, std::uint64_t totalFiles, std::uint64_t totalBytes, std::FILE* out = stdout);
    Progress(std::string label, std::uint64_t totalFiles, std::uint64_t totalBytes, std::FILE* out, bool terminal);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Bytes of the current file so far (not yet counted as done).
    void partial(std::uint64_t bytes);
    // One file finished, `bytes` long.
    void fileDone(std::uint64_t bytes);
    void note(const std::string& line);
    void finish();

    double seconds() const;
    std::string summary() const;

private:
    void draw(bool force);

    std::string label_;
    std::uint64_t totalFiles_, totalBytes_;
    std::uint64_t files_ = 0, bytes_ = 0, partial_ = 0;
    std::FILE* out_;
    bool terminal_;
    bool barShown_ = false;
    bool finished_ = false;
    int lastTenth_ = 0;
    std::chrono::steady_clock::time_point start_, lastDraw_;
};

std::string FormatBytes(std::uint64_t bytes);

}  // namespace vantora::host
