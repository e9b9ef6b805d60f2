// A look at the skin as the window composes it, over a mid-grey desktop, for people
// iterating on the artwork. Not part of the resources.
#pragma once

#include <string>
#include <vector>

#include "Picture.h"
#include "SkinFiles.h"

namespace vantora::skin {

struct PreviewState {
    int filePercent = 62;
    int totalPercent = 38;
    std::string start = "start";  // picture of Image_Start
    std::string repair = "check";  // picture of Image_Napraw
    std::string hover;  // one more picture to swap in, e.g. "website_Over"
};

shell::Picture RenderPreview(const std::vector<SkinFile>& files, const PreviewState& state);

}  // namespace vantora::skin
