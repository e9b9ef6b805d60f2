/*
 * Opens web addresses through the shell and splits a vote list into separate addresses. One atomic
 * function pointer holds the shell call: OtworzAdres reads it for each call, and UstawShellExecute
 * swaps it, so tests can capture calls instead of launching a browser.
 */
#include "WebLinks.h"

#include <shellapi.h>

#include <atomic>

namespace vantora::win32 {

namespace {
std::atomic<ShellExecuteFn> shellExecute{&ShellExecuteA};
}

void OtworzAdres(const std::string& address) {
    if (address.empty()) return;
    shellExecute.load()(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Consecutive separators produce no empty entries, so "a;;b\r\nc" yields {"a", "b", "c"}; the last
// piece is kept even with no separator after it.
std::vector<std::string> AdresyGlosowania(const std::string& voteList) {
    std::vector<std::string> addresses;
    std::string line;
    for (const char c : voteList) {
        if (c == ';' || c == '\r' || c == '\n') {
            if (!line.empty()) addresses.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) addresses.push_back(line);
    return addresses;
}

ShellExecuteFn UstawShellExecute(ShellExecuteFn replacement) {
    return shellExecute.exchange(replacement != nullptr ? replacement : &ShellExecuteA);
}

}  // namespace vantora::win32
