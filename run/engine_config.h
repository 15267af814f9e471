#pragma once
// Backing up, patching and restoring the game's engine configuration.

#include <functional>
#include <string>

#include "core/file_system.h"

// The configuration and the files of ours beside it.
struct EngineConfigPaths {
    std::string config;  // as the user knows it, for the messages
    std::string backup;
    std::string temp;
    std::string record;  // marks the backup as ours
};
EngineConfigPaths EngineConfigPathsOf(FileSystem& files);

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
    Restored,       // as it was before our patch, nothing of ours left (or nothing to do)
    BackupLeft,     // restored, but the backup could not be removed (or was to stay)
    NotRestored,    // a file could not be read or replaced: both are as they were
    TempLeft,       // restored, but a temporary file of ours could not be removed
    FolderInPlace,  // a folder has the configuration's name: nothing can be put
                    // back while it stands there; the backup stays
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
// alone. A temporary file of ours left beside the configuration goes too.
RestoreOutcome RestoreEngineConfig(FileSystem& files, BackupAfterRestore after = BackupAfterRestore::Remove);

// How long the close keeps trying while another program holds a file for a
// moment (scanners and sync clients do), and the pause between two tries.
inline constexpr int RestoreRetryMs = 2000;
inline constexpr int RestoreRetryPauseMs = 200;

// The close's restore: tried again, with sleep(milliseconds) in between, for
// RestoreRetryMs while anything of ours is left. Throws Error when the
// configuration could not be put back; the backup then stays for the next
// close. A backup or temporary file that stays held only is left quietly:
// the configuration is right, and the next close removes them.
void RestoreEngineConfigAtClose(FileSystem& files, const std::function<void(int milliseconds)>& sleep);
