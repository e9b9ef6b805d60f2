// A stand-in game client for the demo and the tests, published as "system\\TN.exe".
// It shows a small window; its button (or the flag --write-log) records three character
// names in "log.ini" next to the executable, the character record the launcher reports
// and deletes. --exit ends it at once (a client that has already ended).
#include <windows.h>

#include <string>

namespace {

constexpr int kWriteLogButton = 1;

std::string OwnFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    const size_t slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool WriteCharacterRecord() {
    const std::string record = OwnFolder() + "log.ini";
    const char* names[] = {"Aldric", "Brenna", "Corvin"};
    bool written = WritePrivateProfileStringA("Characters", "Count", "3", record.c_str()) != FALSE;
    for (int k = 0; k < 3; ++k) {
        written = WritePrivateProfileStringA("Characters", std::to_string(k + 1).c_str(), names[k], record.c_str()) &&
                  written;
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, record.c_str());  // flush the profile cache
    return written;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreateWindowA("BUTTON", "Write log.ini", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 160, 30, window,
                          reinterpret_cast<HMENU>(kWriteLogButton), nullptr, nullptr);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kWriteLogButton) {
                SetWindowTextA(window, WriteCharacterRecord() ? "Tirnavel (demo client) - log.ini written"
                                                              : "Tirnavel (demo client) - log.ini NOT written");
            }
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    const std::string arguments = commandLine != nullptr ? commandLine : "";
    if (arguments.find("--exit") != std::string::npos) return 0;
    if (arguments.find("--write-log") != std::string::npos) WriteCharacterRecord();

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "TirnavelDemoClient";
    if (!RegisterClassA(&windowClass)) return 1;
    const HWND window = CreateWindowA("TirnavelDemoClient", "Tirnavel (demo client)", WS_OVERLAPPEDWINDOW,
                                      CW_USEDEFAULT, CW_USEDEFAULT, 320, 120, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, show);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
