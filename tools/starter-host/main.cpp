// starter-host: the operator's tool for the update host. Each subcommand lives in
// a file of its own and is registered by one line in the table below.
#include "HostCommands.h"
#include "PackCommands.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// One row of the dispatch table: the word typed after starter-host, the handler that receives the
// remaining arguments, and the text shown in the usage list.
struct Subcommand {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
    const char* usage;
};

// The order of the rows is the order of the usage list.
constexpr Subcommand kSubcommands[] = {
    {"pack", vantora::host::RunPack, "pack [--mode good|fast|auto] IN OUT   pack a file's bytes"},
    {"unpack", vantora::host::RunUnpack, "unpack IN OUT                         unpack a packed file's bytes"},
    {"advise", vantora::host::RunAdvise, "advise IN                             recommend a packing mode for IN"},
    {"sum", vantora::host::RunSum, "sum FILE...                           print each file's checksum (Suma)"},
    {"publish", vantora::host::RunPublish,
     "publish CLIENT_DIR --out DIR ...      publish a client as an update host tree"},
    {"verify", vantora::host::RunVerify, "verify DIR|URL                        check a published update host"},
};

// Prints the general usage line and then one line per table row.
void printUsage(std::FILE* to) {
    std::fputs("usage: starter-host COMMAND [ARGS...]   (COMMAND --help for details)\n", to);
    for (const Subcommand& command : kSubcommands) std::fprintf(to, "  starter-host %s\n", command.usage);
}

}  // namespace

// Exit codes: 0 for help or a successful command, 2 for no command or an unknown one, and
// otherwise whatever the handler returns.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("starter-host: error: no command given\n", stderr);
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    // These three spellings print the usage to stdout with exit 0; any other word must match a
    // table row.
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    for (const Subcommand& command : kSubcommands) {
        if (name != command.name) continue;
        // The handler gets only the words after the command name. Any std::exception that escapes
        // the handler still becomes one error line and exit code 2.
        try {
            return command.run(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "starter-host %s: error: %s\n", command.name, error.what());
            return 2;
        }
    }
    std::fprintf(stderr, "starter-host: error: unknown command \"%s\"\n", name.c_str());
    printUsage(stderr);
    return 2;
}
