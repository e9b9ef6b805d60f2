// The skin as files: every picture as PNG, the two client configuration blobs and the
// icon, named as in ResourceNames.h.
//
// Contract:
// - RenderSkin() returns the same bytes on every run and every build of the generator.
// - WriteSkin(folder) writes RenderSkin()'s files into the folder (created if missing),
//   replacing any file of the same name, and throws std::runtime_error naming the file it could not write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Picture.h"

namespace vantora::skin {

struct SkinFile {
    std::string fileName;  // "close_Over.png", "tn_frame", "vantora.ico"
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> EncodePng(const shell::Picture& picture);
std::vector<std::uint8_t> TnBlob(bool withFrame);
std::vector<std::uint8_t> IconFile(const std::vector<shell::Picture>& sizes);

std::vector<SkinFile> RenderSkin();
void WriteSkin(const std::filesystem::path& folder);

}  // namespace vantora::skin
