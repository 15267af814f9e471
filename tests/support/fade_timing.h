#pragma once
// The fade as the tests know it. The timer's period is the product's own
// (tests/core/window_logic_test.cpp pins the fades it makes), so that a new
// period changes that one test, not every wait and bound that follows from it.

#include "core/fade_timer.h"

namespace testing {

inline constexpr unsigned FadeTickMs = FadeTimerIntervalMs;

// Ticks of the fade rule from transparent to opaque, and after Exit from
// opaque to the close.
inline constexpr int FadeInTicks = 126;
inline constexpr int FadeOutTicks = 85;

}  // namespace testing
