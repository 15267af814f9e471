#pragma once
// The items of the level and resolution lists, read by the window and the tests.

#include <array>
#include <string_view>

inline constexpr std::array<const char*, 6> LevelItems = {
    "DM-HeatRay_bot",   "DM-HeatRay_fly",    "DM-ShangriLa_bot",
    "DM-ShangriLa_fly", "vCTF-Suspense_bot", "vCTF-Suspense_fly",
};

inline constexpr std::array<const char*, 13> ResolutionItems = {
    "640x480",   "800x600",   "1024x768",  "1280x1024", "1280x800",
    "1280x960",  "1440x900",  "1600x1200", "1680x1050", "1920x1080",
    "1920x1200", "2048x1536", "2560x1600",
};

inline constexpr int DefaultLevelIndex = 0;
inline constexpr int FallbackResolutionIndex = 2;  // "1024x768"

// The resolution item to select when the window opens: the screen's size when
// the list holds it (whole text, letter case ignored), else "1024x768".
int PreselectResolution(int screenWidth, int screenHeight);
