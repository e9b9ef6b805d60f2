// The verification and repair phases of UpdateWorker.
#include <mutex>

#include "CRCUnit.h"
#include "ListPaths.h"
#include "UpdateWorker.h"

namespace vantora::update {

void UpdateWorker::NaprawPliki() {
    list_.WczytajListe();
    std::size_t count = 0;
    {
        std::lock_guard lock(state_.lock);
        // The count is read under the lock because other threads read the table. The loop below
        // uses this one value.
        count = state_.instalacja.size();
    }
    UstawStatus("Checking files...");
    UstawKroki(0, static_cast<std::int32_t>(count));
    std::optional<IniFile> nowa = list_.PobierzNowaListe();
    // Without a fresh list, nothing is checked or written.
    if (!nowa) {
        UstawStatus(std::string(kStatusListNotFound));
        return;
    }
    list_.DopasujSekcje(*nowa);
    const std::string folder = InstallFolder();
    for (std::size_t i = 0; i < count; ++i) {
        TInstalacja entry;
        {
            std::lock_guard lock(state_.lock);
            // The entry is copied under the lock, so the checksum work below runs without holding
            // it.
            entry = state_.instalacja[i];
        }
        UstawStatus("Checking " + entry.Sciezka);
        // Entries with no matching section, or a path outside the install folder, are left
        // unmarked.
        if (entry.Sekcja != -1 && IsPathInsideInstallFolder(entry.Sciezka)) {
            const std::string section = std::to_string(entry.Sekcja);
            const std::string path = folder + entry.Sciezka;
            // The conditions short-circuit: the checksum is computed only for an existing file
            // whose build matches. A missing key reads as 0.
            if (os_.FileExists(path) && nowa->ReadInteger(section, "Konstrukcja", 0) == entry.Konstrukcja &&
                nowa->ReadInteger(section, "Suma", 0) == SumaPliku(os_.DiskPath(path))) {
                nowa->WriteBool(section, "Zainstalowany", true);
            }
        }
        // The gauge advances for every entry, skipped ones included, and ends at count.
        UstawKroki(static_cast<std::int32_t>(i + 1), -1);
    }
    if (!list_.ZapiszListe(std::move(*nowa))) {
        UstawStatus(std::string(kStatusListNotWritten));
        return;
    }
    // The table is reloaded so that it holds the marks just saved before PobierzPliki runs.
    list_.WczytajListe();
    UstawStatus("Repairing files...");
    if (!PobierzPliki()) return;
    Okno().UstawStanStartu();
    UstawStatus("All files correct.");
}

bool UpdateWorker::SprawdzWymagane() {
    std::vector<TInstalacja> table;
    {
        std::lock_guard lock(state_.lock);
        table = state_.instalacja;
    }
    return SprawdzWymagane(table);
}

// Only Wymagany entries are checked. The first one that is missing, or outside the folder, or
// Chroniony with a wrong checksum, sets a status naming its path and returns false. An unprotected
// entry only has to exist, and an empty table gives true.
bool UpdateWorker::SprawdzWymagane(const std::vector<TInstalacja>& table) {
    const std::string folder = InstallFolder();
    for (const TInstalacja& entry : table) {
        if (!entry.Wymagany) continue;
        const std::string path = folder + entry.Sciezka;
        if (!IsPathInsideInstallFolder(entry.Sciezka) || !os_.FileExists(path)) {
            UstawStatus("File " + entry.Sciezka + " is missing!");
            return false;
        }
        if (entry.Chroniony && SumaPliku(os_.DiskPath(path)) != entry.Suma) {
            UstawStatus("File " + entry.Sciezka + " is damaged!");
            return false;
        }
    }
    return true;
}

}  // namespace vantora::update
