#pragma once
// One tick of the fade timer: the window fades in by 2 per tick until it is
// opaque, and after Exit fades out by 3 per tick and then closes.

#include <cstdint>

#include "core/fade_timer.h"

struct FadeStep {
    std::uint8_t opacity;  // the opacity to set (unchanged when closing)
    bool timerOn;          // false: switch the timer off
    bool close;            // true: close the window now
};

FadeStep NextFadeStep(std::uint8_t opacity, bool exitRequested);
