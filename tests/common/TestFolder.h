// A scratch folder of one test, removed again when the test ends.
//
// CTest runs every test case as a process of its own, several at a time, and other
// builds may run the same tests at once: the folder name carries the test's name, the
// process id and a counter, so no two tests ever share one.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define VANTORA_TEST_PID _getpid()
#else
#include <unistd.h>
#define VANTORA_TEST_PID getpid()
#endif

namespace vantora::test {

class TestFolder {
public:
    TestFolder() {
        static std::atomic<unsigned> counter{0};
        std::string name = "vantora-test";
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
            name.append("-").append(info->test_suite_name()).append("-").append(info->name());
        }
        for (char& c : name)
            if (c == '/' || c == '\\' || c == ':') c = '_';
        name.append("-").append(std::to_string(VANTORA_TEST_PID));
        name.append("-").append(std::to_string(counter++));
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace vantora::test
