/*
 * Runs the download pass and the update search for the updater's worker. SzukajAktualizacji
 * fetches the new list, marks every matched entry whose build number is unchanged as installed,
 * saves and rereads the list, then calls PobierzPliki. PobierzPliki walks the entry table shared
 * through ProcessState. It downloads, extracts and checksums each missing file, and flushes the
 * installed flags in ranges as it goes. The table is read and written under state_.lock, one entry
 * at a time, so no download runs while the lock is held.
 */
#include "UpdateWorker.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>

#include "CRCUnit.h"
#include "InstallFolder.h"
#include "ListPaths.h"
#include "ZipReader.h"

namespace vantora::update {

UpdateWorker::UpdateWorker(WindowContract& okno, OsServices& os, ProcessState& state, std::string bootstrapUrl)
    : TPobieranie(okno),
      os_(os),
      state_(state),
      bootstrapUrl_(std::move(bootstrapUrl)),
      downloader_(os, okno, state.fileGaugeValue),
      list_(os, okno, state, downloader_) {}

std::string UpdateWorker::InstallFolder() {
    std::lock_guard lock(state_.lock);
    return state_.installFolder;
}

// Any exception from the zip reader becomes false; close is then skipped and left to the reader's
// destructor.
bool UpdateWorker::Extract(MemoryStream& archive, const std::string& folder) {
    try {
        ZipReader reader;
        reader.setPassword(std::string(kArchivePassword));
        reader.openFromMemory(archive.bytes());
        reader.setBaseFolder(os_.DiskPath(folder));
        reader.extractAll();
        reader.close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A required entry is skipped with continue, so it gets no NastepnyKrok.
bool UpdateWorker::PobierzPliki() {
    const std::string folder = InstallFolder();
    UstawKroki(0, list_.LiczPobierane());
    std::size_t count = 0;
    {
        std::lock_guard lock(state_.lock);
        count = state_.instalacja.size();
    }
    // Signed, so that an empty table gives -1 instead of wrapping.
    const auto last = static_cast<std::int64_t>(count) - 1;
    for (std::size_t i = 0; i < count; ++i) {
        // The entry is copied under the lock so that the slow steps below run without it.
        TInstalacja entry;
        {
            std::lock_guard lock(state_.lock);
            entry = state_.instalacja[i];
        }
        if (entry.Wymagany) continue;
        if (!entry.Zainstalowany) {
            if (!SprawdzPrawa(os_, folder)) {
                Okno().Komunikat("Updating requires administrator rights!\r\nRestart Starter as administrator.",
                                 std::string(kCaptionRights), kMbIconInformation);
                Okno().ZamknijOkno();
                return false;
            }
            UstawStatus("Downloading " + entry.Sciezka);
            if (!IsPathInsideInstallFolder(entry.Sciezka)) {
                UstawStatus("Error while downloading " + entry.Sciezka);
                return false;
            }
            const std::string path = folder + entry.Sciezka;
            // A file already on disk with the expected checksum is not downloaded again, yet it is
            // still marked installed.
            const bool alreadyCorrect = os_.FileExists(path) && SumaPliku(os_.DiskPath(path)) == entry.Suma;
            if (!alreadyCorrect) {
                {
                    MemoryStream archive;
                    if (!Pobierz(entry.Lokalizacja + entry.Nazwa, archive)) {
                        UstawStatus("Error while downloading " + entry.Sciezka);
                        return false;
                    }
                    if (!Extract(archive, folder)) {
                        UstawStatus("Error extracting file " + entry.Nazwa);
                        return false;
                    }
                }
                // Extraction can succeed without producing this path, so the file is checked again
                // after unpacking.
                if (!os_.FileExists(path)) {
                    UstawStatus("File " + entry.Sciezka + " is missing!");
                    return false;
                }
                if (SumaPliku(os_.DiskPath(path)) != entry.Suma) {
                    UstawStatus("File " + entry.Sciezka + " is corrupted!");
                    return false;
                }
            }
            {
                std::lock_guard lock(state_.lock);
                state_.instalacja[i].Zainstalowany = true;
            }
            const auto index = static_cast<std::int64_t>(i);
            // With 250 entries, last is 249: index 100 flushes 0..100, index 200 flushes 100..200,
            // index 149 flushes nothing, and each index from 150 to 249 flushes i-100..i. Only
            // entries installed in this pass reach this point.
            if (index % kFlushInterval == 0 || index > last - kFlushInterval) {
                const auto first = static_cast<std::int32_t>(std::max<std::int64_t>(0, index - kFlushInterval));
                if (!ZapiszZainstalowane(first, static_cast<std::int32_t>(index))) {
                    UstawStatus(std::string(kStatusListNotWritten));
                    return false;
                }
            }
        }
        NastepnyKrok();
    }
    return true;
}

void UpdateWorker::SzukajAktualizacji() {
    list_.WczytajListe();
    std::optional<IniFile> nowa = list_.PobierzNowaListe();
    if (!nowa) {
        UstawStatus(std::string(kStatusListNotFound));
        return;
    }
    list_.DopasujSekcje(*nowa);
    {
        std::lock_guard lock(state_.lock);
        for (const TInstalacja& entry : state_.instalacja) {
            // An entry with Sekcja -1 has no counterpart in the new list.
            if (entry.Sekcja == -1) continue;
            const std::string section = std::to_string(entry.Sekcja);
            if (nowa->ReadInteger(section, "Konstrukcja", 0) == entry.Konstrukcja)
                nowa->WriteBool(section, "Zainstalowany", true);
        }
    }
    if (!list_.ZapiszListe(std::move(*nowa))) {
        UstawStatus(std::string(kStatusListNotWritten));
        return;
    }
    // The saved list is read back, so the download pass starts from the flags carried over above.
    list_.WczytajListe();
    if (!PobierzPliki()) return;
    Okno().UstawStanStartu();
    UstawStatus("All updates installed.");
    Okno().RenderujKomunikacje();
    Okno().RenderujHistorie();
}

}  // namespace vantora::update
