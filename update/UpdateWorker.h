// The update worker with all its phases: the start-up check (host discovery, version check,
// self-update, installed state), the installation and its resumption, downloading and
// installing the client's files, the update search, and the verification and repair.
//
// Contract:
// - Runs against the window contract, OsServices and the process-wide values (install
//   folder, update host, entry table); every text it shows is the player's exact text.
// - A list entry whose "Sciezka" would leave the install folder (IsPathInsideInstallFolder)
//   is refused before anything is read, checksummed, deleted or written for it:
//   PobierzPliki stops with "Error while downloading " + path, SprawdzWymagane with
//   "File " + path + " is missing!", and NaprawPliki leaves it unmarked.
// - The local list is flushed by PobierzPliki at every index that is a multiple of 100 and
//   at every index among the last 100 of the table, covering max(0, i-100)..i.
// - Phases return normally after showing their failure; exceptions (a local list that
//   cannot be read, a Content-Length that is no number, a missing shortcut target) end the
//   worker quietly.
// - The required-files check of an installation looks at the list that the phase installs:
//   the fetched list in RozpocznijInstalacje, the local list in WznowInstalacje. A folder
//   without the base client is refused before its "system" folder is deleted.
// - A self-update writes its script only when the archive left a non-empty "starter" in the
//   launcher's folder: otherwise the script would delete the running launcher and start
//   nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Download.h"
#include "InstalledList.h"
#include "OsServices.h"
#include "PobieranieUnit.h"
#include "ProcessState.h"

namespace vantora::update {

inline constexpr std::string_view kArchivePassword = "K3Vmq#52R";
inline constexpr std::int32_t kFlushInterval = 100;

class UpdateWorker : public TPobieranie {
public:
    // `bootstrapUrl`: the fixed address of the packed "host" file (the build's bootstrap
    // address); only the mode "Serwer Aktualizacji" uses it.
    UpdateWorker(WindowContract& okno, OsServices& os, ProcessState& state, std::string bootstrapUrl = {});

    // One URL into `stream` (see Downloader).
    bool Pobierz(const std::string& url, MemoryStream& stream) { return downloader_.Pobierz(url, stream); }

    // Downloads and installs every entry not required and not yet installed; true when all
    // are installed.
    bool PobierzPliki();
    // The update search: carries the installed state over for every unchanged build, then
    // PobierzPliki; on success the start state, "All updates installed." and both reports.
    void SzukajAktualizacji();
    // True when every required entry's file exists and, where protected, has its checksum.
    bool SprawdzWymagane();
    bool SprawdzWymagane(const std::vector<TInstalacja>& table);

    // The start-up phases.
    void WyczyscCache(const std::string& address) { os_.PurgeUrlCache(address); }
    void AktualizujStarter();
    void SprawdzInstalacje();

    // The installation phases.
    void WznowInstalacje();
    void ZakonczInstalacje();

    InstalledList& Lista() { return list_; }

protected:
    // The mode "Serwer Aktualizacji": host discovery, cache purge, version check.
    void SprawdzSerwer() override;
    // The mode "Instaluj": a new installation into the chosen install folder.
    void RozpocznijInstalacje() override;
    // The mode "Napraw": verification and repair.
    void NaprawPliki() override;

    // One flush of the installed flags (a seam for tests that watch the flush ranges).
    virtual bool ZapiszZainstalowane(std::int32_t first, std::int32_t last) {
        return list_.ZapiszZainstalowane(first, last);
    }

    std::string InstallFolder();
    OsServices& Os() { return os_; }
    ProcessState& State() { return state_; }

private:
    bool Extract(MemoryStream& archive, const std::string& folder);
    // Writes `text` as the file `path` (whole or not at all).
    bool WriteText(const std::string& path, const std::string& text);
    // The running executable's folder, with its trailing backslash, and its file name.
    std::string ExecutableFolder();
    std::string ExecutableName();

    OsServices& os_;
    ProcessState& state_;
    std::string bootstrapUrl_;
    Downloader downloader_;
    InstalledList list_;
};

}  // namespace vantora::update
