#include "run/engine_config.h"

#include <string>

#include "core/errors.h"
#include "core/game.h"
#include "run/backup_record.h"
#include "run/ini_entry_writer.h"

namespace {

// The temporary name's counterpart for the file a link points to, beside that file.
constexpr const char* TempSuffix = ".tarvelo-tmp";

std::string Patch(const std::string& bytes)
{
    return WriteIniEntry(bytes, SmoothFrameRateSection, SmoothFrameRateKey, SmoothFrameRateValue);
}

// Sets the entry in the file (the link's target, where the configuration is
// a link) and puts the new content in place with one replace, so that the
// configuration is never half-written. Any failure leaves it as it was.
void WriteSmoothFrameRate(FileSystem& files, const std::string& configPath, const std::string& target)
{
    const std::string failure = "Unable to write to " + configPath;
    const auto bytes = files.ReadWholeFile(target);
    if (!bytes) {
        throw EIniFileException(failure);
    }
    const std::string patched = Patch(*bytes);
    if (patched == *bytes) {
        return;
    }
    if (!files.ReplaceFileContents(target, target + TempSuffix, patched)) {
        throw EIniFileException(failure);
    }
}

// Copies the configuration under the temporary name first and then moves it
// to the backup's name, so that a kill in the middle of the copy never leaves
// a partial backup for the close to restore.
bool MakeBackup(FileSystem& files, const EngineConfigPaths& paths)
{
    if (!files.CopyFileNoReplace(paths.config, paths.temp)) {
        files.RemoveFile(paths.temp);
        return false;
    }
    if (!files.MoveFileNoReplace(paths.temp, paths.backup)) {
        files.RemoveFile(paths.temp);
        return false;
    }
    return true;
}

// The record that marks the backup about to be made as ours: written first,
// so that a kill never leaves a backup of ours without it. A record left
// without its backup (a kill between the two removals) is written over.
bool WriteRecord(FileSystem& files, const EngineConfigPaths& paths)
{
    const std::string text = BackupRecordText(std::nullopt);
    return files.FileExists(paths.record) ? files.ReplaceFileContents(paths.record, paths.temp, text)
                                          : files.CreateNewFile(paths.record, text);
}

// The backup goes first, then its record: a backup is never left unmarked.
bool RemoveBackup(FileSystem& files, const EngineConfigPaths& paths)
{
    if (!files.RemoveFile(paths.backup)) {
        return false;
    }
    files.RemoveFile(paths.record);
    return true;
}

}  // namespace

void BackupAndPatchEngineConfig(FileSystem& files)
{
    const EngineConfigPaths paths = EngineConfigPathsOf(files);
    if (!files.FileExists(paths.config)) {
        return;
    }
    files.RemoveFile(paths.temp);
    const std::string target = files.FinalPath(paths.config);
    // Wine running as root writes read-only files anyway: refuse ourselves, so
    // that Windows and Wine behave the same. Refused before the backup, which
    // would otherwise be a read-only copy that nothing could remove.
    if (files.IsReadOnly(target)) {
        throw EIniFileException("Unable to write to " + paths.config);
    }
    // An existing backup of ours is the configuration from before the first
    // patch (perhaps of a session that was killed): the close undoes our
    // entry against it and keeps whatever else was written since.
    if (files.FileExists(paths.backup)) {
        // One that Tarvelo did not make (users keep such copies; so did
        // Tarvelo before it kept a record) is never applied or removed, and
        // there is no room for ours beside it.
        if (!files.FileExists(paths.record)) {
            throw Error("Unable to back up " + paths.config + ": " + paths.backup +
                        " was not made by Tarvelo, which leaves it as it is. Move or rename it, then press Run again");
        }
        WriteSmoothFrameRate(files, paths.config, target);
        return;
    }
    // Patching without a backup would lose the user's setting for good.
    if (!WriteRecord(files, paths)) {
        throw Error("Unable to back up " + paths.config);
    }
    if (!MakeBackup(files, paths)) {
        files.RemoveFile(paths.record);
        throw Error("Unable to back up " + paths.config);
    }
    try {
        WriteSmoothFrameRate(files, paths.config, target);
    } catch (...) {
        // Nothing was patched, so the backup just made means nothing.
        RemoveBackup(files, paths);
        throw;
    }
}

namespace {

// Removes a temporary file of ours; false when it is still there (another
// program holds it: a scanner looks at every new file).
bool RemoveLeftover(FileSystem& files, const std::string& path)
{
    return !files.FileExists(path) || files.RemoveFile(path);
}

RestoreOutcome RestoreFromBackup(FileSystem& files, const EngineConfigPaths& paths, bool keep)
{
    if (!files.FileExists(paths.backup)) {
        // A record whose backup has gone marks nothing any more.
        if (!keep) {
            files.RemoveFile(paths.record);
        }
        return RestoreOutcome::Restored;
    }
    if (!files.FileExists(paths.record)) {
        // Not ours: the user's own copy, never applied or removed.
        return RestoreOutcome::Restored;
    }
    if (!files.FileExists(paths.config)) {
        if (files.FolderExists(paths.config)) {
            return RestoreOutcome::FolderInPlace;
        }
        if (keep) {
            return RestoreOutcome::BackupLeft;  // no file holds our entry
        }
        // Nothing to keep: the backup is all there is. (A link whose target
        // is gone still holds the name, so the move refuses it.)
        if (!files.MoveFileNoReplace(paths.backup, paths.config)) {
            return RestoreOutcome::NotRestored;
        }
        files.RemoveFile(paths.record);
        return RestoreOutcome::Restored;
    }
    const std::string target = files.FinalPath(paths.config);
    const auto backup = files.ReadWholeFile(paths.backup);
    const auto current = files.ReadWholeFile(target);
    if (!backup || !current) {
        return RestoreOutcome::NotRestored;
    }
    std::string restored;
    if (*current == Patch(*backup) && *current != *backup) {
        // Nobody but us wrote since the patch: the backup itself goes back,
        // in one replacing step (a link's target gets its bytes instead, so
        // that the link stays a link). A read-only file refuses it.
        if (target == paths.config && !keep) {
            if (!files.MoveFileReplacing(paths.backup, paths.config)) {
                return RestoreOutcome::NotRestored;
            }
            files.RemoveFile(paths.record);
            return RestoreOutcome::Restored;
        }
        restored = *backup;
    } else {
        restored = RestoreIniEntry(*current, *backup, SmoothFrameRateSection, SmoothFrameRateKey);
    }
    // A file that already holds the backup's entry has nothing of ours in it,
    // read-only or not: only the backup goes. Any other is written, which a
    // read-only file refuses.
    if (restored != *current && !files.ReplaceFileContents(target, target + TempSuffix, restored)) {
        return RestoreOutcome::NotRestored;
    }
    // Left behind, the backup does no harm: a configuration it does not match
    // keeps everything but our entry at the next close.
    if (keep) {
        return RestoreOutcome::BackupLeft;
    }
    return RemoveBackup(files, paths) ? RestoreOutcome::Restored : RestoreOutcome::BackupLeft;
}

}  // namespace

RestoreOutcome RestoreEngineConfig(FileSystem& files, BackupAfterRestore after)
{
    const EngineConfigPaths paths = EngineConfigPathsOf(files);
    // Ours alone: left by a kill, or by a write whose clean-up another
    // program stood in the way of.
    const bool tempGone = RemoveLeftover(files, paths.temp);
    const RestoreOutcome outcome = RestoreFromBackup(files, paths, after == BackupAfterRestore::Keep);
    return outcome == RestoreOutcome::Restored && !tempGone ? RestoreOutcome::TempLeft : outcome;
}

void RestoreEngineConfigAtClose(FileSystem& files, const std::function<void(int milliseconds)>& sleep)
{
    const auto worthRetrying = [](RestoreOutcome outcome) {
        return outcome == RestoreOutcome::NotRestored || outcome == RestoreOutcome::BackupLeft ||
               outcome == RestoreOutcome::TempLeft;
    };
    RestoreOutcome outcome = RestoreEngineConfig(files);
    for (int waited = 0; waited < RestoreRetryMs && worthRetrying(outcome); waited += RestoreRetryPauseMs) {
        sleep(RestoreRetryPauseMs);
        outcome = RestoreEngineConfig(files);
    }
    const std::string config = EngineConfigPathsOf(files).config;
    if (outcome == RestoreOutcome::NotRestored) {
        throw Error("Unable to restore " + config + ". Its backup " + EngineBackupName +
                    " is kept and put back when Tarvelo next closes");
    }
    if (outcome == RestoreOutcome::FolderInPlace) {
        throw Error("Unable to restore " + config + ": a folder has that name. Its backup " + EngineBackupName +
                    " is kept");
    }
}

EngineConfigPaths EngineConfigPathsOf(FileSystem& files)
{
    const std::string folder = GameConfigFolder(files);
    return {folder + EngineConfigName, folder + EngineBackupName, folder + EngineConfigTempName,
            folder + EngineBackupRecordName};
}
