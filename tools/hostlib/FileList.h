// The published file list "files": one INI section per client file, named "0"
// to "N-1", with the keys the launcher reads.
//
// Contract: WriteFileListText gives INI text (CR LF line ends) that
// ReadFileListText turns back into the same entries. ReadFileListText reads as
// the launcher does: it takes only the number of sections from the text and
// reads entry k from the section named k, with the launcher's defaults for
// missing keys; what the launcher would silently misread is reported in
// `problems` instead of being repaired.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantora::host {

struct FileListEntry {
    std::string nazwa;  // archive file name on the host, appended to lokalizacja
    std::string sciezka;  // path relative to the install folder, backslash separators
    std::string lokalizacja;  // URL prefix of the archive
    std::int32_t konstrukcja = 0;
    std::int32_t suma = 0;
    bool wymagany = false;  // part of the base client, never downloaded
    bool chroniony = true;  // content compared against suma

    bool operator==(const FileListEntry&) const = default;
};

struct FileList {
    std::vector<FileListEntry> entries;
    std::vector<std::string> problems;
};

std::string WriteFileListText(const std::vector<FileListEntry>& entries);
FileList ReadFileListText(const std::string& text);

}  // namespace vantora::host
