// starter-host pack, unpack and advise, run as the operator runs them.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;

// The result of one tool run; exitCode is -1 when popen could not start the process or the process
// did not exit normally.
struct ToolRun {
    int exitCode;
    std::string output;  // stdout and stderr together
};

// Wraps arg in single quotes for the shell and turns each embedded quote into '\'' so that a'b
// becomes 'a'\''b'.
std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the binary at STARTER_HOST_PATH through the shell with 2>&1, so output holds stdout and
// stderr interleaved in one string.
ToolRun starterHost(const std::vector<std::string>& args) {
    std::string command = quoted(STARTER_HOST_PATH);
    for (const std::string& arg : args) command += " " + quoted(arg);
    command += " 2>&1";
    ToolRun run{-1, ""};
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
    const int status = pclose(pipe);
    // pclose returns the wait status, and WEXITSTATUS extracts the exit code only for a normal
    // exit.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each test gets its own TestFolder, and every file name is resolved inside it through path.
class StarterHostPack : public ::testing::Test {
protected:
    vantora::test::TestFolder folder_;
    // Declared after folder_ so the reference binds to an already constructed folder; swapping the
    // two members would bind it to an unconstructed object.
    const fs::path& dir_ = folder_.path();
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Counts direct entries, subfolders included, so tests can detect temporary or partial files
    // left behind.
    std::size_t filesInDir() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
};

// Builds 3000 short sections with CRLF line ends, in which the value cycles through 97 variants.
std::string sampleText() {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "[" + std::to_string(i) + "]\r\nPlik=system\\f" + std::to_string(i % 97) + ".u\r\n";
    return text;
}

TEST_F(StarterHostPack, EveryModeRoundTripsTheBytesAsTheyAre) {
    // Appends 18 bytes that start with NUL, 0x01 and 0xFF, so the round trip must preserve binary
    // data and not only text lines.
    const std::string original = sampleText() + std::string("\0\x01\xFF no text rules\n", 18);
    writeFile(path("plain"), original);
    for (const char* mode : {"good", "fast", "auto"}) {
        SCOPED_TRACE(mode);
        const ToolRun packed = starterHost({"pack", "--mode", mode, path("plain"), path("packed")});
        ASSERT_EQ(packed.exitCode, 0) << packed.output;
        // The first four bytes tag the format: fast writes WRZL, while good and, for this text,
        // auto write !HZL.
        const std::string tag = readFile(path("packed")).substr(0, 4);
        EXPECT_EQ(tag, std::string(mode) == "fast" ? "WRZL" : "!HZL");
        const ToolRun unpacked = starterHost({"unpack", path("packed"), path("back")});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
        EXPECT_EQ(readFile(path("back")), original);
    }
    // Every mode reuses the names plain, packed and back, so exactly three files remain; any extra
    // file would be a leftover.
    EXPECT_EQ(filesInDir(), 3u);
}

TEST_F(StarterHostPack, DefaultModeIsGoodAndAutoFollowsTheAdvice) {
    // With 200000 zero bytes, the default mode still writes !HZL, while auto follows the advice
    // given for zeros and writes WRZL.
    writeFile(path("zeros"), std::string(200000, '\0'));
    ASSERT_EQ(starterHost({"pack", path("zeros"), path("good")}).exitCode, 0);
    EXPECT_EQ(readFile(path("good")).substr(0, 4), "!HZL");
    ASSERT_EQ(starterHost({"pack", "--mode=auto", path("zeros"), path("auto")}).exitCode, 0);
    EXPECT_EQ(readFile(path("auto")).substr(0, 4), "WRZL");
}

TEST_F(StarterHostPack, AdvisePrintsTheModeAndTheReason) {
    writeFile(path("zeros"), std::string(200000, '\0'));
    writeFile(path("small"), "abc");
    const ToolRun zeros = starterHost({"advise", path("zeros")});
    EXPECT_EQ(zeros.exitCode, 0);
    // The output is the mode, a tab and the tool's reason text, compared byte for byte, including
    // the double space before small file.
    EXPECT_EQ(zeros.output, "fast\tLzrw1 recommends FAST compression : 0%.\n");
    const ToolRun small = starterHost({"advise", path("small")});
    EXPECT_EQ(small.exitCode, 0);
    EXPECT_EQ(small.output, "good\tLzrw1 recommends GOOD compression :  small file !!\n");
}

// One row of the failure table; its name becomes the test name, and messagePart must appear
// somewhere in the tool's output.
struct FailureCase {
    const char* name;
    std::vector<std::string> args;  // "@x" stands for the file x in the test folder
    std::string messagePart;
};

// Parameterised over FailureCase while reusing the fixture's folder and helpers.
class StarterHostPackFailures : public StarterHostPack, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StarterHostPackFailures, OneLineErrorNonZeroExitAndNoOutput) {
    writeFile(path("plain"), sampleText());
    ASSERT_EQ(starterHost({"pack", path("plain"), path("packed")}).exitCode, 0);
    const std::string packed = readFile(path("packed"));
    // Holds half of a valid packed file, which the table expects to fail with sizes do not match.
    writeFile(path("truncated"), packed.substr(0, packed.size() / 2));
    writeFile(path("foreign"), "<html>not found</html>");
    writeFile(path("out"), "previous content");
    fs::create_directories(dir_ / "folder");
    // Six entries exist at this point (plain, packed, truncated, foreign, out and folder), and a
    // failing command must leave that count unchanged.
    const std::size_t before = filesInDir();

    std::vector<std::string> args;
    // An argument @name becomes the path of name in the test folder, and every other argument is
    // passed as written.
    for (const std::string& arg : GetParam().args) args.push_back(arg[0] == '@' ? path(arg.substr(1)) : arg);
    const ToolRun run = starterHost(args);
    EXPECT_EQ(run.exitCode, 2);
    // rfind at position 0 checks that the output starts with starter-host.
    EXPECT_EQ(run.output.rfind("starter-host", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(GetParam().messagePart), std::string::npos) << run.output;
    EXPECT_EQ(filesInDir(), before) << "a temporary or partial file was left behind";
    // out already held content before the run, so a failed command must neither truncate nor
    // replace an existing output file.
    EXPECT_EQ(readFile(path("out")), "previous content");
}

INSTANTIATE_TEST_SUITE_P(
    Table, StarterHostPackFailures,
    ::testing::Values(FailureCase{"PackMissingInput", {"pack", "@absent", "@out"}, "no such file"},
                      FailureCase{"PackFolderAsInput", {"pack", "@folder", "@out"}, "not a regular file"},
                      FailureCase{"PackIntoMissingFolder", {"pack", "@plain", "@nowhere/out"}, "does not exist"},
                      FailureCase{"PackBadMode", {"pack", "--mode", "best", "@plain", "@out"}, "--mode must be"},
                      FailureCase{"PackMissingArgument", {"pack", "@plain"}, "missing arguments"},
                      FailureCase{"UnpackMissingInput", {"unpack", "@absent", "@out"}, "no such file"},
                      FailureCase{"UnpackTruncated", {"unpack", "@truncated", "@out"}, "sizes do not match"},
                      FailureCase{"UnpackForeign", {"unpack", "@foreign", "@out"}, "no valid header"},
                      FailureCase{"UnpackUnknownOption", {"unpack", "--fast", "@packed", "@out"}, "unknown option"},
                      FailureCase{"AdviseMissingInput", {"advise", "@absent"}, "no such file"},
                      FailureCase{"UnknownCommand", {"squash", "@plain"}, "unknown command"},
                      FailureCase{"NoCommand", {}, "usage"}),
    [](const auto& info) { return std::string(info.param.name); });

// Root reads every file whatever its permissions: as root the tool runs as "nobody",
// so the file really cannot be opened.
ToolRun starterHostWithoutPrivileges(const std::vector<std::string>& args) {
    // Without root, the file's empty permissions already block this user, so the ordinary run is
    // enough.
    if (geteuid() != 0) return starterHost(args);
    int output[2];
    if (pipe(output) != 0) return {-1, "pipe failed"};
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        // Supplementary groups are dropped first because after setuid the process can no longer
        // change them; exit 126 marks a failed drop and 127 a failed exec, both distinct from the
        // tool's own 2.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(STARTER_HOST_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(STARTER_HOST_PATH, argv.data());
        _exit(127);
    }
    close(output[1]);
    ToolRun run{-1, ""};
    char buffer[4096];
    // The parent closed its write end first, so read returns 0 once the child has exited and
    // closed the last write end.
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, got);
    close(output[0]);
    int status = 0;
    // exitCode stays -1 if fork failed, the wait failed or the child ended by a signal.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

TEST_F(StarterHostPack, UnreadableInputIsReported) {
    writeFile(path("locked"), "data");
    // The file has no permission bits at all, so only root could open it, which is why the run
    // goes through starterHostWithoutPrivileges.
    fs::permissions(path("locked"), fs::perms::none);
    // The unprivileged run writes nothing, but must reach the file.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const ToolRun run = starterHostWithoutPrivileges({"pack", path("locked"), path("out")});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("unreadable"), std::string::npos) << run.output;
    // A failure on the input must not create the output file.
    EXPECT_FALSE(fs::exists(path("out")));
}

}  // namespace
