/*
 * Implements the publish subcommand. It reads CLIENT_DIR and the options into a PublishOptions and
 * hands them to the Publish overload that takes those options. It then prints that call's notes
 * and a one-line summary from its PublishReport. Any exception, including a missing required
 * option, reaches GuardCommand, which prints one error line and returns exit code 2. Help exits 0
 * before any other check, so it works even without the required options.
 */
#include "HostCommands.h"

#include "CommandLine.h"
#include "HostLayout.h"
#include "Interrupt.h"
#include "Publisher.h"

#include <unistd.h>

#include <cstdio>

namespace vantora::host {
namespace {

constexpr const char* kPublishHelp =
    "usage: starter-host publish CLIENT_DIR --out DIR --host-url URL [options]\n"
    "Publishes the client folder as an update host tree in DIR: the packed file list\n"
    "\"files\", one encrypted archive per downloadable file, the packed version file\n"
    "\"info\", the launcher archive \"starter\" and the packed bootstrap file \"host\"\n"
    "(serve DIR at URL; put \"host\" at the launcher's .../starter/host address).\n"
    "The tree is built beside DIR and replaces it only when complete; publish owns DIR:\n"
    "files of your own in it are dropped. A DIR that exists and is not a published tree\n"
    "is refused. When DIR is a link, the folder it points to is replaced and the link stays.\n"
    "\n"
    "Incremental: against --previous, or DIR itself when it holds a tree, an unchanged\n"
    "file keeps its build number (Konstrukcja) and its archive file; changed and new\n"
    "files get one new build number above every earlier one: the publish time in seconds\n"
    "since 2020 (UTC), so a build number is never handed out twice for a path, not even\n"
    "by a publish into a fresh DIR.\n"
    "\n"
    "  --out DIR              where the tree goes (required)\n"
    "  --host-url URL         the update host address, http(s), ending in \"/\" (required)\n"
    "  --archive-url URL      where the archives will be served (Lokalizacja); default --host-url\n"
    "  --bootstrap-url URL    the launcher's bootstrap address (.../starter/host); when given,\n"
    "                         a layout where it would collide with the \"starter\" file is refused\n"
    "  --previous DIR         the published tree to compare with (default: DIR when it holds one)\n"
    "  --launcher-version V   info line 0, the current launcher version (default: the version\n"
    "                         this tool was built with); any other version needs --starter,\n"
    "                         or a previous tree that holds \"starter\"\n"
    "  --website URL          info line 1, the web site button\n"
    "  --further-url URL      info line 2\n"
    "  --discord URL          info line 3, the Discord button\n"
    "  --vote URL             info line 4, the vote button; repeat for several\n"
    "  --starter FILE         the launcher executable to publish as \"starter\"\n"
    "                         (default: keep the previous tree's)\n"
    "  --required PATH        a client file, or a folder of them, that belongs to the base\n"
    "                         client (Wymagany=1: listed, never downloaded, no archive); repeatable\n"
    "  --unprotected PATH     a file or folder whose content is not checked (Chroniony=0); repeatable\n"
    "  --exclude PATH         a file or folder left out of the list; repeatable\n"
    "  --required-list FILE, --unprotected-list FILE, --exclude-list FILE\n"
    "                         the same, one PATH per line ('#' starts a comment)\n"
    "PATHs are relative to CLIENT_DIR, with \"/\" or \"\\\" separators.\n";

// Collects every value of --OPTION first, then every line of each --OPTION-list file, in the order
// the files were given. For example, "--required a --required-list r.txt" with r.txt holding b and
// c gives a, b, c.
std::vector<std::string> Paths(const CommandLine& line, const std::string& option) {
    std::vector<std::string> paths = line.all(option);
    for (const std::string& listFile : line.all(option + "-list"))
        for (std::string& path : ReadListFile(listFile)) paths.push_back(std::move(path));
    return paths;
}

// A required single-valued option; its absence becomes a HostError that names the option.
std::string Required(const CommandLine& line, const std::string& option) {
    const std::optional<std::string> value = line.single(option);
    if (!value) throw HostError("--" + option + " is missing (see --help)");
    return *value;
}

int Publish(const std::vector<std::string>& args) {
    const CommandLine line(args,
                           {"out", "host-url", "archive-url", "bootstrap-url", "previous", "launcher-version",
                            "website", "further-url", "discord", "vote", "starter", "required", "required-list",
                            "unprotected", "unprotected-list", "exclude", "exclude-list"},
                           {"help"});
    if (line.flag("help")) {
        std::fputs(kPublishHelp, stdout);
        return 0;
    }
    // Zero or several positionals are refused the same way: exactly one CLIENT_DIR is accepted.
    if (line.positional().size() != 1) throw HostError("give exactly one CLIENT_DIR (see --help)");
    PublishOptions options;
    options.clientDir = line.positional().front();
    options.outDir = Required(line, "out");
    options.hostUrl = Required(line, "host-url");
    options.archiveUrl = line.single("archive-url");
    options.bootstrapUrl = line.single("bootstrap-url");
    if (const auto previous = line.single("previous")) options.previousDir = *previous;
    options.launcherVersion = line.single("launcher-version").value_or(std::string(kBuiltInLauncherVersion));
    options.website = line.single("website").value_or("");
    options.furtherAddress = line.single("further-url").value_or("");
    options.discord = line.single("discord").value_or("");
    options.votes = line.all("vote");
    if (const auto starter = line.single("starter")) options.launcherExe = *starter;
    options.required = Paths(line, "required");
    options.unprotected = Paths(line, "unprotected");
    options.excluded = Paths(line, "exclude");
    // Progress is drawn only when stdout is a terminal, so piped or redirected output carries only
    // the notes and the summary.
    options.terminalProgress = isatty(fileno(stdout)) != 0;
    // Runs only after every argument has been parsed and checked, so usage errors are reported
    // before the long publish starts.
    CatchInterrupts();

    // Resolves to the Publish overload that takes PublishOptions, not to this function, because
    // the argument type differs.
    const PublishReport report = Publish(options);
    for (const std::string& note : report.notes) std::printf("note: %s\n", note.c_str());
    // For example, 3 archives at build 5 gives "3 archives written at build 5", 1 gives the
    // singular "archive", and 0 gives "no archive written" with no build number.
    const std::string written = report.archivesWritten > 0
                                    ? std::to_string(report.archivesWritten) +
                                          (report.archivesWritten == 1 ? " archive" : " archives") +
                                          " written at build " + std::to_string(report.build)
                                    : std::string("no archive written");
    // For example: "published 40 files (2 required) to out: 3 archives written at build 5, 35
    // kept, launcher archive included".
    std::printf("published %zu files (%zu required) to %s: %s, %zu kept%s\n", report.files, report.required,
                options.outDir.string().c_str(), written.c_str(), report.archivesReused,
                report.launcherPublished ? ", launcher archive included" : "");
    return 0;
}

}  // namespace

// GuardCommand turns any exception thrown by Publish into one stderr line and exit code 2.
int RunPublish(const std::vector<std::string>& args) { return GuardCommand("publish", Publish, args); }

}  // namespace vantora::host
