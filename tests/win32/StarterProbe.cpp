// Test helper for the end-to-end tests: looks at the launcher's window from another
// process, as any program on the desktop could.
//   starter_probe.exe copydata TEXT   sends WM_COPYDATA; exit 0 when the answer is 2006
//   starter_probe.exe state           prints "iconic=N foreground=N visible=N pid=N"
//   starter_probe.exe path            prints the full path of the window's program
//   starter_probe.exe kill            ends the window's process at once (as a task manager)
//   starter_probe.exe dialogs         prints one line per dialog of the window's process:
//                                     "CAPTION|TEXT" (TEXT: a message box's message)
//   starter_probe.exe answer CAPTION yes|no|ok
//                                     presses that button of the message box CAPTION
//   starter_probe.exe render status|version BG.rgb OUT.rgb TEXT [OUT.rgb TEXT]...
//                                     draws each TEXT as the window draws that label (for
//                                     "version", TEXT is a launcher version), over the raw
//                                     RGB background BG.rgb of the label's size, into OUT.rgb
// The labels are drawn inside one layered window and are no controls of their own, so the
// tests read them by comparing the screen with what the label would show.
// Exit code 2 when the window (or the dialog) is not found, 1 for a wrong or missing answer.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Controls.h"
#include "Layout.h"
#include "Texts.h"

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

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

int PrintPath(HWND window) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessOf(window));
    if (process == nullptr) return 1;
    char path[MAX_PATH * 2] = {};
    DWORD size = sizeof(path);
    const BOOL ok = QueryFullProcessImageNameA(process, 0, path, &size);
    CloseHandle(process);
    if (!ok) return 1;
    std::printf("%s\n", path);
    return 0;
}

int Kill(HWND window) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ProcessOf(window));
    if (process == nullptr) return 1;
    const BOOL ok = TerminateProcess(process, 9);
    if (ok) WaitForSingleObject(process, 10000);
    CloseHandle(process);
    return ok ? 0 : 1;
}

struct DialogSearch {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK NoteDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<DialogSearch*>(data);
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::strcmp(className, "#32770") == 0 && IsWindowVisible(window) && ProcessOf(window) == search->process)
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> Dialogs(HWND starter) {
    DialogSearch search{ProcessOf(starter), {}};
    EnumWindows(&NoteDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string TextOf(HWND window) {
    char text[4096] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

int PrintDialogs(HWND starter) {
    for (HWND dialog : Dialogs(starter)) {
        // A message box keeps its message in the static control 0xFFFF.
        HWND message = GetDlgItem(dialog, 0xFFFF);
        std::string text = message != nullptr ? TextOf(message) : std::string();
        for (char& c : text) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        std::printf("%s|%s\n", TextOf(dialog).c_str(), text.c_str());
    }
    return 0;
}

int Answer(HWND starter, const char* caption, const char* button) {
    int id = 0;
    if (std::strcmp(button, "yes") == 0) id = IDYES;
    if (std::strcmp(button, "no") == 0) id = IDNO;
    if (std::strcmp(button, "ok") == 0) id = IDOK;
    if (id == 0) return 1;
    for (HWND dialog : Dialogs(starter)) {
        if (TextOf(dialog) != caption) continue;
        HWND control = GetDlgItem(dialog, id);
        if (control == nullptr) return 1;
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
        return 0;
    }
    return 2;
}

bool ReadAll(const char* path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int Render(int argc, char** argv) {
    using vantora::shell::Element;
    const bool version = std::strcmp(argv[2], "version") == 0;
    const Element element = version ? Element::Label_Wersja : Element::Label_Status;
    const auto style = vantora::shell::Label(element);
    const vantora::shell::Bounds bounds = vantora::shell::Info(element).bounds;
    const int width = bounds.width;
    const int height = bounds.height;
    std::vector<unsigned char> background;
    if (!style || !ReadAll(argv[3], background) || background.size() != static_cast<std::size_t>(width) * height * 3) {
        std::printf("the background must be %dx%d raw RGB\n", width, height);
        return 1;
    }

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return 1;
    HGDIOBJ old = SelectObject(memory, bitmap);
    auto* pixels = static_cast<unsigned char*>(bits);
    vantora::win32::Label label("probe", nullptr, 0, 0, width, height, *style);
    int status = 0;
    for (int i = 4; i + 1 < argc; i += 2) {
        for (int p = 0; p < width * height; ++p) {
            pixels[p * 4 + 0] = background[p * 3 + 2];
            pixels[p * 4 + 1] = background[p * 3 + 1];
            pixels[p * 4 + 2] = background[p * 3 + 0];
            pixels[p * 4 + 3] = 255;
        }
        label.SetCaption(version ? vantora::shell::WersjaTekst(argv[i + 1]) : std::string(argv[i + 1]));
        label.Paint(memory, POINT{0, 0});
        GdiFlush();
        std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
        for (int p = 0; p < width * height; ++p) {
            rgb[p * 3 + 0] = pixels[p * 4 + 2];
            rgb[p * 3 + 1] = pixels[p * 4 + 1];
            rgb[p * 3 + 2] = pixels[p * 4 + 0];
        }
        std::ofstream out(argv[i], std::ios::binary);
        out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        if (!out) status = 1;
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Rendering needs no window.
    if (argc > 5 && std::strcmp(argv[1], "render") == 0) return Render(argc, argv);
    const HWND window = FindWindowA("TStarter", "Vantora Starter");
    if (window == nullptr) {
        std::printf("window not found\n");
        return 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "state") == 0) {
        std::printf("iconic=%d foreground=%d visible=%d pid=%lu\n", IsIconic(window) ? 1 : 0,
                    GetForegroundWindow() == window ? 1 : 0, IsWindowVisible(window) ? 1 : 0,
                    static_cast<unsigned long>(ProcessOf(window)));
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "path") == 0) return PrintPath(window);
    if (argc > 1 && std::strcmp(argv[1], "kill") == 0) return Kill(window);
    if (argc > 1 && std::strcmp(argv[1], "dialogs") == 0) return PrintDialogs(window);
    if (argc > 3 && std::strcmp(argv[1], "answer") == 0) return Answer(window, argv[2], argv[3]);
    if (argc > 2 && std::strcmp(argv[1], "copydata") == 0) return SendCopyData(window, argv[2]);
    std::printf(
        "usage: starter_probe copydata TEXT | state | path | kill | dialogs | answer CAPTION yes|no|ok"
        " | render status|version BG.rgb OUT.rgb TEXT...\n");
    return 1;
}
