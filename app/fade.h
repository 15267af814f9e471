#pragma once
// One tick of the fade timer: the window fades in by 2 per tick until it is
// opaque, and after Exit fades out by 3 per tick and then closes.

#include <cstdint>

// The fade timer's period: 126 ticks fade the window in (1,890 ms), 85 fade
// it out (1,275 ms).
inline constexpr unsigned FadeTimerIntervalMs = 15;

struct FadeStep {
    std::uint8_t opacity;  // the opacity to set (unchanged when closing)
    bool timerOn;          // false: switch the timer off
    bool close;            // true: close the window now
};

FadeStep NextFadeStep(std::uint8_t opacity, bool exitRequested);
