// Helpers of the phase tests that run against a published host: archives as the host
// serves them, and which archives nginx was asked for.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "NginxServer.h"
#include "ZipTestSupport.h"

namespace vantora::update::test {

// One entry, encrypted with the password every published archive uses unless told otherwise.
inline std::string Zip(const std::string& name, const std::string& content, const std::string& password = "K3Vmq#52R") {
    ziptest::TestEntry entry;
    entry.name = name;
    entry.content = content;
    entry.password = password;
    const auto bytes = ziptest::writeZip({entry});
    return {bytes.begin(), bytes.end()};
}

// The access-log lines of archive fetches, oldest first.
inline std::vector<std::string> ArchiveRequests(vantora::test::NginxServer& server) {
    std::vector<std::string> found;
    std::istringstream log(server.accessLog());
    for (std::string line; std::getline(log, line);)
        if (line.find(".zip") != std::string::npos) found.push_back(line);
    return found;
}

}  // namespace vantora::update::test
