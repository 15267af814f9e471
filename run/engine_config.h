#pragma once
// Backing up, patching and restoring the game's engine configuration.

#include "core/file_system.h"

// Copies UTEngine.ini to UTEngine.ini.bak (unless a backup is already there)
// and sets bSmoothFrameRate=True in [Engine.GameEngine]. Does nothing when the
// configuration is missing. Throws Error / EIniFileException on failure, with
// the configuration unchanged.
void BackupAndPatchEngineConfig(FileSystem& files);

// Puts the backup back in place of the configuration, if there is a backup.
// Reports nothing.
void RestoreEngineConfig(FileSystem& files);
