#pragma once
// Backing up, patching and restoring the game's engine configuration.

#include <functional>

#include "core/file_system.h"

// Copies UTEngine.ini to UTEngine.ini.bak (unless a backup of ours is already
// there) and sets bSmoothFrameRate=True in [Engine.GameEngine]. Does nothing
// when the configuration is missing. Throws Error / EIniFileException on
// failure, with the configuration unchanged; a UTEngine.ini.bak that Tarvelo
// did not make is refused with an Error that names it. A configuration that
// is a link keeps being one: the file it points to is patched.
// A backup is ours while the record UTEngine.ini.tarvelo stands beside it:
// written before the backup is made and removed after it.
void BackupAndPatchEngineConfig(FileSystem& files);

enum class RestoreOutcome {
    Restored,     // as it was before our patch, no backup left (or nothing to do)
    BackupLeft,   // restored, but the backup could not be removed (or was to stay)
    NotRestored,  // a file could not be read or replaced: both are as they were
};

// What becomes of our backup once the entry is back.
enum class BackupAfterRestore {
    Remove,  // the close: nothing of ours is left
    Keep,    // the game still runs and may write our entry again at its end
             // after we have gone: the backup and its record stay for the
             // next Tarvelo
};

// Undoes our patch, if there is a backup of ours. A configuration that nobody
// but us has written since the patch gets the backup back byte for byte; one
// that somebody wrote since (the game, the user, after a session that was
// killed) keeps all of it, with only our entry put back as the backup has it.
// Then the backup goes, and its record after it. Never deletes anything
// before its replacement is in place. A backup that is not ours is left
// alone.
RestoreOutcome RestoreEngineConfig(FileSystem& files, BackupAfterRestore after = BackupAfterRestore::Remove);

// The close's restore: tried again, with pause() in between, while another
// program holds a file for a moment (scanners and sync clients do). Throws
// Error when the configuration could not be put back; the backup then stays
// for the next close.
void RestoreEngineConfigAtClose(FileSystem& files, const std::function<void()>& pause, int attempts);
