/*
 * Tests the install-folder helpers. DefaultInstallFolder derives a folder from the Windows
 * directory, and ChosenInstallFolder turns a chosen folder into the install folder. The suite also
 * covers the SprawdzPrawa rights check, the ChooseInstallFolder dialog flow with RepairAllowed,
 * and UsunKatalog's recursive deletion. FakeOsServices answers every OS call; its writable, admin,
 * chosenFolder and undeletable fields steer the code under test, and Touched() lists the services
 * used. The deletion tests work on real files in a TestFolder scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeOsServices.h"
#include "InstallFolder.h"
#include "TestFolder.h"

namespace vantora::update {
namespace {

namespace fs = std::filesystem;
using test::FakeOsServices;

// In each case the last component of the Windows directory, whatever it is called, is replaced by
// Program Files, and UNC roots work the same way.
TEST(InstallFolder, DefaultIsTheWindowsDrivesProgramFiles) {
    EXPECT_EQ(DefaultInstallFolder("C:\\Windows"), "C:\\Program Files");
    EXPECT_EQ(DefaultInstallFolder("E:\\WINNT"), "E:\\Program Files");
    EXPECT_EQ(DefaultInstallFolder("\\\\server\\share\\Windows"), "\\\\server\\share\\Program Files");
}

struct ChoiceCase {
    const char* chosen;
    const char* folder;
};

class Chosen : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Chosen, GetsABackslashAndTirnavelWhereTheRuleSays) {
    EXPECT_EQ(ChosenInstallFolder(GetParam().chosen), GetParam().folder);
}

// By these cases, a drive root and a folder ending in Program Files or Program Files (x86), with
// that exact case, gain the product subfolder. D:\My Program Files counts, but C:\program files
// does not. Every other folder only gets a trailing backslash, and never a second one.
INSTANTIATE_TEST_SUITE_P(Rules, Chosen,
                         ::testing::Values(ChoiceCase{"D:\\", "D:\\Tirnavel\\"},
                                           ChoiceCase{"C:\\Program Files", "C:\\Program Files\\Tirnavel\\"},
                                           ChoiceCase{"C:\\Program Files (x86)", "C:\\Program Files (x86)\\Tirnavel\\"},
                                           ChoiceCase{"D:\\Games", "D:\\Games\\"},
                                           ChoiceCase{"D:\\Games\\", "D:\\Games\\"},
                                           ChoiceCase{"C:\\program files", "C:\\program files\\"},
                                           ChoiceCase{"D:\\My Program Files", "D:\\My Program Files\\Tirnavel\\"}));

// A non-admin passes only for an existing folder that the fake reports writable. Setting admin
// makes both the existing folder and the missing one pass.
TEST(Rights, AdminOrExactlyGenericWrite) {
    vantora::test::TestFolder scratch;
    FakeOsServices os;
    const std::string folder = scratch.path().string() + "/";
    const std::string missing = folder + "absent";
    EXPECT_TRUE(SprawdzPrawa(os, folder));
    EXPECT_FALSE(SprawdzPrawa(os, missing));  // a folder that does not exist yet: admins only
    os.writable = false;
    EXPECT_FALSE(SprawdzPrawa(os, folder));
    os.admin = true;
    EXPECT_TRUE(SprawdzPrawa(os, folder));
    EXPECT_TRUE(SprawdzPrawa(os, missing));
}

// No chosenFolder is set, so the dialog reads as cancelled. Even so, installFolder already holds
// the default derived from windowsDirectory, and the Touched entry shows that same folder offered
// as the dialog's start.
TEST(Rights, InstallChoice) {
    vantora::test::TestFolder scratch;
    FakeOsServices os;
    ProcessState state;
    os.windowsDirectory = "D:\\Windows";
    EXPECT_EQ(ChooseInstallFolder(os, state), InstallChoice::Cancelled);
    EXPECT_EQ(state.installFolder, "D:\\Program Files");
    EXPECT_EQ(os.Touched(), std::vector<std::string>{"select Select a folder. D:\\Program Files"});

    os.chosenFolder = scratch.path().string();
    // The scratch folder is not a Program Files folder, so it only gets a trailing backslash.
    EXPECT_EQ(ChooseInstallFolder(os, state), InstallChoice::Start);
    EXPECT_EQ(state.installFolder, scratch.path().string() + "\\");
    os.writable = false;
    // Without write rights or admin the choice comes back NoRights, and RepairAllowed also refuses
    // until admin is set.
    EXPECT_EQ(ChooseInstallFolder(os, state), InstallChoice::NoRights);
    EXPECT_FALSE(RepairAllowed(os, state));
    os.admin = true;
    EXPECT_TRUE(RepairAllowed(os, state));
    EXPECT_EQ(kInstallNeedsRights,
              "Installation requires administrator rights!\r\nRestart Starter as administrator, or select a location "
              "that does not require administrator rights.");
    EXPECT_EQ(kRepairNeedsRights, "Repair requires administrator rights!\r\nRestart Starter as administrator.");
}

// base is the scratch folder with a trailing slash. Write creates any missing parent folders, then
// puts one byte in the file.
class DeleteFolder : public ::testing::Test {
protected:
    void Write(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    vantora::test::TestFolder scratch;
    FakeOsServices os;
    std::string base = scratch.path().string() + "/";
};

TEST_F(DeleteFolder, RemovesEverythingReadOnlyFilesIncluded) {
    Write(scratch / "system/a.dll");
    Write(scratch / "system/sub/deeper/b.txt");
    // A read-only file inside the folder must not stop the deletion.
    fs::permissions(scratch / "system/a.dll", fs::perms::owner_read);
    Write(scratch / "keep.txt");
    EXPECT_TRUE(UsunKatalog(os, base, "system"));
    EXPECT_FALSE(fs::exists(scratch / "system"));
    EXPECT_TRUE(fs::exists(scratch / "keep.txt"));
}

TEST_F(DeleteFolder, MissingFolderSucceeds) { EXPECT_TRUE(UsunKatalog(os, base, "system")); }

// The fake's undeletable paths use backslashes after base, as UsunKatalog joins the names. A stuck
// file in a subfolder stays behind without failing the call. A stuck file directly in the named
// folder makes the call return false.
TEST_F(DeleteFolder, OnlyADirectFileFailureCounts) {
    Write(scratch / "system/a.dll");
    Write(scratch / "system/sub/b.txt");
    os.undeletable = {base + "system\\sub\\b.txt"};
    EXPECT_TRUE(UsunKatalog(os, base, "system"));  // a failure in a subfolder is not reported
    EXPECT_TRUE(fs::exists(scratch / "system/sub/b.txt"));
    os.undeletable = {base + "system\\sub\\b.txt", base + "system\\c.txt"};
    Write(scratch / "system/c.txt");
    EXPECT_FALSE(UsunKatalog(os, base, "system"));
}

// A directory symlink inside the folder is removed as a link, so the file in its target outside
// the folder survives.
TEST_F(DeleteFolder, LinksAreRemovedNotFollowed) {
    Write(scratch / "outside/precious.txt");
    fs::create_directories(scratch / "system");
    fs::create_directory_symlink(scratch / "outside", scratch / "system/link");
    EXPECT_TRUE(UsunKatalog(os, base, "system"));
    EXPECT_FALSE(fs::exists(scratch / "system"));
    EXPECT_TRUE(fs::exists(scratch / "outside/precious.txt"));
}

}  // namespace
}  // namespace vantora::update
