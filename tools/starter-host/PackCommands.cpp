/*
 * Implements the pack, unpack and advise subcommands of starter-host around the Tlzrw1 component.
 * Each Run function goes through guarded, which parses options, prints help, checks the number of
 * positional arguments and turns every exception into one stderr line with exit code 2. Pack and
 * unpack write through writeAtomically, so OUT is replaced only by a complete result, and a
 * failure removes its temporary file.
 */
#include "PackCommands.h"

#include "LZRW1.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vantora::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPackHelp =
    "usage: starter-host pack [--mode good|fast|auto] IN OUT\n"
    "Packs IN's bytes as they are into the packed stream format (default mode good;\n"
    "auto lets the mode advice choose).\n";
constexpr const char* kUnpackHelp =
    "usage: starter-host unpack IN OUT\n"
    "Writes the bytes packed in IN as they are; damaged input is an error.\n";
constexpr const char* kAdviseHelp =
    "usage: starter-host advise IN\n"
    "Prints the mode the advice recommends for IN and its reason.\n";

// Marks errors in the command line itself, which guarded reports with a hint to see --help.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Arguments {
    std::vector<std::string> positional;
    std::optional<std::string> mode;
    bool help = false;
};

// Anything not starting with "--" is positional, as is everything after a lone "--", so "-" or
// "-x" count as file names. --mode takes its value either as the next argument or after "=";
// ["--mode=fast", "a", "b"] gives mode fast and two positionals. Without takesMode, --mode is an
// unknown option.
Arguments parse(const std::vector<std::string>& args, bool takesMode) {
    Arguments out;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            out.positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            out.help = true;
        } else if (takesMode && (arg == "--mode" || arg.rfind("--mode=", 0) == 0)) {
            if (out.mode) throw UsageError("--mode given twice");
            if (arg == "--mode") {
                if (++i == args.size()) throw UsageError("--mode needs a value");
                out.mode = args[i];
            } else {
                out.mode = arg.substr(7);
            }
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    return out;
}

// Checks existence, file type and that fopen can open the file, so the error names the cause
// before the component runs; the error_code overload keeps fs::status from throwing.
void requireReadableFile(const std::string& name) {
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (!fs::exists(status)) throw std::runtime_error("cannot read " + name + ": no such file");
    if (!fs::is_regular_file(status)) throw std::runtime_error("cannot read " + name + ": not a regular file");
    if (std::FILE* probe = std::fopen(name.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        throw std::runtime_error("cannot read " + name + ": permission denied or unreadable");
    }
}

// A name beside `target` that nothing else uses; the caller renames it into place.
fs::path temporaryBeside(const fs::path& target) {
    // A bare name such as "out.bin" has no parent, so the current folder is used.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw std::runtime_error("cannot write " + target.string() + ": folder " + folder.string() + " does not exist");
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A hidden name such as ".out.bin.part123456" in the target's own folder, so the later
        // rename stays within one file system.
        fs::path candidate = folder / ("." + target.filename().string() + ".part" + std::to_string(random() % 1000000));
        if (!fs::exists(candidate, error)) return candidate;
    }
    // After 100 names that were all taken, it gives up.
    throw std::runtime_error("cannot write " + target.string() + ": no free temporary name");
}

// Runs `write` into a temporary file and moves it over `target` only when it succeeded.
template <typename Write>
void writeAtomically(const fs::path& target, Write&& write) {
    const fs::path temporary = temporaryBeside(target);
    try {
        write(temporary.string());
        // rename replaces an existing target, so OUT is overwritten only after write returned.
        fs::rename(temporary, target);
    } catch (...) {
        std::error_code ignored;
        // The error code is ignored so a failed removal cannot hide the original exception, which
        // is rethrown.
        fs::remove(temporary, ignored);
        throw;
    }
}

int guarded(const char* command, const char* help, const std::vector<std::string>& args, int (*body)(const Arguments&),
            bool takesMode, std::size_t positionalCount) {
    try {
        const Arguments parsed = parse(args, takesMode);
        if (parsed.help) {
            std::fputs(help, stdout);
            return 0;
        }
        // The count must match exactly: pack and unpack need 2, advise needs 1.
        if (parsed.positional.size() != positionalCount)
            throw UsageError(parsed.positional.size() < positionalCount ? "missing arguments" : "too many arguments");
        return body(parsed);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "starter-host %s: error: %s (see --help)\n", command, error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "starter-host %s: error: %s\n", command, error.what());
    }
    return 2;
}

TCompressMode modeNamed(const std::optional<std::string>& name) {
    // No --mode means good.
    if (!name || *name == "good") return TCompressMode::Good;
    if (*name == "fast") return TCompressMode::Fast;
    if (*name == "auto") return TCompressMode::Auto;
    throw UsageError("--mode must be good, fast or auto, not " + *name);
}

// Any mode other than Fast is printed as good.
const char* modeText(TCompressMode mode) { return mode == TCompressMode::Fast ? "fast" : "good"; }

int pack(const Arguments& args) {
    const TCompressMode mode = modeNamed(args.mode);
    const std::string& in = args.positional[0];
    const std::string& out = args.positional[1];
    requireReadableFile(in);
    Tlzrw1 component;
    component.Visible = false;
    component.CompressMode = mode;
    component.InputFile = in;
    TCompressMode used = mode;
    // Auto is resolved by Advise before anything is written, and the chosen mode is both used and
    // reported.
    if (mode == TCompressMode::Auto) used = component.Advise();
    component.CompressMode = used;
    std::int32_t written = 0;
    writeAtomically(out, [&](const std::string& temporary) {
        component.OutputFile = temporary;
        written = component.Compress();
    });
    // The input size comes from the file system, the output size from the value Compress returned.
    std::printf("packed %s (%lld bytes) into %s (%d bytes, mode %s)\n", in.c_str(),
                static_cast<long long>(fs::file_size(in)), out.c_str(), written, modeText(used));
    return 0;
}

int unpack(const Arguments& args) {
    const std::string& in = args.positional[0];
    const std::string& out = args.positional[1];
    requireReadableFile(in);
    Tlzrw1 component;
    component.Visible = false;
    component.InputFile = in;
    std::int32_t written = 0;
    writeAtomically(out, [&](const std::string& temporary) {
        component.OutputFile = temporary;
        // File mode reports damaged input (the temporary file is removed) where
        // stream mode would keep what decoded.
        try {
            written = component.Decompress();
        } catch (const std::exception& error) {
            // Adds the input name to the message; writeAtomically then removes the temporary file,
            // and guarded prints the message with exit code 2.
            throw std::runtime_error("cannot unpack " + in + ": " + error.what());
        }
    });
    std::printf("unpacked %s into %s (%d bytes)\n", in.c_str(), out.c_str(), written);
    return 0;
}

int advise(const Arguments& args) {
    const std::string& in = args.positional[0];
    requireReadableFile(in);
    Tlzrw1 component;
    component.InputFile = in;
    const TCompressMode mode = component.Advise();
    // Tab-separated, so scripts can split the mode from its reason.
    std::printf("%s\t%s\n", modeText(mode), component.StatusText().c_str());
    return 0;
}

}  // namespace

// Only pack takes --mode; the others reject it as an unknown option.
int RunPack(const std::vector<std::string>& args) { return guarded("pack", kPackHelp, args, pack, true, 2); }
int RunUnpack(const std::vector<std::string>& args) { return guarded("unpack", kUnpackHelp, args, unpack, false, 2); }
int RunAdvise(const std::vector<std::string>& args) { return guarded("advise", kAdviseHelp, args, advise, false, 1); }

}  // namespace vantora::host
