/*
 * Prepares and starts the game client. KonfigurujTrybOkna reads the player's video options through
 * the Win32 profile functions. It either creates the missing frame key, or picks the frame or
 * no-frame resource and copies it byte for byte to tn.ini. UruchomZPodniesieniem starts a program
 * with the runas verb through a swappable ShellExecuteExA pointer. It turns the returned process
 * handle into a process id through ntdll and appends the client to the shared launched-client list
 * under its lock.
 */
#include "GameLaunch.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "Win32Error.h"
#include "Win32Handles.h"

namespace vantora::win32 {

namespace {

constexpr const char* kVideo = "Video";
constexpr const char* kUseWindowFrame = "UseWindowFrame";
constexpr const char* kStartupFullScreen = "StartupFullScreen";

// Atomic so that UstawShellExecuteEx can swap it while launches read it with load().
std::atomic<ShellExecuteExFn> shellExecuteEx{&ShellExecuteExA};

std::string LowerCase(std::string text) {
    // Lowercases in place by the system's rules, so "TRUE" and "True" both compare equal to
    // "true".
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The key names of one section, compared as the profile functions compare them.
bool KeyExists(const std::string& file, const char* section, const char* key) {
    // With a null key the call returns every key name of the section, each zero-terminated, with
    // an extra zero ending the list.
    std::vector<char> names(4096);
    for (;;) {
        const DWORD size = GetPrivateProfileStringA(section, nullptr, "", names.data(),
                                                    static_cast<DWORD>(names.size()), file.c_str());
        // A list cut short by the buffer comes back as the buffer size minus 2, so the loop
        // doubles until the result is strictly smaller. For example, 4094 from 4096 bytes means
        // truncation.
        if (size + 2 < names.size()) break;
        names.resize(names.size() * 2);
    }
    // Walks the double-zero-terminated list; an empty section starts with a zero and gives false.
    for (const char* name = names.data(); *name != '\0'; name += strlen(name) + 1) {
        if (lstrcmpiA(name, key) == 0) return true;
    }
    return false;
}

std::string ReadString(const std::string& file, const char* section, const char* key, const char* fallback) {
    std::vector<char> value(2048);
    for (;;) {
        const DWORD size = GetPrivateProfileStringA(section, key, fallback, value.data(),
                                                    static_cast<DWORD>(value.size()), file.c_str());
        // A value that filled the buffer comes back as the size minus 1, so only a shorter result
        // is complete. For example, 2047 from 2048 bytes doubles the buffer to 4096.
        if (size + 1 < value.size()) return std::string(value.data(), size);
        value.resize(value.size() * 2);
    }
}

void WriteString(const std::string& file, const char* section, const char* key, const char* value) {
    if (!WritePrivateProfileStringA(section, key, value, file.c_str())) {
        throw std::runtime_error("Unable to write to " + file);
    }
}

void SaveResource(HMODULE module, const char* name, const std::string& target) {
    const HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10));
    if (found == nullptr) ThrowLastError(std::string("Resource ") + name);
    const HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    // LockResource needs a loaded handle; a failure at either step is reported through the last
    // error.
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) ThrowLastError(std::string("Resource ") + name);
    // CREATE_ALWAYS truncates an existing tn.ini, so the file holds exactly the resource bytes;
    // UniqueHandle closes it on every path.
    const UniqueHandle file(
        CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowLastError("Creating " + target);
    DWORD written = 0;
    // A short write counts as a failure as well.
    if (!WriteFile(file.Get(), bytes, size, &written, nullptr) || written != size) {
        ThrowLastError("Writing " + target);
    }
}

// ProcessBasicInformation's record as ntdll fills it for a 32-bit process (24 bytes).
struct BasicInformation {
    LONG exitStatus;
    void* pebBaseAddress;
    ULONG_PTR affinityMask;
    LONG basePriority;
    ULONG_PTR uniqueProcessId;
    ULONG_PTR inheritedFromUniqueProcessId;
};

using NtQueryInformationProcessFn = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);

DWORD ProcessIdOf(HANDLE process) {
    // Looked up once and cached; a missing export leaves the zeroed record, so the id comes out as
    // 0.
    static const auto query = reinterpret_cast<NtQueryInformationProcessFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    BasicInformation information{};
    // The status is not looked at: a failed query leaves the zeroed record.
    if (query != nullptr) query(process, 0, &information, sizeof(information), nullptr);
    return static_cast<DWORD>(information.uniqueProcessId);
}

}  // namespace

void KonfigurujTrybOkna(HMODULE module, const std::string& installFolder) {
    const std::string options = installFolder + "system\\Option.ini";
    // A missing key is only created with "True"; tn.ini is written on a later run, once the key
    // exists.
    if (!KeyExists(options, kVideo, kUseWindowFrame)) {
        WriteString(options, kVideo, kUseWindowFrame, "True");
        return;
    }
    const char* resource = "tn_frame";
    // Any value other than "true" in any case, such as "False" or "0", picks the no-frame resource
    // and switches off full-screen start.
    if (LowerCase(ReadString(options, kVideo, kUseWindowFrame, "True")) != "true") {
        resource = "tn_noframe";
        if (LowerCase(ReadString(options, kVideo, kStartupFullScreen, "True")) == "true") {
            WriteString(options, kVideo, kStartupFullScreen, "False");
        }
    }
    SaveResource(module, resource, installFolder + "system\\tn.ini");
}

// The record the launch hands to the shell is the 32-bit one.
static_assert(sizeof(SHELLEXECUTEINFOA) == 60);

TKlient UruchomZPodniesieniem(const std::string& path, const std::string& parameters, HWND owner) {
    SHELLEXECUTEINFOA info;
    ZeroMemory(&info, sizeof(info));
    // Fixed to the 32-bit record's size, which the static_assert above checks.
    info.cbSize = 60;
    // NOCLOSEPROCESS makes the shell return the process handle, which UniqueHandle closes below.
    // NO_UI keeps the shell from showing its own error box, so ThrowLastError does the reporting.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpVerb = "runas";
    info.lpFile = path.c_str();
    // An empty parameter string is passed as null.
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (!shellExecuteEx.load()(&info)) ThrowLastError("Starting " + path);
    const UniqueHandle process(info.hProcess);
    TKlient client{static_cast<std::int32_t>(ProcessIdOf(process.Get())), path};
    ProcessState& state = Process();
    // The list is shared process state, so the append holds its lock; the caller also gets the
    // record by value.
    const std::lock_guard<std::mutex> guard(state.lock);
    state.launchedClients.push_back(client);
    return client;
}

ShellExecuteExFn UstawShellExecuteEx(ShellExecuteExFn replacement) {
    // Null restores the system function, as SetErrorPresenter does for the message box.
    return shellExecuteEx.exchange(replacement != nullptr ? replacement : &ShellExecuteExA);
}

}  // namespace vantora::win32
