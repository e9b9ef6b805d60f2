// The operator's subcommands for packed files: pack, unpack and advise. Each
// takes the arguments after its own name and returns the exit code: 0 success,
// 2 bad usage, a missing or unreadable file, or damaged input. Every error is one
// line on stderr; OUT is written under a temporary name in its folder and renamed
// at the end, so it is never left half-written.
#pragma once

#include <string>
#include <vector>

namespace vantora::host {

int RunPack(const std::vector<std::string>& args);
int RunUnpack(const std::vector<std::string>& args);
int RunAdvise(const std::vector<std::string>& args);

}  // namespace vantora::host
