#pragma once
// Backing up, patching and restoring the game's engine configuration.

#include <functional>

#include "core/file_system.h"

// Copies UTEngine.ini to UTEngine.ini.bak (unless a backup is already there)
// and sets bSmoothFrameRate=True in [Engine.GameEngine]. Does nothing when the
// configuration is missing. Throws Error / EIniFileException on failure, with
// the configuration unchanged. A configuration that is a link keeps being
// one: the file it points to is patched.
void BackupAndPatchEngineConfig(FileSystem& files);

enum class RestoreOutcome {
    Restored,     // as it was before our patch, no backup left (or nothing to do)
    BackupLeft,   // restored, but the backup could not be removed
    NotRestored,  // a file could not be read or replaced: both are as they were
};

// Undoes our patch, if there is a backup. A configuration that nobody but us
// has written since the patch gets the backup back byte for byte; one that
// somebody wrote since (the game, the user, after a session that was killed)
// keeps all of it, with only our entry put back as the backup has it. Then
// the backup goes. Never deletes anything before its replacement is in place.
RestoreOutcome RestoreEngineConfig(FileSystem& files);

// The close's restore: tried again, with pause() in between, while another
// program holds a file for a moment (scanners and sync clients do). Throws
// Error when the configuration could not be put back; the backup then stays
// for the next close.
void RestoreEngineConfigAtClose(FileSystem& files, const std::function<void()>& pause, int attempts);
