// The committed skin must be exactly what the generator draws, and fit the window layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Layout.h"
#include "Picture.h"
#include "ResourceNames.h"
#include "SkinFiles.h"
#include "TestFolder.h"

namespace vantora::skin {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector, which fails a
// comparison instead of throwing.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the skin into a test folder and compares each generated file byte for byte with the
// committed one. The second loop catches committed files that the generator no longer writes.
TEST(SkinDrift, CommittedFilesAreTheGeneratorsOutput) {
    test::TestFolder folder;
    WriteSkin(folder.path());
    const fs::path committed = VANTORA_SKIN_DIR;
    std::set<std::string> generated;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        generated.insert(name);
        EXPECT_EQ(ReadAll(entry.path()), ReadAll(committed / name))
            << name << " differs from the generator; run skin-generator resources/skin";
    }
    for (const auto& entry : fs::directory_iterator(committed)) {
        EXPECT_TRUE(generated.count(entry.path().filename().string()))
            << entry.path() << " is committed but not generated";
    }
}

// Sizes are checked against each element's design bounds from Info, not its window bounds. Every
// name in kPictureNames must decode. The base, _Over and _Down pictures of each family, and the
// extra pictures listed below, must match their element's width and height. install and start are
// both sized to Image_Start.
TEST(SkinDrift, EveryPictureHasItsElementsSize) {
    using shell::Element;
    const fs::path committed = VANTORA_SKIN_DIR;
    auto sizeOf = [&](std::string_view name) {
        const shell::Picture picture = shell::DecodePng(ReadAll(committed / (std::string(name) + ".png")));
        return std::pair(picture.width, picture.height);
    };
    auto expectSize = [&](std::string_view name, Element element) {
        const shell::Bounds b = shell::Info(element).bounds;
        EXPECT_EQ(sizeOf(name), std::pair(b.width, b.height)) << name;
    };
    for (std::string_view name : resources::kPictureNames) EXPECT_NO_THROW(sizeOf(name)) << name;
    const std::pair<std::string_view, Element> families[] = {
        {"close", Element::Image_Zamknij},   {"minimize", Element::Image_Minimalizuj},
        {"install", Element::Image_Start},   {"start", Element::Image_Start},
        {"check", Element::Image_Napraw},    {"website", Element::Image_Strona},
        {"discord", Element::Image_Discord}, {"vote", Element::Image_Vote}};
    for (const auto& [family, element] : families) {
        for (std::string_view suffix : {"", "_Over", "_Down"})
            expectSize(std::string(family) + std::string(suffix), element);
    }
    expectSize("disabled", Element::Image_Start);
    expectSize("check_Disabled", Element::Image_Napraw);
    expectSize("frame", Element::Image_Ramka);
    expectSize("bar", Element::Image_Tlo);
    expectSize("gauge_file", Element::Image_Plik);
    expectSize("gauge_total", Element::Image_Wszystko);
    expectSize("marker_file", Element::Image_Plik_Postep);
    expectSize("marker_total", Element::Image_Wszystko_Postep);
}

// The window's shape: see-through around the artwork, solid wherever an element sits, so
// the buttons blend over stone rather than over the desktop.
TEST(SkinDrift, FrameIsClearAtTheCornersAndSolidUnderEveryElement) {
    using shell::Element;
    const shell::Picture frame = shell::DecodePng(ReadAll(fs::path(VANTORA_SKIN_DIR) / "frame.png"));
    // The corner points (0,0) and (969,779) need a frame of at least 970x780, and each corner must
    // have alpha 0.
    for (const auto& [x, y] : {std::pair(0, 0), std::pair(969, 0), std::pair(0, 779), std::pair(969, 779)}) {
        EXPECT_EQ(frame.At(x, y)[3], 0) << x << "," << y;
    }
    // Every pixel under these elements, in window coordinates, must have alpha 255. ASSERT stops
    // at the first bad pixel instead of reporting a whole area.
    for (Element element :
         {Element::Image_Zamknij, Element::Image_Minimalizuj, Element::Panel_Kontener, Element::Panel_Start}) {
        const shell::Bounds b = shell::WindowBounds(element);
        for (int y = b.top; y < b.top + b.height; ++y) {
            for (int x = b.left; x < b.left + b.width; ++x) {
                ASSERT_EQ(frame.At(x, y)[3], 255) << shell::Info(element).name << " at " << x << "," << y;
            }
        }
    }
}

TEST(SkinDrift, BlobsCarryTheClientHeader) {
    // Each blob has the fixed size kTnBlobSize and opens with the header text stored two bytes per
    // character, the character first and a zero byte after it. TnBlob must give different bytes
    // for true and for false.
    for (std::string_view name : resources::kBlobNames) {
        const auto blob = ReadAll(fs::path(VANTORA_SKIN_DIR) / std::string(name));
        ASSERT_EQ(blob.size(), resources::kTnBlobSize) << name;
        const std::string_view header = "TirnavelVer413";
        for (std::size_t i = 0; i < header.size(); ++i) {
            EXPECT_EQ(blob[2 * i], header[i]);
            EXPECT_EQ(blob[2 * i + 1], 0);
        }
    }
    EXPECT_NE(TnBlob(true), TnBlob(false));
}

}  // namespace
}  // namespace vantora::skin
