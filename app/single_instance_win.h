#pragma once
// One Tarvelo manages the engine configuration at a time: two that patched
// and restored it against each other could leave our entry set for good.

#include "win32/unique.h"

// Claims the engine configuration for this process: the claim is held until
// it is released or the process ends (also when it is killed). When another
// Tarvelo holds it, its window (restored when minimized), or the box it
// shows, is brought to the front, or the user is told that it waits for its
// game, and nothing is returned: this start then ends. A holder without a
// window, or with one busy with its close, is looked at for five seconds
// first: it may be starting or closing, and this start then runs.
win32::UniqueHandle ClaimEngineConfiguration();
