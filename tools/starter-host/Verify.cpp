/*
 * Implements the verify subcommand. It takes one DIR or URL and an optional --bootstrap-url and
 * fills a VerifyOptions from them. It runs Verify on those options and prints one summary line
 * from the report: entry, required and archive counts, the archive bytes and the launcher version.
 * The exit code is 0 when the report is ok, 1 when it holds problems, and 2 through GuardCommand
 * on usage errors or exceptions.
 */
#include "HostCommands.h"

#include "CommandLine.h"
#include "HostLayout.h"
#include "Interrupt.h"
#include "Progress.h"
#include "Verifier.h"

#include <unistd.h>

#include <cstdio>

namespace vantora::host {
namespace {

constexpr const char* kVerifyHelp =
    "usage: starter-host verify DIR|URL [--bootstrap-url URL]\n"
    "Checks a published update host as the launcher uses it: \"host\", \"info\", \"files\",\n"
    "\"starter\" and every client file's archive, which is extracted with the launcher's\n"
    "own archive reader and compared against the list's checksum (Suma).\n"
    "DIR is a published tree on disk (its archives are read from it, whatever address\n"
    "the list gives); URL is the update host address (ending in \"/\").\n"
    "  --bootstrap-url URL  fetch \"host\" from the launcher's bootstrap address instead of\n"
    "                       from the tree\n"
    "Prints every problem and a summary; exits 1 when anything is wrong.\n"
    "Archives are extracted one at a time under $TMPDIR (default /tmp); a RAM disk there\n"
    "(TMPDIR=/dev/shm) makes the check much faster on disks that sync or discard eagerly.\n";

int Verify(const std::vector<std::string>& args) {
    const CommandLine line(args, {"bootstrap-url"}, {"help"});
    if (line.flag("help")) {
        std::fputs(kVerifyHelp, stdout);
        return 0;
    }
    // Exactly one source is accepted; whether it is a folder or an address is left to Verify.
    if (line.positional().size() != 1) throw HostError("give exactly one DIR or URL (see --help)");
    VerifyOptions options;
    options.source = line.positional().front();
    options.bootstrapUrl = line.single("bootstrap-url");
    // Progress is drawn only when stdout is a terminal.
    options.terminalProgress = isatty(fileno(stdout)) != 0;
    // Runs only after the arguments have been checked, just before the long verification.
    CatchInterrupts();

    // Resolves to the Verify overload that takes VerifyOptions.
    const VerifyReport report = Verify(options);
    // The line is left open after the colon; one of the two branches below ends it.
    std::printf("verify: %zu entries (%zu required), %zu archives checked (%s), launcher version \"%s\": ",
                report.entries, report.required, report.archivesChecked, FormatBytes(report.archiveBytes).c_str(),
                report.launcherVersion.c_str());
    if (report.ok()) {
        std::printf("no problems\n");
        return 0;
    }
    // For example, 1 gives "1 problem" and 3 gives "3 problems".
    std::printf("%zu problem%s\n", report.problems.size(), report.problems.size() == 1 ? "" : "s");
    return 1;
}

}  // namespace

int RunVerify(const std::vector<std::string>& args) { return GuardCommand("verify", Verify, args); }

}  // namespace vantora::host
