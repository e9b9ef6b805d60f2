// Names of the skin pictures and client configuration blobs embedded in the Windows
// program as RT_RCDATA resources. The skin generator writes one file per name into
// resources/skin/ (pictures as "<name>.png", blobs as "<name>" with no extension) and
// resources/CMakeLists.txt embeds each under exactly this name, so the window, the
// generator and the resource script never disagree about a spelling.
//
// Contract:
// - Pictures are PNG, 8 bits per channel with alpha; sizes are those of shell/core/Layout.h.
// - Hover and pressed pictures are the normal name followed by kOverSuffix / kDownSuffix.
// - Resource lookups on Windows ignore case; the names here are the canonical spelling.
#pragma once

#include <array>
#include <string_view>

namespace vantora::resources {

inline constexpr std::string_view kOverSuffix = "_Over";
inline constexpr std::string_view kDownSuffix = "_Down";

// Pictures the window shows before any handler runs.
inline constexpr std::string_view kFrame = "frame";  // Image_Ramka, 970x780
inline constexpr std::string_view kBar = "bar";  // Image_Tlo, 703x88
inline constexpr std::string_view kGaugeFile = "gauge_file";  // Image_Plik, 677x20
inline constexpr std::string_view kGaugeTotal = "gauge_total";  // Image_Wszystko, 677x20
inline constexpr std::string_view kMarkerFile = "marker_file";  // Image_Plik_Postep, 5x2
inline constexpr std::string_view kMarkerTotal = "marker_total";  // Image_Wszystko_Postep, 5x2

// Button picture families: normal name; "_Over" and "_Down" variants exist for each.
inline constexpr std::string_view kClose = "close";
inline constexpr std::string_view kMinimize = "minimize";
inline constexpr std::string_view kInstall = "install";
inline constexpr std::string_view kStart = "start";
inline constexpr std::string_view kCheck = "check";
inline constexpr std::string_view kWebsite = "website";
inline constexpr std::string_view kDiscord = "discord";
inline constexpr std::string_view kVote = "vote";

// Single pictures shown while a button is disabled.
inline constexpr std::string_view kDisabled = "disabled";  // Image_Start while a job runs
inline constexpr std::string_view kCheckDisabled = "check_Disabled";  // Image_Napraw while disabled

inline constexpr std::array<std::string_view, 8> kButtonFamilies = {kClose, kMinimize, kInstall, kStart,
                                                                    kCheck, kWebsite,  kDiscord, kVote};

// Every picture resource, in the order the resource script lists them.
inline constexpr std::array<std::string_view, 32> kPictureNames = {
    kFrame,         kBar,           kGaugeFile,     kGaugeTotal,     kMarkerFile,     kMarkerTotal,   "close",
    "close_Over",   "close_Down",   "minimize",     "minimize_Over", "minimize_Down", "install",      "install_Over",
    "install_Down", "start",        "start_Over",   "start_Down",    "check",         "check_Over",   "check_Down",
    "website",      "website_Over", "website_Down", "discord",       "discord_Over",  "discord_Down", "vote",
    "vote_Over",    "vote_Down",    kDisabled,      kCheckDisabled};

// Client window-mode configurations, written unchanged as "system\tn.ini".
inline constexpr std::string_view kTnFrame = "tn_frame";
inline constexpr std::string_view kTnNoFrame = "tn_noframe";
inline constexpr std::size_t kTnBlobSize = 4144;
inline constexpr std::array<std::string_view, 2> kBlobNames = {kTnFrame, kTnNoFrame};

// The program icon (RT_GROUP_ICON) and its file in resources/skin/.
inline constexpr int kMainIconId = 1;
inline constexpr std::string_view kIconFile = "vantora.ico";

}  // namespace vantora::resources
