/*
 * Verifies a published update host through one Check object that Verify builds and runs once:
 * checkBootstrap, checkVersionFile, loadList, checkLauncherArchive and, when a list was loaded,
 * checkArchives, in that order. Source hides whether files come from a folder or over HTTP.
 * ScratchFolder gives one private temporary folder that archives are extracted into and emptied
 * from again. Problems collect in the VerifyReport and are printed, or go out as notes through the
 * Progress bar while archives are checked. checkVersionFile has to run before
 * checkLauncherArchive, which reads the launcher version it stores.
 */
#include "Verifier.h"

#include "Fetcher.h"
#include "FileList.h"
#include "HostLayout.h"
#include "Interrupt.h"
#include "PakerUnit.h"
#include "Progress.h"

#include "CRCUnit.h"
#include "ClientPath.h"
#include "MemoryStream.h"
#include "ZipReader.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <span>

namespace vantora::host {
namespace fs = std::filesystem;
namespace {

std::string TrimControls(std::string text) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    return text.substr(start);
}

// Splits only on CRLF, so a lone LF stays inside its line. A final CRLF adds no empty last line:
// "a\r\nb\r\n" gives {"a","b"}, while "a\r\n\r\nb" gives {"a","","b"}. Empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Callers treat an empty result as text that was not packed.
std::string Unpack(const std::vector<std::uint8_t>& bytes) {
    MemoryStream stream(bytes);
    return RozpakujStrumien(stream);
}

// A private scratch folder, removed with everything in it.
class ScratchFolder {
public:
    // mkdtemp fills in the XXXXXX in place and creates the folder readable by the owner only. A
    // failure throws, so Verify fails before any check runs.
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "starter-host-verify-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw HostError(std::string("cannot create a temporary folder: ") + std::strerror(errno));
        path_ = pattern;
    }
    // Removal errors go into `error` and are ignored, so the destructor never throws.
    ~ScratchFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Where published files come from: a folder standing for the host address, or the address itself.
class Source {
public:
    explicit Source(const VerifyOptions& options) {
        std::error_code error;
        if (IsHttpUrl(options.source)) {
            RequireBaseUrl(options.source, "the host address");
            hostUrl_ = options.source;
        } else if (options.source.find("://") != std::string::npos) {
            throw HostError("\"" + options.source + "\" is not an http:// or https:// address");
        } else if (fs::is_directory(options.source, error)) {
            folder_ = options.source;
        } else {
            throw HostError("\"" + options.source + "\" is neither a folder nor an http(s) address");
        }
    }

    bool isFolder() const { return !folder_.empty(); }
    const std::string& hostUrl() const { return hostUrl_; }
    // Over HTTP the name is appended to the address as is, with no separator added.
    std::string describe(const std::string& name) const {
        return isFolder() ? (folder_ / name).string() : hostUrl_ + name;
    }

    // Folder reads take no progress callback.
    FetchResult root(const std::string& name, const Fetcher::ProgressFn& progress = {}) {
        return isFolder() ? Fetcher::readFile(folder_ / name) : fetcher_.fetchUrl(hostUrl_ + name, progress);
    }

    // An entry's archive. A folder holds every archive it lists, whatever
    // address the list gives for them; over HTTP the listed address is used, as
    // the launcher does.
    FetchResult archive(const std::string& lokalizacja, const std::string& nazwa,
                        const Fetcher::ProgressFn& progress = {}) {
        // Only names with a slash, a backslash or exactly ".." are refused here, so a list entry
        // cannot point the folder read at another folder.
        if (isFolder()) {
            if (nazwa.find_first_of("/\\") != std::string::npos || nazwa == "..")
                return {false, {}, "the name leaves the published folder"};
            return Fetcher::readFile(folder_ / nazwa);
        }
        return fetcher_.fetchUrl(lokalizacja + nazwa, progress);
    }

private:
    fs::path folder_;
    std::string hostUrl_;
    Fetcher fetcher_;
};

// Members are built in declaration order, so a bad source throws before the scratch folder is
// created.
class Check {
public:
    Check(const VerifyOptions& options, VerifyReport& report) : options_(options), report_(report), source_(options) {}

    void run() {
        checkBootstrap();
        checkVersionFile();
        const std::optional<FileList> list = loadList();
        checkLauncherArchive();
        if (list) checkArchives(*list);
    }

private:
    // While checkArchives has a Progress bar live, problems go through it so they do not garble
    // the terminal line.
    void problem(const std::string& text) {
        report_.problems.push_back(text);
        if (progress_) {
            progress_->note("problem: " + text);
        } else {
            std::printf("problem: %s\n", text.c_str());
        }
    }

    // Also flags a successful fetch that came without a Content-Length.
    FetchResult fetchRoot(const std::string& name) {
        FetchResult result = source_.root(name);
        noteContentLength(result, source_.describe(name));
        return result;
    }

    void noteContentLength(const FetchResult& result, const std::string& where) {
        if (result.ok && result.missingContentLength)
            problem(where + ": the server sent no Content-Length, which the launcher needs for every file");
    }

    // With bootstrapUrl set, a separate Fetcher reads "host" from that address instead of the
    // source. The unpacked, trimmed text must be a base URL. Over HTTP it must also equal the
    // checked address byte for byte, so a missing trailing slash already counts as a mismatch. A
    // folder has no address to compare with.
    void checkBootstrap() {
        FetchResult fetched;
        std::string where;
        if (options_.bootstrapUrl) {
            where = *options_.bootstrapUrl;
            fetched = Fetcher().fetchUrl(where);
            noteContentLength(fetched, where);
        } else {
            where = source_.describe(std::string(kBootstrapFile));
            fetched = fetchRoot(std::string(kBootstrapFile));
        }
        if (!fetched.ok) return problem("host: " + where + " is missing or unreadable: " + fetched.error);
        const std::string address = TrimControls(Unpack(fetched.body));
        if (address.empty()) return problem("host: " + where + " is not a packed host address");
        try {
            RequireBaseUrl(address, "the address in \"host\"");
        } catch (const HostError& e) {
            return problem(std::string("host: ") + e.what());
        }
        if (!source_.isFolder() && address != source_.hostUrl()) {
            problem("host: points the launcher to " + address + ", not to the checked address " + source_.hostUrl());
        }
    }

    void checkVersionFile() {
        const FetchResult fetched = fetchRoot(std::string(kVersionFile));
        const std::string where = source_.describe(std::string(kVersionFile));
        if (!fetched.ok) return problem("info: " + where + " is missing or unreadable: " + fetched.error);
        const std::vector<std::string> lines = SplitLines(Unpack(fetched.body));
        if (lines.empty()) return problem("info: " + where + " is empty or not packed text");
        if (lines.size() < 3)
            return problem("info: has " + std::to_string(lines.size()) + " lines; the launcher needs at least 3");
        // Stored before it is judged, so even a blank version reaches checkLauncherArchive.
        report_.launcherVersion = lines[0];
        if (lines[0].empty() || TrimControls(lines[0]) != lines[0])
            problem("info: the version line \"" + lines[0] + "\" is empty or has blanks around it");
    }

    // A list with no entries counts as a failure: nullopt makes run skip checkArchives. The
    // parser's own problems are passed on as they are.
    std::optional<FileList> loadList() {
        const FetchResult fetched = fetchRoot(std::string(kFileList));
        const std::string where = source_.describe(std::string(kFileList));
        if (!fetched.ok) {
            problem("files: " + where + " is missing or unreadable: " + fetched.error);
            return std::nullopt;
        }
        FileList list = ReadFileListText(Unpack(fetched.body));
        if (list.entries.empty()) {
            problem("files: " + where + " holds no entries (empty, damaged or not packed)");
            return std::nullopt;
        }
        for (const std::string& text : list.problems) problem(text);
        return list;
    }

    void checkLauncherArchive() {
        const FetchResult fetched = fetchRoot(std::string(kLauncherArchive));
        if (!fetched.ok) {
            // A missing "starter" is a problem only when info announced a version other than the
            // built-in one. If info itself failed, launcherVersion is empty and nothing more is
            // reported.
            if (!report_.launcherVersion.empty() && report_.launcherVersion != kBuiltInLauncherVersion)
                problem("starter: missing (" + fetched.error + "), but info announces launcher version " +
                        report_.launcherVersion + ", so other launchers cannot update themselves");
            return;
        }
        const fs::path folder = scratch_.path() / "launcher";
        if (extract(fetched.body, folder, "starter")) {
            std::error_code error;
            if (!fs::is_regular_file(folder / std::string(kLauncherEntry), error))
                problem("starter: the archive holds no file \"starter\" at its root");
        }
        // Emptied so later extractions start from an empty scratch folder.
        fs::remove_all(folder);
    }

    // Any std::exception while opening or extracting becomes one "bad archive" problem, and false
    // tells the caller to skip the content checks.
    bool extract(const std::vector<std::uint8_t>& bytes, const fs::path& folder, const std::string& what) {
        fs::create_directories(folder);
        ZipReader reader;
        try {
            // The extracted copies are scratch, read once and deleted: syncing
            // each to disk would only make the check several times slower.
            reader.setFlushToDisk(false);
            reader.setPassword(std::string(kArchivePassword));
            reader.openFromMemory(bytes);
            reader.setBaseFolder(folder);
            reader.extractAll();
            reader.close();
            return true;
        } catch (const std::exception& e) {
            problem(what + ": bad archive: " + e.what());
            return false;
        }
    }

    // The launcher joins "Sciezka" to its install folder as it is: every path the
    // shared rules refuse is reported, and only accepted ones are ever joined to the
    // scratch folder.
    std::vector<std::optional<ClientPath>> checkPaths(const FileList& list) {
        // One slot per entry, left empty for entries whose path was refused. `files` keeps the
        // first entry for each collision key. `folders` keeps, for every proper parent of a path,
        // the first entry that needs it. Duplicates and launcher-file clashes are reported but
        // still get their path, so their archives are still checked.
        std::vector<std::optional<ClientPath>> paths(list.entries.size());
        std::map<std::string, std::size_t> files, folders;
        for (std::size_t k = 0; k < list.entries.size(); ++k) {
            const FileListEntry& entry = list.entries[k];
            const std::string label = "files: [" + std::to_string(k) + "] ";
            if (entry.sciezka.empty()) {
                problem(label + "has no Sciezka");
                continue;
            }
            ClientPathCheck check = checkSciezka(entry.sciezka);
            if (!check.ok()) {
                problem(label + "Sciezka \"" + entry.sciezka + "\" " + check.refusal +
                        (check.leavesFolder ? ": a launcher would place it outside its install folder"
                                            : ": a launcher cannot write it"));
                continue;
            }
            if (isLauncherOwnedPath(check.path))
                problem(label + "Sciezka \"" + entry.sciezka + "\" clashes with the launcher's own file \"" +
                        check.path.segments.front() + "\" in its folder");
            const auto [first, fresh] = files.emplace(collisionKey(check.path.segments), k);
            if (!fresh)
                problem("files: [" + std::to_string(first->second) + "] and [" + std::to_string(k) +
                        "] name the same file " + entry.sciezka);
            // Depths 1 to size-1 cover the parents only: "a/b/c" adds "a" and "a/b", not the file
            // itself.
            for (std::size_t depth = 1; depth < check.path.segments.size(); ++depth)
                folders.emplace(collisionKey(std::span(check.path.segments).first(depth)), k);
            paths[k] = std::move(check.path);
        }
        // For example, "data" listed as a file and "data/x" as an entry gives the same key in both
        // maps, and that clash is reported once.
        for (const auto& [key, k] : folders)
            if (const auto file = files.find(key); file != files.end())
                problem("files: [" + std::to_string(file->second) + "] Sciezka \"" +
                        list.entries[file->second].sciezka + "\" is a file, but [" + std::to_string(k) + "] \"" +
                        list.entries[k].sciezka + "\" needs a folder of that name");
        return paths;
    }

    void checkArchives(const FileList& list) {
        const std::vector<std::optional<ClientPath>> paths = checkPaths(list);
        // Required entries are never fetched here. Only the others are counted and size the
        // progress bar.
        std::uint64_t downloadable = 0;
        for (const FileListEntry& entry : list.entries)
            if (!entry.wymagany) ++downloadable;
        report_.entries = list.entries.size();
        report_.required = list.entries.size() - downloadable;

        Progress progress("verify", downloadable, 0, stdout, options_.terminalProgress);
        progress_ = &progress;
        for (std::size_t k = 0; k < list.entries.size(); ++k) {
            const FileListEntry& entry = list.entries[k];
            if (entry.wymagany) continue;
            if (!paths[k]) {  // reported above
                // Refused paths still tick the bar, so the count can reach its total.
                progress.fileDone(0);
                continue;
            }
            // An interrupt stops at the next downloadable entry. finish() still runs after the
            // loop.
            if (InterruptRequested()) {
                problem("interrupted before every archive was checked");
                break;
            }
            const std::string label = entry.sciezka;
            if (entry.nazwa.empty()) {
                problem(label + ": the list names no archive (Nazwa)");
                progress.fileDone(0);
                continue;
            }
            // Built before validation so that every message can quote the full address.
            const std::string url = entry.lokalizacja + entry.nazwa;
            try {
                RequireBaseUrl(entry.lokalizacja, "its Lokalizacja");
            } catch (const HostError& e) {
                problem(label + ": " + e.what());
                // Over HTTP a bad Lokalizacja leaves no usable address, so the entry is skipped. A
                // folder lookup ignores Lokalizacja, so the archive is still checked there.
                if (!source_.isFolder()) {
                    progress.fileDone(0);
                    continue;
                }
            }
            const FetchResult fetched =
                source_.archive(entry.lokalizacja, entry.nazwa, [&](std::uint64_t bytes) { progress.partial(bytes); });
            if (!fetched.ok) {
                problem(label + ": archive " + url + " is missing or unreadable: " + fetched.error);
                progress.fileDone(0);
                continue;
            }
            noteContentLength(fetched, url);
            ++report_.archivesChecked;
            report_.archiveBytes += fetched.body.size();
            // The same folder serves every entry and is removed after each one, so files left by
            // an earlier archive cannot satisfy this check.
            const fs::path folder = scratch_.path() / "entry";
            if (extract(fetched.body, folder, label + ": " + entry.nazwa)) {
                fs::path extracted = folder;
                for (const std::string& segment : paths[k]->segments)
                    extracted /= fs::path(std::u8string(segment.begin(), segment.end()));
                std::error_code error;
                if (!fs::is_regular_file(extracted, error)) {
                    problem(label + ": archive " + entry.nazwa + " does not hold this file");
                } else if (const std::int32_t suma = SumaPliku(extracted); suma != entry.suma) {
                    problem(label + ": wrong checksum: the list says " + std::to_string(entry.suma) + ", archive " +
                            entry.nazwa + " gives " + std::to_string(suma));
                }
            }
            fs::remove_all(folder);
            progress.fileDone(fetched.body.size());
        }
        // progress_ is cleared before the local Progress goes out of scope, so later problem calls
        // never reach a destroyed bar.
        progress.finish();
        progress_ = nullptr;
    }

    const VerifyOptions& options_;
    VerifyReport& report_;
    Source source_;
    ScratchFolder scratch_;
    // Not owned; set only while checkArchives runs.
    Progress* progress_ = nullptr;
};

}  // namespace

// Throws HostError only for a bad source or a scratch-folder failure. Everything else ends up as a
// problem in the report.
VerifyReport Verify(const VerifyOptions& options) {
    VerifyReport report;
    Check(options, report).run();
    return report;
}

}  // namespace vantora::host
