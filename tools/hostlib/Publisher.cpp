/*
 * Builds a new host tree for the launcher from a client folder. It validates every option, scans
 * and selects client files, then checksums each file and either reuses the previous tree's archive
 * for it or writes a new single-entry archive into a staging folder. The file list, version text
 * and bootstrap address are packed beside the archives, and then the staging folder replaces the
 * output. Build numbers come from the clock and always exceed the previous tree's highest.
 * Interrupts are polled between files, so an abandoned run's staging folder is removed.
 */
#include "Publisher.h"

#include "ArchiveWriter.h"
#include "FileList.h"
#include "HostLayout.h"
#include "Interrupt.h"
#include "PakerUnit.h"
#include "Progress.h"
#include "PublishedTree.h"

#include "CRCUnit.h"
#include "Limits.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <thread>

namespace vantora::host {
namespace fs = std::filesystem;
namespace {

// One file found by ScanClient. relative is the key for selectors and archive entry names, and
// launcherPath is the list key. size is taken at scan time, so DigestFile can detect a file that
// changed since the scan.
struct ClientFile {
    std::string relative;  // "/" separators, as in the archive
    std::string launcherPath;  // "\\" separators, as in the list
    fs::path source;
    std::uint64_t size = 0;
};

// suma goes into the file list; crc32 is compared with archive directories, both to decide on
// reuse and to check a freshly written archive.
struct Digest {
    std::int32_t suma = 0;
    std::uint32_t crc32 = 0;
};

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// Any byte below 0x20 is refused, tab, CR and LF included, since these values are joined into
// CRLF-separated lines of the version file.
void RequireSingleLine(const std::string& value, const char* what) {
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20)
            throw HostError(std::string(what) + " must be one line without control characters");
}

// The launcher compares line 0 byte for byte: a stray blank would make every
// launcher replace itself at every start.
void RequireVersion(const std::string& version) {
    if (version.empty()) throw HostError("--launcher-version is empty");
    RequireSingleLine(version, "--launcher-version");
    // Only the space character is tested here; tabs were already refused by RequireSingleLine.
    if (version.front() == ' ' || version.back() == ' ')
        throw HostError("--launcher-version \"" + version +
                        "\" has a leading or trailing blank; the launcher compares it exactly");
}

// Refuses address combinations that would need a file and a folder of one name in one web root.
// All comparisons go through FoldCase, so a difference only in letter case is still caught.
// Without --archive-url the archives are served from the host address.
void CheckUrls(const PublishOptions& options) {
    RequireBaseUrl(options.hostUrl, "--host-url");
    const std::string archiveUrl = options.archiveUrl.value_or(options.hostUrl);
    if (options.archiveUrl) RequireBaseUrl(archiveUrl, "--archive-url");
    const std::string launcherFolder = FoldCase(options.hostUrl) + std::string(kLauncherArchive) + "/";
    if (FoldCase(archiveUrl).starts_with(launcherFolder))
        throw HostError("--archive-url " + archiveUrl + " lies in a folder \"" + std::string(kLauncherArchive) +
                        "/\" of the host address, where the host publishes the file \"" +
                        std::string(kLauncherArchive) + "\": a web root cannot hold both");
    if (!options.bootstrapUrl) return;
    const std::string& bootstrap = *options.bootstrapUrl;
    if (!IsHttpUrl(bootstrap) || !FoldCase(bootstrap).ends_with("/" + std::string(kBootstrapSuffix)))
        throw HostError("--bootstrap-url \"" + bootstrap + "\" must be the launcher's http(s) address ending in \"/" +
                        std::string(kBootstrapSuffix) + "\"");
    // The bootstrap address here equals the host address plus kBootstrapSuffix, which would need a
    // folder under the host root with the launcher archive's file name.
    if (FoldCase(bootstrap) == FoldCase(options.hostUrl) + std::string(kBootstrapSuffix))
        throw HostError("the host address " + options.hostUrl + " and the bootstrap address " + bootstrap +
                        " share one web root: the launcher archive is published as the file " + options.hostUrl +
                        std::string(kLauncherArchive) + ", while the bootstrap needs a folder of that name (" +
                        options.hostUrl + std::string(kLauncherArchive) +
                        "/host); publish the update host in a subfolder, e.g. --host-url " + options.hostUrl +
                        "update/");
}

void RequireFolder(const fs::path& folder, const char* what) {
    std::error_code error;
    if (!fs::exists(folder, error)) throw HostError(std::string(what) + " " + Quoted(folder) + " does not exist");
    if (!fs::is_directory(folder, error))
        throw HostError(std::string(what) + " " + Quoted(folder) + " is not a folder");
}

// Compares path components after weakly_canonical, so "..", and links in the parts that exist, are
// resolved first. A path counts as inside itself. Example: /srv/a/b is inside /srv/a, but /srv/ab
// is not, since whole components are matched, not characters.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    const fs::path a = fs::weakly_canonical(inner), b = fs::weakly_canonical(outer);
    auto [end, unused] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

// Example: ".\\data\\" becomes "./data/", then "data/", then "data".
std::string NormaliseSelector(std::string selector) {
    std::replace(selector.begin(), selector.end(), '\\', '/');
    while (selector.starts_with("./")) selector.erase(0, 2);
    while (!selector.empty() && selector.back() == '/') selector.pop_back();
    return selector;
}

// Matches the whole path or a folder prefix ending at a component boundary: "data" selects "data"
// and "data/x.bin" but not "database". The match is case-sensitive.
bool Selects(const std::string& selector, const std::string& relative) {
    return relative == selector ||
           (relative.size() > selector.size() && relative.starts_with(selector) && relative[selector.size()] == '/');
}

// Every selector must name a file or folder of the client: a typo must not
// silently publish a base-client file as downloadable.
std::set<std::string> Select(const std::vector<std::string>& selectors, const std::vector<ClientFile>& files,
                             const char* option) {
    std::set<std::string> chosen;
    for (const std::string& raw : selectors) {
        const std::string selector = NormaliseSelector(raw);
        bool any = false;
        for (const ClientFile& file : files)
            if (Selects(selector, file.relative)) chosen.insert(file.relative), any = true;
        if (!any) throw HostError(std::string(option) + " \"" + raw + "\" names no file of the client folder");
    }
    return chosen;
}

// Skips excluded entries and whole excluded folders, refuses links to folders and special files,
// and refuses names that would collide on Windows. The result is sorted by relative path, which
// fixes the order of the list entries.
std::vector<ClientFile> ScanClient(const fs::path& clientDir, const std::vector<std::string>& excluded) {
    std::vector<std::string> exclusions;
    for (const std::string& raw : excluded) exclusions.push_back(NormaliseSelector(raw));
    std::vector<ClientFile> files;
    std::map<std::string, std::string> folded;  // folded launcher path -> relative
    std::error_code error;
    fs::recursive_directory_iterator it(clientDir, error), end;
    if (error) throw HostError("cannot read the client folder " + Quoted(clientDir) + ": " + error.message());
    // increment(error) is used instead of ++, so a read failure during the walk becomes a
    // HostError with the system message rather than a filesystem_error.
    for (; it != end; it.increment(error)) {
        if (error) throw HostError("cannot read the client folder " + Quoted(clientDir) + ": " + error.message());
        const std::string relative = it->path().lexically_relative(clientDir).generic_string();
        const bool isExcluded = std::any_of(exclusions.begin(), exclusions.end(),
                                            [&](const std::string& e) { return Selects(e, relative); });
        if (isExcluded) {
            // Stopping recursion here means nothing under an excluded folder is visited, so
            // nothing there can trip the later checks.
            if (it->is_directory(error)) it.disable_recursion_pending();
            continue;
        }
        // By default the iterator does not descend into linked folders, so such a folder would
        // otherwise be skipped without notice.
        if (it->is_symlink(error) && it->is_directory(error))
            throw HostError("client entry \"" + relative +
                            "\" is a link to a folder; copy the folder in, or leave it out with --exclude");
        // Plain folders are passed over. Anything that is neither a folder nor a regular file,
        // such as a device, a socket or a dangling link, is refused.
        if (it->is_directory(error) || !it->is_regular_file(error)) {
            if (!it->is_directory(error))
                throw HostError("client entry \"" + relative + "\" is not a regular file; leave it out with --exclude");
            continue;
        }
        ClientFile file{relative, LauncherPath(relative), it->path(), it->file_size(error)};
        if (error) throw HostError("cannot read " + Quoted(it->path()) + ": " + error.message());
        // The first file with a given folded launcher path stays in the map; a second one is the
        // error, and both names are reported.
        const auto [previous, inserted] = folded.emplace(FoldCase(file.launcherPath), relative);
        if (!inserted)
            throw HostError("client files \"" + previous->second + "\" and \"" + relative +
                            "\" differ only in letter case; on Windows they are one file");
        files.push_back(std::move(file));
    }
    // Windows gives a file and a folder one name space: "data" and "Data\\x" meet.
    for (const ClientFile& file : files) {
        // For "Data\\x.bin" the loop cuts at each backslash and looks up the folded prefix "data";
        // if a file is registered under that folded path, the two clash.
        for (std::size_t cut = file.launcherPath.find('\\'); cut != std::string::npos;
             cut = file.launcherPath.find('\\', cut + 1)) {
            const auto clash = folded.find(FoldCase(file.launcherPath.substr(0, cut)));
            if (clash != folded.end())
                throw HostError("client file \"" + clash->second + "\" and the folder of \"" + file.relative +
                                "\" differ only in letter case; on Windows they are one name");
        }
    }
    std::sort(files.begin(), files.end(),
              [](const ClientFile& a, const ClientFile& b) { return a.relative < b.relative; });
    return files;
}

// The launcher holds each downloaded archive in memory in a 32-bit process.
void RequireDownloadableSizes(const std::vector<ClientFile>& files, const std::set<std::string>& required) {
    // Files marked --required are exempt, since required entries are never archived; the sizes
    // checked are those recorded at scan time.
    for (const ClientFile& file : files)
        if (!required.contains(file.relative) && file.size > static_cast<std::uint64_t>(limits::kMaxClientFileBytes))
            throw HostError("client file \"" + file.relative + "\" has " + std::to_string(file.size) +
                            " bytes; the launcher downloads files of at most " +
                            std::to_string(limits::kMaxClientFileBytes) +
                            " bytes (mark it --required if the base client ships it)");
}

// Build numbers are seconds since 2020-01-01 00:00 UTC, which fits "Konstrukcja"
// (a signed 32-bit number) until 2088. A number taken from the clock is never handed
// out again for a path by a later publish, whatever tree that publish starts from.
constexpr std::int64_t kBuildEpoch = 1577836800;  // 2020-01-01 00:00:00 UTC in Unix time

// Seconds since kBuildEpoch by the system clock; the value is zero or negative when the clock
// reads before that epoch.
std::int64_t BuildClock() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() - kBuildEpoch;
}

// Example: a clock reading of 150000000 and a previous highest of 150000010 give 150000011, so the
// number still rises when the clock lags. A clock at or before the epoch, or beyond the int32
// range, is refused.
std::int32_t NextBuild(std::int32_t previousHighest) {
    const std::int64_t clock = BuildClock();
    if (clock <= 0 || clock >= std::numeric_limits<std::int32_t>::max())
        throw HostError("the system clock is not set (it reads " + std::to_string(clock + kBuildEpoch) +
                        " seconds since 1970); build numbers are taken from it");
    // previousHighest + 1 would not fit in the signed 32-bit build number.
    if (previousHighest == std::numeric_limits<std::int32_t>::max())
        throw HostError("the previous list already uses the highest build number; start a new tree");
    return static_cast<std::int32_t>(std::max<std::int64_t>(clock, std::int64_t{previousHighest} + 1));
}

// Two publishes within one second would take the same number from the clock: the one
// that handed it out ends only once that second is over.
void LetBuildSecondPass(std::int32_t build) {
    // Polls every 20 ms and honours interrupts. For a build above the clock, taken from
    // previousHighest + 1, the loop ends at once.
    while (BuildClock() == build) {
        StopIfInterrupted();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A link as --out is published through: the web server serves its target, and the
// link itself stays.
fs::path ResolveOut(const fs::path& out) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(out, error))) return out;
    // canonical follows every link in the chain and fails when the final target is missing.
    const fs::path target = fs::canonical(out, error);
    if (error)
        throw HostError("--out " + Quoted(out) + " is a link whose target " + Quoted(fs::read_symlink(out, error)) +
                        " does not exist; create the folder first");
    return target;
}

// Suma for the list and CRC-32 to compare against a previous archive's directory,
// in one pass over the file.
Digest DigestFile(const ClientFile& file, Progress* progress) {
    std::ifstream in(file.source, std::ios::binary);
    if (!in) throw HostError("cannot open " + Quoted(file.source));
    // Each read asks for four kSumaBlok blocks; only the last chunk of a file can be shorter.
    std::vector<std::uint8_t> buffer(kSumaBlok * 4);
    std::uint32_t state = kSumaStart;
    uLong crc = crc32(0L, Z_NULL, 0);
    std::uint64_t done = 0;
    while (in) {
        in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<std::size_t>(in.gcount());
        if (count == 0) break;
        state = KrokiSumy(state, std::span(buffer.data(), count));
        crc = crc32(crc, buffer.data(), static_cast<uInt>(count));
        done += count;
        if (progress != nullptr) progress->partial(done);
    }
    // bad() means a read error, unlike eof, which ends every successful pass.
    if (in.bad()) throw HostError("cannot read " + Quoted(file.source));
    // Comparing the read count with the scan size catches a file that grew or shrank between
    // ScanClient and this read.
    if (done != file.size) throw HostError(Quoted(file.source) + " changed while it was being published");
    // suma is the running state XOR kSumaStart, so an empty file yields 0.
    return {static_cast<std::int32_t>(state ^ kSumaStart), static_cast<std::uint32_t>(crc)};
}

// A hard link shares storage with the previous tree. When linking fails, for example across file
// systems, the file is copied instead.
void LinkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (!error) return;
    if (!fs::copy_file(from, to, error) || error)
        throw HostError("cannot copy " + Quoted(from) + " to " + Quoted(to) + ": " + error.message());
}

// Wraps any exception from PakujDoPliku in a HostError that names the target file.
void PackText(const std::string& text, const fs::path& file) {
    try {
        PakujDoPliku(text, file.string());
    } catch (const std::exception& e) {
        throw HostError("cannot write " + Quoted(file) + ": " + e.what());
    }
}

}  // namespace

// Lines are joined with CRLF: version, website and further address, then the discord line only
// when it or any vote is set, then the ';'-joined votes. Example: votes "a" and "b" with an empty
// discord give an empty fourth line and a fifth line "a;b".
std::string VersionFileText(const PublishOptions& options) {
    std::string votes;
    for (const std::string& vote : options.votes) votes += (votes.empty() ? "" : ";") + vote;
    std::string text = options.launcherVersion + "\r\n" + options.website + "\r\n" + options.furtherAddress + "\r\n";
    if (!options.discord.empty() || !votes.empty()) text += options.discord + "\r\n";
    if (!votes.empty()) text += votes + "\r\n";
    return text;
}

PublishReport Publish(const PublishOptions& options) {
    // Every check comes before the first write.
    CheckUrls(options);
    RequireVersion(options.launcherVersion);
    RequireSingleLine(options.website, "--website");
    RequireSingleLine(options.furtherAddress, "--further-url");
    RequireSingleLine(options.discord, "--discord");
    for (const std::string& vote : options.votes) {
        RequireSingleLine(vote, "--vote");
        if (vote.empty() || vote.find(';') != std::string::npos)
            throw HostError("--vote \"" + vote + "\" must be one non-empty address without ';'");
    }
    RequireFolder(options.clientDir, "client folder");
    if (options.launcherExe && !fs::is_regular_file(*options.launcherExe))
        throw HostError("--starter " + Quoted(*options.launcherExe) + " is not a readable file");
    if (options.outDir.empty()) throw HostError("--out is missing");
    const fs::path outDir = ResolveOut(options.outDir);
    // Checked in both directions: an output inside the client would be scanned as client files,
    // and a client inside the output would be replaced by the commit.
    if (IsInside(outDir, options.clientDir) || IsInside(options.clientDir, outDir))
        throw HostError("--out " + Quoted(options.outDir) + " and the client folder " + Quoted(options.clientDir) +
                        " must not lie inside each other");

    // Previous refuses an --out that is a non-empty folder without a file list, before any client
    // file is read.
    const PublishedTree previous = PublishedTree::Previous(outDir, options.previousDir);
    const std::vector<ClientFile> files = ScanClient(options.clientDir, options.excluded);
    if (files.empty()) throw HostError("the client folder " + Quoted(options.clientDir) + " holds no files");
    // Both Select calls throw on a selector that matches no client file.
    const std::set<std::string> required = Select(options.required, files, "--required");
    const std::set<std::string> unprotected = Select(options.unprotected, files, "--unprotected");
    RequireDownloadableSizes(files, required);
    const std::string archiveUrl = options.archiveUrl.value_or(options.hostUrl);
    // Every launcher of another version replaces itself from "starter"; without one
    // each of them stops at "Starter download failed!" and never reaches the list.
    if (!options.launcherExe && !previous.hasLauncherArchive() && options.launcherVersion != kBuiltInLauncherVersion)
        throw HostError("--launcher-version " + options.launcherVersion + " differs from " +
                        std::string(kBuiltInLauncherVersion) +
                        " and no launcher archive \"starter\" is published, so every launcher would try to "
                        "update itself and fail; give the launcher of that version with --starter");

    PublishReport report;
    // The number is fixed before the staging folder exists, so a clock problem fails before
    // anything is written.
    report.build = NextBuild(previous.highestBuild());
    // Records whether any entry carries the new number; only then does the commit wait for its
    // second to pass.
    bool buildHandedOut = false;
    // From here on, any throw leaves the StagingFolder destructor to remove the partial tree.
    StagingFolder staging(outDir);

    std::uint64_t totalBytes = 0;
    for (const ClientFile& file : files) totalBytes += file.size;
    Progress progress("publish", files.size(), totalBytes, stdout, options.terminalProgress);

    std::vector<FileListEntry> entries;
    // New names must not meet a kept one, even on a case-insensitive web server.
    std::set<std::string> usedNames = previous.foldedArchiveNames();
    for (const ClientFile& file : files) {
        StopIfInterrupted();
        const Digest digest = DigestFile(file, &progress);
        FileListEntry entry;
        entry.sciezka = file.launcherPath;
        entry.suma = digest.suma;
        entry.wymagany = required.contains(file.relative);
        // Every file is protected unless it is listed with --unprotected.
        entry.chroniony = !unprotected.contains(file.relative);

        const FileListEntry* before = previous.entry(entry.sciezka);
        // sameContent also requires the same required flag, so moving a file between required and
        // downloadable gives it the new build.
        const bool sameContent = before != nullptr && before->suma == entry.suma && before->wymagany == entry.wymagany;
        // A required file gets only a build number, no archive name or location; it keeps its old
        // number only when unchanged.
        if (entry.wymagany) {
            entry.konstrukcja = sameContent ? before->konstrukcja : report.build;
            ++report.required;
        } else if (sameContent && previous.archiveMatches(*before, file.relative, file.size, digest.crc32) &&
                   !fs::exists(staging.path() / before->nazwa)) {
            // Reuse needs the same suma and flag, an archive in the previous tree whose entry has
            // this name, size and CRC-32, and no file of that name already staged. The old build
            // number and archive name are then kept, and the old archive is linked in.
            entry.konstrukcja = before->konstrukcja;
            entry.nazwa = before->nazwa;
            entry.lokalizacja = archiveUrl;
            LinkOrCopy(previous.folder() / before->nazwa, staging.path() / entry.nazwa);
            ++report.archivesReused;
        } else {
            entry.konstrukcja = report.build;
            // New names come from ArchiveName(stem, build). While the folded name clashes with a
            // kept or earlier name, "-2", "-3" and so on are added to the stem until the name is
            // free.
            const std::string stem = ArchiveStem(file.relative);
            std::string name = ArchiveName(stem, report.build);
            for (int n = 2; usedNames.contains(FoldCase(name)); ++n)
                name = ArchiveName(stem + "-" + std::to_string(n), report.build);
            usedNames.insert(FoldCase(name));
            entry.nazwa = name;
            entry.lokalizacja = archiveUrl;
            WriteSingleEntryArchive(staging.path() / name, file.relative, file.source);
            // libzip reads the file again when it writes the archive: make sure it
            // archived the content that the list's checksum describes.
            const std::optional<ArchiveEntryInfo> archived = ReadArchiveEntryInfo(staging.path() / name, file.relative);
            if (!archived || archived->size != file.size || archived->crc32 != digest.crc32)
                throw HostError(Quoted(file.source) + " changed while it was being published");
            ++report.archivesWritten;
        }
        buildHandedOut = buildHandedOut || entry.konstrukcja == report.build;
        entries.push_back(std::move(entry));
        // fileDone also clears the partial byte count that DigestFile kept setting.
        progress.fileDone(file.size);
    }
    progress.finish();
    report.files = entries.size();
    report.bytes = totalBytes;

    const fs::path launcherArchive = staging.path() / std::string(kLauncherArchive);
    if (options.launcherExe) {
        // An unchanged launcher keeps its archive, so caches along the way stay valid.
        std::error_code error;
        // A failed file_size is tested below: it makes the comparison fail, and a fresh archive is
        // written.
        const ClientFile exe{
            std::string(kLauncherEntry), {}, *options.launcherExe, fs::file_size(*options.launcherExe, error)};
        const std::optional<ArchiveEntryInfo> before =
            previous.hasLauncherArchive()
                ? ReadArchiveEntryInfo(previous.folder() / std::string(kLauncherArchive), exe.relative)
                : std::nullopt;
        // Short-circuiting runs DigestFile only when a previous archive exists and the sizes
        // match; with nullptr it draws no progress.
        if (before && !error && before->size == exe.size && before->crc32 == DigestFile(exe, nullptr).crc32) {
            LinkOrCopy(previous.folder() / std::string(kLauncherArchive), launcherArchive);
        } else {
            WriteSingleEntryArchive(launcherArchive, std::string(kLauncherEntry), *options.launcherExe);
        }
        report.launcherPublished = true;
    } else if (previous.hasLauncherArchive()) {
        // Without --starter, the previous launcher archive is carried over unchanged.
        LinkOrCopy(previous.folder() / std::string(kLauncherArchive), launcherArchive);
        report.launcherPublished = true;
        report.notes.push_back("kept the previous launcher archive \"starter\"");
    }

    // A last interrupt check before the packed files and the commit.
    StopIfInterrupted();
    // The list, version text and bootstrap file are packed only after every archive they refer to
    // is in the staging folder.
    PackText(WriteFileListText(entries), staging.path() / std::string(kFileList));
    PackText(VersionFileText(options), staging.path() / std::string(kVersionFile));
    // The bootstrap file holds only the host address.
    PackText(options.hostUrl, staging.path() / std::string(kBootstrapFile));
    // The wait is skipped when every entry kept its old number, since the new number then appears
    // nowhere in the list.
    if (buildHandedOut) LetBuildSecondPass(report.build);
    // commit comes last, so an interrupt or an error anywhere before it leaves --out as it was.
    staging.commit();
    return report;
}

}  // namespace vantora::host
