// The file list operations: the local list "files" in the install folder, the entry table
// built from it, and the merge of a newly published list.
//
// Contract:
// - The local list is only ever replaced whole through OsServices::ReplaceFileAtomically,
//   so at any moment it holds the previous list or the new one, and both unpack.
// - A fetched list is accepted only when it unpacks completely within
//   limits::kMaxUnpackedListBytes; anything else counts as a list that was not found, so a
//   damaged or hostile body never replaces the local list.
// - The local list is read as it is: damaged content gives the sections that decode. A
//   local list that cannot be read, or declares a size above the bound, raises ListError,
//   which ends the worker.
// - Status texts are shown through the window contract; the table lives in ProcessState.
// - The list this object last read or wrote is kept in memory with the file's size and
//   time of last write; a later read or flush uses it only while the file still has both,
//   so a list written by anyone else is always read again from the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <optional>
#include <stdexcept>
#include <string>

#include "Download.h"
#include "IniFile.h"
#include "OsServices.h"
#include "ProcessState.h"
#include "WindowContract.h"

namespace vantora::update {

inline constexpr std::string_view kListName = "files";
inline constexpr std::string_view kStatusListNotFound = "File list not found!";
inline constexpr std::string_view kStatusListNotWritten = "Failed to write file list!";

class ListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One entry as the list's section `section` describes it, with the readers' defaults.
TInstalacja ReadEntry(const IniFile& list, const std::string& section);

class InstalledList {
public:
    InstalledList(OsServices& os, WindowContract& okno, ProcessState& state, Downloader& downloader)
        : os_(os), okno_(okno), state_(state), downloader_(downloader) {}

    // install folder + "files".
    std::string LocalPath() const;

    // Makes sure the local list exists (fetching and saving the published one byte for byte
    // when it does not) and loads it into the entry table. False after showing "File list
    // not found!" or "Failed to write file list!"; the table is untouched then.
    bool WczytajListe();

    // Every entry's Sekcja := the highest section of `list` whose "Sciezka" equals its own
    // exactly, or -1.
    void DopasujSekcje(const IniFile& list);

    // Writes the Zainstalowany flags of entries first..last into the local list. False when
    // the list could not be replaced (it keeps its previous content then).
    bool ZapiszZainstalowane(std::int32_t first, std::int32_t last);

    // The number of entries the launcher downloads itself (Wymagany false).
    std::int32_t LiczPobierane() const;

    // Fetches host address + "files" and unpacks it. Nothing when the fetch fails or the
    // body does not unpack completely; the caller shows "File list not found!".
    std::optional<IniFile> PobierzNowaListe();

    // Packs `list` and makes it the local list. False when that failed.
    bool ZapiszListe(IniFile list);
    // Makes `packed` (a fetched list, saved byte for byte) the local list. False when that failed.
    bool ZapiszPobrana(std::span<const std::uint8_t> packed);

    // The local list's text (ListError when it cannot be read or is too large).
    std::string ReadLocalText();

private:
    std::string InstallFolder() const;
    // The local list as an INI object: the kept one while the file is unchanged, else read.
    IniFile& LocalList();
    void Remember(IniFile list);
    void Forget() { kept_.reset(); }

    struct Kept {
        IniFile list;
        std::string path;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
    };

    OsServices& os_;
    WindowContract& okno_;
    ProcessState& state_;
    Downloader& downloader_;
    std::optional<Kept> kept_;
};

}  // namespace vantora::update
