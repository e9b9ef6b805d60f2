#pragma once
// The executable path of a running process, as the close query compares it.
#include <cstdint>
#include <string>

namespace vantora::win32 {

// Full path of the executable of process `pid`; "" when the process has ended or
// cannot be asked.
std::string ExecutablePathOfProcess(std::int32_t pid);

}  // namespace vantora::win32
