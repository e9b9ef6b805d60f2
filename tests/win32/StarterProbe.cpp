// Test helper for the end-to-end test: looks at the launcher's window from another
// process, as any program on the desktop could.
//   starter_probe.exe copydata TEXT   sends WM_COPYDATA; exit 0 when the answer is 2006
//   starter_probe.exe state           prints "iconic=N foreground=N visible=N"
// Exit code 2 when the window is not found, 1 for a wrong or missing answer.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

int SendCopyData(HWND window, const char* text) {
    COPYDATASTRUCT record{};
    record.cbData = static_cast<DWORD>(std::strlen(text) + 1);
    record.lpData = const_cast<char*>(text);
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), SMTO_ABORTIFHUNG, 5000,
                            &answer) == 0) {
        std::printf("no answer (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("answer %lu\n", static_cast<unsigned long>(answer));
    return answer == 2006 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const HWND window = FindWindowA("TStarter", "Vantora Starter");
    if (window == nullptr) {
        std::printf("window not found\n");
        return 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "state") == 0) {
        std::printf("iconic=%d foreground=%d visible=%d\n", IsIconic(window) ? 1 : 0,
                    GetForegroundWindow() == window ? 1 : 0, IsWindowVisible(window) ? 1 : 0);
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "copydata") == 0) return SendCopyData(window, argv[2]);
    std::printf("usage: starter_probe copydata TEXT | state\n");
    return 1;
}
