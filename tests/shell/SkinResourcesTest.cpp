// The program's resources as the window loads them: by name, case-insensitively.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Layout.h"
#include "Picture.h"
#include "ResourceNames.h"

namespace vantora::shell {
namespace {

// Returns the raw bytes of a resource found by name in the running module, or an empty span when
// FindResourceA finds nothing. The span points into the module's loaded resource data, so callers
// neither own nor free it. Windows matches string resource names regardless of letter case, which
// BlobsLoadInAnyLetterCase relies on.
std::span<const std::uint8_t> Resource(const std::string& name) {
    HRSRC found = FindResourceA(nullptr, name.c_str(), MAKEINTRESOURCEA(10));
    // Returning here before LoadResource is what gives the "no_such_picture" check its empty span.
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(loaded));
    return {bytes, SizeofResource(nullptr, found)};
}

TEST(SkinResources, EveryPictureLoadsAndDecodesByItsName) {
    for (std::string_view name : resources::kPictureNames) {
        const auto bytes = Resource(std::string(name));
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_FALSE(DecodePng(bytes).Empty()) << name;
    }
    // "frame" is the one picture whose pixel size must equal the layout's window size.
    const Picture frame = DecodePng(Resource("frame"));
    EXPECT_EQ(frame.width, kWindowWidth);
    EXPECT_EQ(frame.height, kWindowHeight);
}

TEST(SkinResources, BlobsLoadInAnyLetterCase) {
    // Two names in mixed spellings must resolve to the same blobs, each exactly kTnBlobSize bytes
    // long.
    for (const char* name : {"tn_frame", "TN_FRAME", "tn_noframe", "Tn_NoFrame"}) {
        EXPECT_EQ(Resource(name).size(), resources::kTnBlobSize) << name;
    }
    EXPECT_TRUE(Resource("no_such_picture").empty());
}

}  // namespace
}  // namespace vantora::shell
