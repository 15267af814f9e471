/*
 * Picks the resolution list's first selection by comparing the screen's size, written as text,
 * with the items.
 */
#include "app/lists.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    // With both ends given, lengths must match too: a mere prefix is not equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

int PreselectResolution(int screenWidth, int screenHeight)
{
    // 1920 and 1080 give "1920x1080", index 9.
    const std::string wanted = std::to_string(screenWidth) + "x" + std::to_string(screenHeight);
    for (std::size_t i = 0; i < ResolutionItems.size(); ++i) {
        if (EqualIgnoringCase(ResolutionItems[i], wanted)) {
            return static_cast<int>(i);
        }
    }
    return FallbackResolutionIndex;
}
