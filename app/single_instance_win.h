#pragma once
// One Tarvelo manages the engine configuration at a time: two that patched
// and restored it against each other could leave our entry set for good.

#include "win32/unique.h"

// Claims the engine configuration for this process: the claim is held until
// it is released or the process ends (also when it is killed). When another
// Tarvelo holds it, its window is brought to the front, or the user is told
// that it waits for its game, and nothing is returned: this start then ends.
win32::UniqueHandle ClaimEngineConfiguration();
