// The client-path rules as the update engine meets them in a file list's "Sciezka":
// what a launcher may write, what it must refuse, and which refusals point outside
// the install folder. The archive's entry-name tests cover the same rules as names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientPath.h"

namespace vantora {
namespace {

TEST(ClientPathNames, SciezkaAcceptedAsTheLauncherWritesIt) {
    struct Case {
        const char* sciezka;
        std::vector<std::string> segments;
    };
    // Each case pairs a Sciezka with the segments it must yield. Either separator splits, and
    // empty and '.' segments drop out. Names that only look like device names, such as com10 or
    // lpt, are allowed.
    const Case cases[] = {
        {"system\\tn.exe", {"system", "tn.exe"}},
        {"system/Option.ini", {"system", "Option.ini"}},  // Windows takes either separator
        {".\\a\\\\b", {"a", "b"}},
        {"..data\\x..y", {"..data", "x..y"}},
        {"console.txt", {"console.txt"}},
        {"com10", {"com10"}},
        {"lpt", {"lpt"}},
        {"sub\\files", {"sub", "files"}},
        {"M\xC3\xA4p", {"M\xC3\xA4p"}},
    };
    for (const Case& c : cases) {
        const ClientPathCheck check = checkSciezka(c.sciezka);
        // The refusal text is printed, so a failing case shows why it was rejected.
        EXPECT_TRUE(check.ok()) << c.sciezka << ": " << check.refusal;
        EXPECT_EQ(check.path.segments, c.segments) << c.sciezka;
    }
}

TEST(ClientPathNames, SciezkaRefusedAndWhetherItLeavesTheFolder) {
    struct Case {
        const char* sciezka;
        bool leavesFolder;
    };
    // leavesFolder is true for parent steps above the start and for rooted, UNC and drive-lettered
    // paths. A single letter before a colon, as in x:y, counts as a drive, while ab:stream is
    // refused only as a bad name. Trailing dots or spaces, control or reserved characters, and
    // device names with any extension are also refused, but they stay inside the folder.
    const Case cases[] = {
        {"..\\x", true},
        {"a\\..\\..\\x", true},
        {"a/../x", true},
        {"\\x", true},
        {"/etc/passwd", true},
        {"\\\\srv\\share\\x", true},
        {"\\\\?\\C:\\x", true},
        {"C:\\Windows\\win.ini", true},
        {"c:x", true},
        {"", false},
        {".", false},
        {"system\\", false},
        {"a\\.. ", false},
        {"trailing.", false},
        {"trailing ", false},
        {"x:y", true},
        {"ab:stream", false},
        {"a\tb", false},
        {"a<b", false},
        {"a?", false},
        {"com0.dat", false},
        {"LPT0.log", false},
        {"nul .txt", false},
        {"con .cfg", false},
        {"sub\\AUX", false},
        {"CONOUT$", false},
        {"lpt\xC2\xB9.log", false},
        {"COM\xC2\xB3 .x", false},
    };
    for (const Case& c : cases) {
        const ClientPathCheck check = checkSciezka(c.sciezka);
        EXPECT_FALSE(check.ok()) << c.sciezka;
        EXPECT_EQ(check.leavesFolder, c.leavesFolder) << c.sciezka << ": " << check.refusal;
    }
}

// Launcher-owned names match only at the root and in any letter case; the same names one folder
// down, or with extra characters, do not.
TEST(ClientPathNames, LauncherOwnedNamesAtTheRootInAnyCase) {
    for (const char* owned :
         {"files", "FILES", "Del.bat", "starter", "Starter_Nowy", "tirnavel vantora - starter.exe", "files\\x.txt"})
        EXPECT_TRUE(isLauncherOwnedPath(checkSciezka(owned).path)) << owned;
    for (const char* other : {"sub\\files", "files.txt", "del.bat.bak", "starter2"})
        EXPECT_FALSE(isLauncherOwnedPath(checkSciezka(other).path)) << other;
}

}  // namespace
}  // namespace vantora
