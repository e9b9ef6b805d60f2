// Publishes a client folder as an update host tree: the packed file list
// "files", one encrypted archive per downloadable client file, the packed
// version file "info", the launcher archive "starter" and the packed bootstrap
// file "host".
//
// Contract: the tree is built in a new folder beside `out` and only then put in
// its place, so a failure at any point leaves the previous tree as it was.
// Publishing is incremental against the previous tree (`previous`, or `out`
// itself when it already holds a tree): a file whose content and "required"
// flag are unchanged keeps its build number and its archive file byte for
// byte; every changed or new file gets one build number, higher than any in the
// previous list. That number is the publish time in seconds since 2020 (UTC) when
// the previous list holds none as high, and a publish that hands one out ends only
// after its second: so no later publish, from any tree or none, hands the same
// number out again for other content (as long as the clock does not go back).
// An --out that is a link is published through: its target is replaced, the link
// stays. Every bad input throws HostError before anything is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantora::host {

struct PublishOptions {
    std::filesystem::path clientDir;
    std::filesystem::path outDir;
    std::optional<std::filesystem::path> previousDir;
    std::string hostUrl;
    std::optional<std::string> archiveUrl;  // "Lokalizacja"; default hostUrl
    std::optional<std::string> bootstrapUrl;  // where the launcher finds "host", checked for collisions
    std::string launcherVersion;  // "info" line 0
    std::string website;  // line 1
    std::string furtherAddress;  // line 2
    std::string discord;  // line 3
    std::vector<std::string> votes;  // line 4, joined with ";"
    std::optional<std::filesystem::path> launcherExe;
    std::vector<std::string> required;  // client paths or folders ("/" or "\\")
    std::vector<std::string> unprotected;  // client paths or folders
    std::vector<std::string> excluded;  // client paths or folders left out of the list
    bool terminalProgress = false;
};

struct PublishReport {
    std::size_t files = 0;
    std::size_t required = 0;
    std::size_t archivesWritten = 0;
    std::size_t archivesReused = 0;
    std::int32_t build = 0;  // the build number for changed and new files (when there are any)
    std::uint64_t bytes = 0;
    bool launcherPublished = false;
    std::vector<std::string> notes;
};

PublishReport Publish(const PublishOptions& options);

// The "info" text for the options (lines 0 to 4 as far as they are given).
std::string VersionFileText(const PublishOptions& options);

}  // namespace vantora::host
