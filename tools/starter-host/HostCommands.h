// The operator's subcommands for the update host: sum, publish and verify.
// Each takes the arguments after its own name and returns the exit code:
// 0 success, 1 problems found (verify) or a file that could not be summed,
// 2 bad input. Every error is one line on stderr; nothing escapes as an exception.
#pragma once

#include <string>
#include <vector>

namespace vantora::host {

int RunSum(const std::vector<std::string>& args);
int RunPublish(const std::vector<std::string>& args);
int RunVerify(const std::vector<std::string>& args);

// Runs `body`, turning every exception into "starter-host COMMAND: error: ..." and exit code 2.
int GuardCommand(const char* command, int (*body)(const std::vector<std::string>&),
                 const std::vector<std::string>& args);

}  // namespace vantora::host
