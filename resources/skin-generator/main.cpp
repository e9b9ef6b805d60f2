// skin-generator: draws the skin into a folder.
//   skin-generator <folder>                       writes every picture, blob and the icon
//   skin-generator --preview <file.png> [picture] writes a composed view for inspection
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "Preview.h"
#include "SkinFiles.h"

int main(int argc, char** argv) {
    try {
        const std::string first = argc > 1 ? argv[1] : "";
        if (first == "--preview" && argc > 2) {
            vantora::skin::PreviewState state;
            if (argc > 3) state.hover = argv[3];
            if (state.hover.rfind("start", 0) == 0 || state.hover.rfind("install", 0) == 0 ||
                state.hover == "disabled") {
                state.start = state.hover;
            }
            if (state.hover.rfind("check", 0) == 0) state.repair = state.hover;
            const auto bytes =
                vantora::skin::EncodePng(vantora::skin::RenderPreview(vantora::skin::RenderSkin(), state));
            std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            return out ? 0 : 1;
        }
        if (first.empty() || first[0] == '-') {
            std::fprintf(stderr, "usage: skin-generator <folder> | --preview <file.png> [picture]\n");
            return 2;
        }
        vantora::skin::WriteSkin(first);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "skin-generator: %s\n", error.what());
        return 1;
    }
}
