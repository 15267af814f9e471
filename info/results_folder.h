#pragma once
// The Result button: Explorer on the game's statistics folder.

#include "app/platform.h"

void OpenResultsFolder(Platform& platform);
