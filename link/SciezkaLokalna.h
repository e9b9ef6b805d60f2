// Client paths are written the Windows way (install folder + "system\\tn.exe").
// SciezkaLokalna turns one into a path the platform's file functions accept: on
// Windows the narrow text widened by the program's code-page conversion (TekstUtf16.h),
// elsewhere with every backslash read as a folder separator, so the same checks run in
// native tests against real files.
#pragma once

#include <filesystem>
#include <string>

namespace vantora::link {

std::filesystem::path SciezkaLokalna(const std::string& windowsPath);

// True when a file (not a folder) exists at the path; errors read as "no file".
bool PlikIstnieje(const std::filesystem::path& path);

}  // namespace vantora::link
