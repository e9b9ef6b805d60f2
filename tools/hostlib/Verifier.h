// Checks a published update host the way the launcher will use it: the
// bootstrap file "host", the version file "info", the file list "files", the
// launcher archive "starter" and every client file's archive, fetched from a
// folder or over HTTP(S), extracted with the launcher's own archive reader and
// compared against the list's checksum.
//
// Contract: every problem found is reported (one line each, through `problem`)
// and counted; verification goes on past a problem wherever it still can.
// A bad source (neither a folder nor a usable http(s) address) throws HostError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantora::host {

struct VerifyOptions {
    std::string source;  // a folder, or the update host address
    std::optional<std::string> bootstrapUrl;  // where to fetch "host" from, instead of the host
    bool terminalProgress = false;
};

struct VerifyReport {
    std::size_t entries = 0;
    std::size_t required = 0;
    std::size_t archivesChecked = 0;
    std::uint64_t archiveBytes = 0;
    std::string launcherVersion;
    std::vector<std::string> problems;
    bool ok() const { return problems.empty(); }
};

VerifyReport Verify(const VerifyOptions& options);

}  // namespace vantora::host
