/*
 * Decides whether the launcher window may close, asking the player when a client started from the
 * install folder is still running.
 */
#include "CloseQuery.h"

#include <atomic>

#include "ProcessPath.h"

namespace vantora::win32 {

namespace {

// Atomic so UstawMessageBox can swap the function while another thread loads it.
std::atomic<MessageBoxFn> messageBox{&MessageBoxA};

std::string LowerCase(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

}  // namespace

bool ZgodaNaZamkniecie(HWND owner, const std::vector<TKlient>& clients, const std::string& installFolder) {
    const std::string client = LowerCase(installFolder + "system\\tn.exe");
    for (const TKlient& entry : clients) {
        if (LowerCase(ExecutablePathOfProcess(entry.pid)) != client) continue;
        // Any answer other than No, including a failed call that returns 0, lets the window close.
        return messageBox.load()(owner, kCloseQuestion, "Vantora Starter", MB_ICONQUESTION | MB_YESNO) != IDNO;
    }
    return true;
}

MessageBoxFn UstawMessageBox(MessageBoxFn replacement) {
    return messageBox.exchange(replacement != nullptr ? replacement : &MessageBoxA);
}

}  // namespace vantora::win32
