#pragma once
// Backing up, patching and restoring the game's engine configuration, with
// the journal beside the backup (run/journal.h) deciding what is ours and
// what is under way. Every state a crash can leave is one a later Tarvelo
// recovers from (docs/architecture.md has the table).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "run/journal.h"

// The configuration and the files of ours beside it.
struct EngineConfigPaths {
    std::string folder;
    std::string config;  // as the user knows it, for the messages
    std::string backup;
    std::string temp;
    std::string record;      // the journal
    std::string recordTemp;  // the journal's next version, before its rename
};
EngineConfigPaths EngineConfigPathsIn(const std::string& folder);
// In the configuration folder under the Documents folder as it is now.
EngineConfigPaths EngineConfigPathsOf(FileSystem& files);

// What this Tarvelo has changed: the configuration folder of its Runs, so
// that the close acts on the file its Run patched, wherever the Documents
// folder points by then.
struct EngineConfigSession {
    std::optional<std::string> folder;
};

// The folders where a change of ours may stand: this Tarvelo's Runs' first,
// then the one the Documents folder names now (an earlier Tarvelo's).
std::vector<EngineConfigPaths> EngineConfigFolders(FileSystem& files, const EngineConfigSession& session);

// The journal of a folder, when one of ours stands there and reads whole.
std::optional<Journal> LoadJournal(FileSystem& files, const EngineConfigPaths& paths);
// Replaces the journal whole: written and flushed under its temporary name,
// then renamed over it. False leaves the journal as it was.
bool SaveJournal(FileSystem& files, const EngineConfigPaths& paths, const Journal& journal);

// Copies UTEngine.ini to UTEngine.ini.bak (unless a backup of ours is already
// there) and sets bSmoothFrameRate=True in [Engine.GameEngine]. Does nothing
// when the configuration is missing. Throws Error / EIniFileException, with
// the reason, on failure, with the configuration unchanged (or, where an
// interrupted write could not be undone, announced in the journal for the
// close to finish). A UTEngine.ini.bak that Tarvelo did not make is refused
// with an Error that names it. A configuration that is a link keeps being
// one: the file it points to is patched. The journal is on disk, naming the
// backup's bytes, before the backup is made.
void BackupAndPatchEngineConfig(FileSystem& files, EngineConfigSession& session);

enum class RestoreOutcome {
    Restored,       // as it was before our patch, nothing of ours left (or nothing to do)
    BackupLeft,     // restored, but the backup could not be removed (or was to stay)
    NotRestored,    // a file could not be read or written: the backup stays
    TempLeft,       // restored, but a temporary file of ours could not be removed
    FolderInPlace,  // a folder has the configuration's name: nothing can be put
                    // back while it stands there; the backup stays
};

// What becomes of our backup once the entry is back.
enum class BackupAfterRestore {
    Remove,  // the close: nothing of ours is left
    Keep,    // the game still runs and may write our entry again at its end
             // after we have gone: the backup and its journal stay for the
             // next Tarvelo
};

// Undoes our patch in the configuration folder given, if a backup of ours is
// there. First finishes what the journal announces (a write in place that was
// interrupted) and drops a journal that names no backup there. A file that
// nobody but us has written since the patch gets the backup back byte for
// byte; one that somebody wrote since (the game, the user) keeps all of it,
// with only our entry put back as the backup has it. Then the backup goes,
// and the journal after it. Nothing is removed before what it protects reads
// back as intended. A backup that is not ours is left alone. reason, when
// given, gets the system's reason for NotRestored.
RestoreOutcome RestoreEngineConfig(FileSystem& files, const std::string& folder,
                                   BackupAfterRestore after = BackupAfterRestore::Remove,
                                   std::string* reason = nullptr);
// The same in the configuration folder under the Documents folder as it is now.
RestoreOutcome RestoreEngineConfig(FileSystem& files, BackupAfterRestore after = BackupAfterRestore::Remove);

// How long the close keeps trying while another program holds a file for a
// moment (scanners and sync clients do), and the pause between two tries.
inline constexpr int RestoreRetryMs = 2000;
inline constexpr int RestoreRetryPauseMs = 200;

// The close's restore, in the folder of this Tarvelo's Runs and in the one
// the Documents folder names now: tried again, with sleep(milliseconds) in
// between, for RestoreRetryMs while anything of ours is left. Throws Error,
// with the reason, when the configuration could not be put back; the backup
// then stays for the next close. A backup or temporary file that stays held
// only is left quietly: the configuration is right, and the next close
// removes them.
void RestoreEngineConfigAtClose(FileSystem& files, const EngineConfigSession& session,
                                const std::function<void(int milliseconds)>& sleep);
