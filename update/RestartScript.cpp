/*
 * Builds the del.bat texts line by line. Line joins pieces, quoting each one that has a folder
 * after BatchPathText has doubled the folder's '%', and ends the line with CR LF.
 * WaitForOldLauncher adds a loop that deletes the old executable until it is gone. Both scripts
 * begin with "chcp 1250" and end by deleting the script itself.
 */
#include "RestartScript.h"

#include <initializer_list>

namespace vantora::update {

namespace {

constexpr std::string_view kEol = "\r\n";

// Appends one line made of `pieces`, each a plain text or a quoted path.
struct Piece {
    std::string_view text;
    // For example, folder "C:\\100% Games\\" with text "del.bat" becomes "\"C:\\100%%
    // Games\\del.bat\"".
    std::string_view folder;  // when not empty: "\"" folder text `text` "\""
};

void Line(std::string& script, std::initializer_list<Piece> pieces) {
    for (const Piece& piece : pieces) {
        if (piece.folder.empty()) {
            script.append(piece.text);
        } else {
            script.push_back('"');
            script.append(BatchPathText(piece.folder));
            script.append(piece.text);
            script.push_back('"');
        }
    }
    script.append(kEol);
}

void WaitForOldLauncher(std::string& script, std::string_view folder) {
    Line(script, {{":repeat", {}}});
    Line(script, {{"DEL ", {}}, {kLauncherFileName, folder}});
    // IF Exist jumps back to :repeat, so DEL is retried until the file no longer exists.
    Line(script, {{"IF Exist ", {}}, {kLauncherFileName, folder}, {" GoTo repeat", {}}});
}

}  // namespace

std::string BatchPathText(std::string_view folder) {
    std::string text;
    text.reserve(folder.size());
    for (const char c : folder) {
        text.push_back(c);
        // "50%" becomes "50%%"; every other byte is copied as is.
        if (c == '%') text.push_back('%');
    }
    return text;
}

std::string InstallRestartScript(std::string_view runningFolder, std::string_view installFolder) {
    std::string script;
    Line(script, {{"chcp 1250", {}}});
    // With equal folders there is no wait: the executable in the install folder is kept and
    // started again.
    if (runningFolder != installFolder) WaitForOldLauncher(script, runningFolder);
    Line(script, {{"Start \"Starter\" ", {}}, {kLauncherFileName, installFolder}});
    Line(script, {{"DEL ", {}}, {kRestartScriptName, runningFolder}});
    return script;
}

std::string SelfUpdateScript(std::string_view folder) {
    std::string script;
    Line(script, {{"chcp 1250", {}}});
    WaitForOldLauncher(script, folder);
    // RENAME takes a bare new name, so the launcher name is quoted without a folder.
    Line(script, {{"RENAME ", {}}, {kNewLauncherName, folder}, {" \"", {}}, {kLauncherFileName, {}}, {"\"", {}}});
    Line(script, {{"Start \"Starter\" ", {}}, {kLauncherFileName, folder}});
    Line(script, {{"DEL ", {}}, {kRestartScriptName, folder}});
    return script;
}

}  // namespace vantora::update
