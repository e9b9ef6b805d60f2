/*
 * Keeps the local file list, its parsed copy and the entry table in ProcessState in step.
 * WczytajListe fetches the list when it is missing and loads sections "0" to count-1 into the
 * table through ReadEntry. DopasujSekcje links entries to a newer list by path.
 * ZapiszZainstalowane, ZapiszListe and ZapiszPobrana pack the list and replace the file whole. The
 * parsed list sits in kept_ with the file's size and write time; writers drop it before writing,
 * and Remember stores it again only with a stamp taken after a successful write.
 */
#include "InstalledList.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "PackedText.h"

namespace vantora::update {

TInstalacja ReadEntry(const IniFile& list, const std::string& section) {
    TInstalacja entry;
    entry.Nazwa = list.ReadString(section, "Nazwa", "");
    entry.Sciezka = list.ReadString(section, "Sciezka", "");
    entry.Lokalizacja = list.ReadString(section, "Lokalizacja", "");
    entry.Konstrukcja = list.ReadInteger(section, "Konstrukcja", 0);
    entry.Suma = list.ReadInteger(section, "Suma", 0);
    entry.Wymagany = list.ReadBool(section, "Wymagany", false);
    // Chroniony alone defaults to true, so an entry without the key reads it as true.
    entry.Chroniony = list.ReadBool(section, "Chroniony", true);
    entry.Zainstalowany = list.ReadBool(section, "Zainstalowany", false);
    return entry;
}

std::string InstalledList::InstallFolder() const {
    std::lock_guard lock(state_.lock);
    return state_.installFolder;
}

std::string InstalledList::LocalPath() const { return InstallFolder() + std::string(kListName); }

std::string InstalledList::ReadLocalText() {
    const std::string path = LocalPath();
    std::vector<std::uint8_t> bytes;
    try {
        std::ifstream file(os_.DiskPath(path), std::ios::binary);
        if (!file) throw ListError("Cannot open file : " + path);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (file.bad()) throw ListError("Cannot read file : " + path);
    } catch (const std::ios_base::failure&) {
        throw ListError("Cannot read file : " + path);
    }
    UnpackedText unpacked = UnpackText(bytes);
    // Only an oversize declaration is refused; a damaged but bounded body returns whatever text
    // unpacked.
    if (unpacked.outcome == UnpackedText::Outcome::TooLarge)
        throw ListError("The file list " + path + " declares a size above the launcher's bound");
    return std::move(unpacked.text);
}

bool InstalledList::WczytajListe() {
    const std::string path = LocalPath();
    if (!os_.FileExists(path)) {
        MemoryStream fetched;
        std::string host;
        {
            std::lock_guard lock(state_.lock);
            host = state_.updateHost;
        }
        // The body must unpack completely to count as found, yet the packed bytes are what gets
        // saved.
        if (!downloader_.Pobierz(host + std::string(kListName), fetched) || !UnpackText(fetched.bytes()).complete()) {
            okno_.UstawStatus(std::string(kStatusListNotFound));
            return false;
        }
        if (!ZapiszPobrana(fetched.bytes()) || !os_.FileExists(path)) {
            okno_.UstawStatus(std::string(kStatusListNotWritten));
            return false;
        }
    }
    // LocalList can throw ListError, and the table is then left as it was.
    const IniFile& list = LocalList();
    std::vector<TInstalacja> table;
    table.reserve(list.SectionCount());
    for (std::size_t k = 0; k < list.SectionCount(); ++k) table.push_back(ReadEntry(list, std::to_string(k)));
    std::lock_guard lock(state_.lock);
    // The table is replaced whole under one lock, so readers see either the old table or the new
    // one.
    state_.instalacja = std::move(table);
    return true;
}

void InstalledList::DopasujSekcje(const IniFile& list) {
    // Path -> highest section; then one pass over the table. Same result as comparing every
    // entry with every section in rising order, without the quadratic cost.
    std::unordered_map<std::string, std::int32_t> sections;
    sections.reserve(list.SectionCount());
    for (std::size_t k = 0; k < list.SectionCount(); ++k) {
        const std::string section = std::to_string(k);
        // Later sections overwrite earlier ones, so with "a.dat" in sections 2 and 7 the map keeps
        // 7. A section without Sciezka maps "", which entries with an empty path then match.
        sections[list.ReadString(section, "Sciezka", "")] = static_cast<std::int32_t>(k);
    }
    std::lock_guard lock(state_.lock);
    for (TInstalacja& entry : state_.instalacja) {
        const auto found = sections.find(entry.Sciezka);
        entry.Sekcja = found == sections.end() ? -1 : found->second;
    }
}

namespace {

struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::filesystem::path& disk) {
    std::error_code error;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(disk, error);
    if (error) return std::nullopt;
    stamp.written = std::filesystem::last_write_time(disk, error);
    if (error) return std::nullopt;
    return stamp;
}

}  // namespace

IniFile& InstalledList::LocalList() {
    const std::string path = LocalPath();
    const std::optional<FileStamp> stamp = StampOf(os_.DiskPath(path));
    if (kept_ && stamp && kept_->path == path && kept_->size == stamp->size && kept_->written == stamp->written)
        return kept_->list;
    // Dropped before reading, so a failed read leaves nothing kept.
    Forget();
    IniFile list(ReadLocalText());
    // The read runs first, so an unreadable file throws ReadLocalText's message; a readable file
    // whose stamp failed still throws.
    if (!stamp) throw ListError("Cannot read file : " + path);
    kept_ = Kept{std::move(list), path, stamp->size, stamp->written};
    return kept_->list;
}

void InstalledList::Remember(IniFile list) {
    const std::string path = LocalPath();
    const std::optional<FileStamp> stamp = StampOf(os_.DiskPath(path));
    // The stamp is taken after the write, so the kept list matches the new file; without a stamp
    // nothing is kept.
    if (!stamp) return Forget();
    kept_ = Kept{std::move(list), path, stamp->size, stamp->written};
}

bool InstalledList::ZapiszZainstalowane(std::int32_t first, std::int32_t last) {
    // A reference into kept_, so the flags written below change the kept list itself.
    IniFile& list = LocalList();
    {
        std::lock_guard lock(state_.lock);
        for (std::int32_t i = first; i <= last; ++i) {
            // Indexes outside the table are skipped, so first -1 and last 5 on a two-entry table
            // write sections "0" and "1". The file is rewritten even when no index is in range.
            if (i < 0 || static_cast<std::size_t>(i) >= state_.instalacja.size()) continue;
            list.WriteBool(std::to_string(i), "Zainstalowany",
                           state_.instalacja[static_cast<std::size_t>(i)].Zainstalowany);
        }
    }
    const std::vector<std::uint8_t> packed = PackText(list.Text());
    if (!os_.ReplaceFileAtomically(LocalPath(), packed)) {
        Forget();  // the kept list holds flags the file does not
        return false;
    }
    // The edited list is moved out of kept_ and stored again with the new stamp.
    Remember(std::move(list));
    return true;
}

std::int32_t InstalledList::LiczPobierane() const {
    std::lock_guard lock(state_.lock);
    std::int32_t count = 0;
    for (const TInstalacja& entry : state_.instalacja)
        if (!entry.Wymagany) ++count;
    return count;
}

std::optional<IniFile> InstalledList::PobierzNowaListe() {
    MemoryStream fetched;
    std::string host;
    {
        std::lock_guard lock(state_.lock);
        host = state_.updateHost;
    }
    if (!downloader_.Pobierz(host + std::string(kListName), fetched)) return std::nullopt;
    UnpackedText unpacked = UnpackText(fetched.bytes());
    if (!unpacked.complete()) return std::nullopt;
    return IniFile(unpacked.text);
}

bool InstalledList::ZapiszListe(IniFile list) {
    const std::vector<std::uint8_t> packed = PackText(list.Text());
    // Forgotten before the write, so a failed write leaves no stale kept list.
    Forget();
    if (!os_.ReplaceFileAtomically(LocalPath(), packed)) return false;
    Remember(std::move(list));
    return true;
}

bool InstalledList::ZapiszPobrana(std::span<const std::uint8_t> packed) {
    Forget();
    // Nothing is kept here, so the next LocalList reads the saved file from the disk.
    return os_.ReplaceFileAtomically(LocalPath(), packed);
}

}  // namespace vantora::update
