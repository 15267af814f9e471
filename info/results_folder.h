#pragma once
// The Result button: Explorer on the game's statistics folder.

#include "core/platform.h"

void OpenResultsFolder(Platform& platform);
