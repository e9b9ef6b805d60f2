// The process-wide values every subsystem shares: the update host and the links the
// version file publishes, the install folder, and the clients the launcher started.
//
// Contract:
// - One instance per process (Process()), alive until the process ends.
// - The update worker writes the strings before it enables the buttons whose handlers
//   read them; the launched-client list is appended on the UI thread only.
// - Readers on other threads (the report workers) take a consistent copy under `lock`.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vantora {

// One game client started by the launcher.
struct TKlient {
    std::int32_t pid = 0;
    std::string path;
};

struct ProcessState {
    std::mutex lock;  // guards every field below against readers on other threads
    std::string updateHost;  // prefix ending in '/' once discovered
    std::string website;  // the web-site link
    std::string spareLink;  // published but used by no element
    std::string discord;
    std::string voteList;  // addresses joined by ';'
    std::string installFolder;  // ends in '\\' once chosen
    std::vector<TKlient> launchedClients;  // appended on the UI thread only
    std::string IdentyfikatorMaszyny = "ERROR";
    std::string AdresyMAC = "ERROR";
};

ProcessState& Process();

}  // namespace vantora
