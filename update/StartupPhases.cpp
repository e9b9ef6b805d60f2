// The start-up phases of UpdateWorker: host discovery and version check, self-update, and
// the decision from the registry between installation, resumption and update search.
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "InstallFolder.h"
#include "LauncherVersion.h"
#include "PackedText.h"
#include "RestartScript.h"
#include "UpdateWorker.h"

namespace vantora::update {

namespace {

std::string TrimBlanksAndControls(const std::string& text) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Lines split at LF, CR LF or CR; a final line break ends the last line without adding one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace

void UpdateWorker::SprawdzSerwer() {
    UstawKroki(0, 3);
    UstawStatus("Loading...");
    MemoryStream hostFile;
    const UnpackedText host = Pobierz(bootstrapUrl_, hostFile) ? UnpackText(hostFile.bytes()) : UnpackedText{};
    if (!host.complete()) {
        UstawStatus("The update server was not found!");
        return;
    }
    const std::string address = TrimBlanksAndControls(host.text);
    {
        std::lock_guard lock(state_.lock);
        state_.updateHost = address;
    }
    if (!address.empty()) WyczyscCache(address);
    NastepnyKrok();

    UstawStatus("Checking the Starter version...");
    MemoryStream infoFile;
    const UnpackedText info = Pobierz(address + "info", infoFile) ? UnpackText(infoFile.bytes()) : UnpackedText{};
    const std::vector<std::string> lines = info.complete() ? Lines(info.text) : std::vector<std::string>{};
    // The version file has at least three lines; a shorter one is no version file.
    if (info.text.empty() || lines.size() < 3) {
        UstawStatus("Checking the Starter version has failed!");
        return;
    }
    {
        std::lock_guard lock(state_.lock);
        state_.website = lines[1];
        state_.spareLink = lines[2];
        if (lines.size() > 3) state_.discord = lines[3];
        if (lines.size() > 4) state_.voteList = lines[4];
    }
    NastepnyKrok();

    if (lines[0] == kLauncherVersion) {
        SprawdzInstalacje();
    } else {
        AktualizujStarter();
    }
}

void UpdateWorker::AktualizujStarter() {
    const std::string folder = ExecutableFolder();
    if (!SprawdzPrawa(os_, folder)) {
        Okno().Komunikat("Updating the Starter requires administrator rights!\r\nRestart Starter as administrator.",
                         std::string(kCaptionRights), kMbIconInformation);
        Okno().ZamknijOkno();
        return;
    }
    UstawStatus("Updating the Starter...");
    std::string host;
    {
        std::lock_guard lock(state_.lock);
        host = state_.updateHost;
    }
    MemoryStream archive;
    if (!Pobierz(host + std::string(kNewLauncherName), archive)) {
        UstawStatus("Starter download failed!");
        return;
    }
    // A "starter" left by an earlier attempt must not pass for the one of this archive.
    const std::string extracted = folder + std::string(kNewLauncherName);
    const bool stale = os_.FileExists(extracted) && !os_.DeleteFileClearingAttributes(extracted);
    std::error_code error;
    if (stale || !Extract(archive, folder) || !os_.FileExists(extracted) ||
        std::filesystem::file_size(os_.DiskPath(extracted), error) == 0 || error) {
        UstawStatus("Starter update failed!");
        return;
    }
    NastepnyKrok();
    if (!WriteText(folder + std::string(kRestartScriptName), SelfUpdateScript(folder))) {
        UstawStatus("Starter update failed!");
        return;
    }
    Okno().ZamknijOkno();
}

void UpdateWorker::SprawdzInstalacje() {
    const auto readyForInstallation = [this] {
        Okno().UstawStanInstalacji();
        UstawStatus("Starter ready for installation.");
        NastepnyKrok();
    };
    if (!os_.RegistryKeyExists()) {
        readyForInstallation();
        return;
    }
    // A value that is missing or of another type ends the worker, as the registry read fails.
    const std::optional<std::uint32_t> installed = os_.ReadRegistryDword(kRegistryInstalled);
    if (!installed) return;
    // Without a location there is no installation to look at (an empty folder would make
    // the list's path relative to wherever the process runs).
    const std::optional<std::string> location = os_.ReadRegistryString(kRegistryLocation);
    if (!location || location->empty()) {
        readyForInstallation();
        return;
    }
    {
        std::lock_guard lock(state_.lock);
        state_.installFolder = *location;
    }
    const bool listPresent = os_.FileExists(*location + std::string(kListName));
    if (*installed != 0) {
        if (!listPresent) {
            readyForInstallation();
            return;
        }
        UstawStatus("Searching for updates...");
        NastepnyKrok();
        SzukajAktualizacji();
        return;
    }
    if (listPresent && Okno().Komunikat("Do you want to resume the installation process?",
                                        std::string(kCaptionQuestion), kMbIconQuestion | kMbYesNo) == kIdYes) {
        UstawStatus("Resuming the installation...");
        NastepnyKrok();
        WznowInstalacje();
        return;
    }
    readyForInstallation();
}

}  // namespace vantora::update
