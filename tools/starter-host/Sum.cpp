/*
 * Implements the sum subcommand and GuardCommand, the exception wrapper that the sum, publish and
 * verify subcommands go through. Sum prints each named file's list checksum as a signed decimal,
 * two blanks and the name. A file that is missing, not regular or unreadable gets an error line,
 * and the remaining files are still processed. The exit code is 1 when any file failed and 0
 * otherwise. Usage errors are thrown and leave through GuardCommand with code 2.
 */
#include "HostCommands.h"

#include "CommandLine.h"
#include "HostLayout.h"

#include "CRCUnit.h"

#include <cstdio>
#include <exception>
#include <filesystem>

namespace vantora::host {
namespace {

constexpr const char* kSumHelp =
    "usage: starter-host sum FILE...\n"
    "Prints each file's checksum as the file list's \"Suma\" holds it (a signed decimal),\n"
    "followed by two blanks and the file name.\n";

int Sum(const std::vector<std::string>& args) {
    // Takes no valued options and only the help flag.
    const CommandLine line(args, {}, {"help"});
    if (line.flag("help")) {
        std::fputs(kSumHelp, stdout);
        return 0;
    }
    // With no FILE given, the HostError leaves through GuardCommand with exit code 2, not 1.
    if (line.positional().empty()) throw HostError("no FILE given (see --help)");
    // 1 marks that at least one file failed; the loop still goes on to the remaining files.
    int result = 0;
    for (const std::string& name : line.positional()) {
        std::error_code error;
        // The error_code overload keeps a missing path from throwing. Directories and other
        // non-regular entries are refused here as well.
        if (!std::filesystem::is_regular_file(name, error)) {
            std::fprintf(stderr, "starter-host sum: error: \"%s\" is not a readable file\n", name.c_str());
            result = 1;
            continue;
        }
        try {
            // SumaPliku gives the signed 32-bit value that the list stores, so large sums print
            // negative, e.g. "-1234567  a.bin".
            std::printf("%d  %s\n", SumaPliku(name), name.c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "starter-host sum: error: %s\n", e.what());
            result = 1;
        }
    }
    return result;
}

}  // namespace

// Runs one subcommand body. Any exception becomes the single line "starter-host CMD: error: ..."
// and exit code 2; a normal return passes the body's own code through unchanged.
int GuardCommand(const char* command, int (*body)(const std::vector<std::string>&),
                 const std::vector<std::string>& args) {
    try {
        return body(args);
    } catch (const std::exception& e) {
        // Flushes what the body already printed, so that output appears before the error line when
        // stdout and stderr share a terminal.
        std::fflush(stdout);
        std::fprintf(stderr, "starter-host %s: error: %s\n", command, e.what());
    } catch (...) {
        std::fflush(stdout);
        std::fprintf(stderr, "starter-host %s: error: unexpected failure\n", command);
    }
    return 2;
}

int RunSum(const std::vector<std::string>& args) { return GuardCommand("sum", Sum, args); }

}  // namespace vantora::host
