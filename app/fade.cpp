#include "app/fade.h"

FadeStep NextFadeStep(std::uint8_t opacity, bool exitRequested)
{
    if (!exitRequested) {
        if (opacity < 250) {
            return {static_cast<std::uint8_t>(opacity + 2), true, false};
        }
        return {255, false, false};
    }
    if (opacity > 4) {
        return {static_cast<std::uint8_t>(opacity - 3), true, false};
    }
    return {opacity, false, true};
}
