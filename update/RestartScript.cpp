#include "RestartScript.h"

namespace vantora::update {

namespace {

constexpr std::string_view kEol = "\r\n";

std::string Line(std::string text) { return text.append(kEol); }

std::string Quoted(std::string_view folder, std::string_view name) {
    return "\"" + BatchPathText(folder) + std::string(name) + "\"";
}

std::string WaitForOldLauncher(std::string_view folder) {
    return Line(":repeat") + Line("DEL " + Quoted(folder, kLauncherFileName)) +
           Line("IF Exist " + Quoted(folder, kLauncherFileName) + " GoTo repeat");
}

}  // namespace

std::string BatchPathText(std::string_view folder) {
    std::string text;
    text.reserve(folder.size());
    for (const char c : folder) {
        text.push_back(c);
        if (c == '%') text.push_back('%');
    }
    return text;
}

std::string InstallRestartScript(std::string_view runningFolder, std::string_view installFolder) {
    std::string script = Line("chcp 1250");
    if (runningFolder != installFolder) script += WaitForOldLauncher(runningFolder);
    script += Line("Start \"Starter\" " + Quoted(installFolder, kLauncherFileName));
    script += Line("DEL " + Quoted(runningFolder, kRestartScriptName));
    return script;
}

std::string SelfUpdateScript(std::string_view folder) {
    return Line("chcp 1250") + WaitForOldLauncher(folder) +
           Line("RENAME " + Quoted(folder, kNewLauncherName) + " \"" + std::string(kLauncherFileName) + "\"") +
           Line("Start \"Starter\" " + Quoted(folder, kLauncherFileName)) +
           Line("DEL " + Quoted(folder, kRestartScriptName));
}

}  // namespace vantora::update
