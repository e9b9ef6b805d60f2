#pragma once
// The process-wide values the main window's unit keeps for every subsystem. They live
// until the process ends; the update worker writes the strings before it enables the
// buttons whose handlers read them.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vantora::win32 {

// One game client started by the launcher.
struct TKlient {
    int32_t pid = 0;
    std::string path;
};

struct ProcessState {
    std::string updateHost;  // prefix ending in '/' once discovered
    std::string website;  // the web-site link
    std::string spareLink;  // published but used by no element
    std::string discord;
    std::string voteList;  // addresses joined by ';'
    std::string installFolder;  // ends in '\\' once chosen
    std::vector<TKlient> launchedClients;  // appended on the UI thread only
    std::string IdentyfikatorMaszyny = "ERROR";
    std::string AdresyMAC = "ERROR";
    std::chrono::steady_clock::time_point lastComposition{};  // read by the gauges
};

ProcessState& Process();

}  // namespace vantora::win32
