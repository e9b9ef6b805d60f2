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

// One file of the client as the file list describes it; index = the list's section number.
struct TInstalacja {
    std::string Nazwa;  // archive file name on the host
    std::string Sciezka;  // path relative to the install folder, backslash separators
    std::string Lokalizacja;  // URL prefix of the archive
    std::int32_t Konstrukcja = 0;  // build number
    std::int32_t Suma = 0;  // checksum of the installed file
    bool Zainstalowany = false;  // installed at this build
    bool Wymagany = false;  // part of the base client, never downloaded
    bool Chroniony = true;  // content compared against Suma
    std::int32_t Sekcja = -1;  // section with the same Sciezka in a freshly fetched list; -1 none
};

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
    std::vector<TInstalacja> instalacja;  // the entry table; written by the update worker only
    // The file gauge's Value as the last download left it: only downloads set that gauge,
    // and the transfer label of a large file starts from it.
    std::int32_t fileGaugeValue = 0;
    std::vector<TKlient> launchedClients;  // appended on the UI thread only
    std::string IdentyfikatorMaszyny = "ERROR";
    std::string AdresyMAC = "ERROR";
};

ProcessState& Process();

}  // namespace vantora
