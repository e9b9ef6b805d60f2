// The installation phases of UpdateWorker: a new installation, a resumed one, and the end
// both share (registry, copy of the launcher, shortcuts, restart script).
#include <mutex>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "PackedText.h"
#include "RestartScript.h"
#include "UpdateWorker.h"

namespace vantora::update {

namespace {

// Sections are read by the names "0" to count-1. A list with sections "0", "1" and "5" gives three
// entries, and the third is read from the missing section "2", so it holds only ReadEntry's
// defaults.
std::vector<TInstalacja> EntriesOf(const IniFile& list) {
    std::vector<TInstalacja> table;
    table.reserve(list.SectionCount());
    for (std::size_t k = 0; k < list.SectionCount(); ++k) table.push_back(ReadEntry(list, std::to_string(k)));
    return table;
}

}  // namespace

std::string UpdateWorker::ExecutableFolder() {
    const std::string path = os_.ExecutablePath();
    // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the folder is empty
    // and ExecutableName returns the whole path.
    return path.substr(0, path.find_last_of("\\/") + 1);
}

std::string UpdateWorker::ExecutableName() {
    const std::string path = os_.ExecutablePath();
    return path.substr(path.find_last_of("\\/") + 1);
}

bool UpdateWorker::WriteText(const std::string& path, const std::string& text) {
    return os_.ReplaceFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void UpdateWorker::RozpocznijInstalacje() {
    const std::string folder = InstallFolder();
    UstawStatus("Starting installation...");
    // Six steps, each NastepnyKrok advancing the gauge; a failure returns with its status set and
    // the gauge left where it stopped.
    UstawKroki(0, 6);
    std::string host;
    {
        std::lock_guard lock(state_.lock);
        host = state_.updateHost;
    }
    // The fetched body is kept packed so that ZapiszPobrana saves it byte for byte; only its
    // unpacked text is parsed.
    MemoryStream fetched;
    // A body that does not unpack completely is no list: it would install a part of the client.
    const UnpackedText unpacked =
        Pobierz(host + std::string(kListName), fetched) ? UnpackText(fetched.bytes()) : UnpackedText{};
    if (!unpacked.complete()) {
        UstawStatus(std::string(kStatusListNotFound));
        return;
    }
    NastepnyKrok();
    // The base client must be in the chosen folder before its "system" folder is emptied.
    if (!SprawdzWymagane(EntriesOf(IniFile(unpacked.text)))) return;
    NastepnyKrok();
    // Only the install folder's "system" subfolder is removed, and a missing one counts as
    // deleted.
    if (!UsunKatalog(os_, folder, "system")) {
        UstawStatus("Failed deleting system directory!");
        return;
    }
    NastepnyKrok();
    if (!list_.ZapiszPobrana(fetched.bytes()) || !os_.FileExists(list_.LocalPath())) {
        UstawStatus(std::string(kStatusListNotWritten));
        return;
    }
    NastepnyKrok();
    if (!list_.WczytajListe()) return;
    NastepnyKrok();
    // Installed stays 0 here and becomes 1 only in ZakonczInstalacje, after PobierzPliki succeeds.
    if (os_.FileExists(list_.LocalPath())) {
        os_.WriteRegistryString(kRegistryLocation, folder);
        os_.WriteRegistryDword(kRegistryInstalled, 0);
    }
    NastepnyKrok();
    if (PobierzPliki()) ZakonczInstalacje();
}

void UpdateWorker::WznowInstalacje() {
    const std::string folder = InstallFolder();
    // Rights are checked before anything is read, so a player without them only sees the message
    // before the window closes.
    if (!SprawdzPrawa(os_, folder)) {
        Okno().Komunikat("Install requires administrator rights!\r\nRestart Starter as administrator.",
                         std::string(kCaptionRights), kMbIconInformation);
        Okno().ZamknijOkno();
        return;
    }
    // ReadLocalText throws ListError on an unreadable local list, which ends the worker.
    if (!SprawdzWymagane(EntriesOf(IniFile(list_.ReadLocalText())))) return;
    if (!list_.WczytajListe()) return;
    std::optional<IniFile> nowa = list_.PobierzNowaListe();
    if (!nowa) {
        UstawStatus(std::string(kStatusListNotFound));
        return;
    }
    list_.DopasujSekcje(*nowa);
    {
        std::lock_guard lock(state_.lock);
        // An installed flag carries over only when Konstrukcja is unchanged. An entry with
        // Konstrukcja 3 matched to a section with Konstrukcja 4 keeps whatever flag the new list
        // carries.
        for (const TInstalacja& entry : state_.instalacja) {
            if (entry.Sekcja == -1 || !entry.Zainstalowany) continue;
            const std::string section = std::to_string(entry.Sekcja);
            if (nowa->ReadInteger(section, "Konstrukcja", 0) == entry.Konstrukcja)
                nowa->WriteBool(section, "Zainstalowany", true);
        }
    }
    if (!list_.ZapiszListe(std::move(*nowa))) {
        UstawStatus(std::string(kStatusListNotWritten));
        return;
    }
    // Reloads the table from the list just written, so its flags and sections match the new list.
    if (!list_.WczytajListe()) return;
    if (PobierzPliki()) ZakonczInstalacje();
}

void UpdateWorker::ZakonczInstalacje() {
    const std::string folder = InstallFolder();
    // Installed is set before the copy, so it stays 1 even when the copy below fails and only the
    // status reports it.
    os_.WriteRegistryDword(kRegistryInstalled, 1);
    const std::string name = ExecutableName();
    if (!os_.CopyFileReplacing(os_.ExecutablePath(), folder + name)) UstawStatus("Error while moving the Starter!");
    // A missing target throws ELackOfFile, which ends the worker before any script exists.
    Okno().UtworzSkrot(folder + name, 0);
    Okno().UtworzSkrot(folder + name, 3);
    const std::string running = ExecutableFolder();
    // The script goes to the running launcher's folder, which may differ from the install folder.
    WriteText(running + std::string(kRestartScriptName), InstallRestartScript(running, folder));
    Okno().ZamknijOkno();
    os_.NotifyShellAssociationsChanged();
}

}  // namespace vantora::update
