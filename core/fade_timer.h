#pragma once
// The fade timer's period, in one place: the window's fade (app/fade.h), the
// bench's floor, which must pay for the same timer, and the tests all take
// it from here. The opacity moves one step at each tick.

inline constexpr unsigned FadeTimerIntervalMs = 15;
