#include "run/engine_config.h"

#include <string>

#include "core/errors.h"
#include "core/game.h"
#include "run/ini_entry_writer.h"

namespace {

// One fixed name beside the configuration, so that a file left by a killed
// process is found and removed by the next write or restore.
constexpr const char* EngineConfigTempName = "UTEngine.ini.tarvelo-tmp";
// The same for the file a link points to, beside that file.
constexpr const char* TempSuffix = ".tarvelo-tmp";

struct ConfigPaths {
    std::string config;  // as the user knows it, for the messages
    std::string backup;
    std::string temp;
};

ConfigPaths PathsOf(FileSystem& files)
{
    const std::string folder = GameConfigFolder(files);
    return {folder + EngineConfigName, folder + EngineBackupName, folder + EngineConfigTempName};
}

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
bool MakeBackup(FileSystem& files, const ConfigPaths& paths)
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

}  // namespace

void BackupAndPatchEngineConfig(FileSystem& files)
{
    const ConfigPaths paths = PathsOf(files);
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
    // An existing backup is the configuration from before the first patch
    // (perhaps of a session that was killed): the close undoes our entry
    // against it and keeps whatever else was written since.
    if (files.FileExists(paths.backup)) {
        WriteSmoothFrameRate(files, paths.config, target);
        return;
    }
    if (!MakeBackup(files, paths)) {
        // Patching without a backup would lose the user's setting for good.
        throw Error("Unable to back up " + paths.config);
    }
    try {
        WriteSmoothFrameRate(files, paths.config, target);
    } catch (...) {
        // Nothing was patched, so the backup just made means nothing.
        files.RemoveFile(paths.backup);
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

RestoreOutcome RestoreFromBackup(FileSystem& files, const ConfigPaths& paths)
{
    if (!files.FileExists(paths.backup)) {
        return RestoreOutcome::Restored;
    }
    if (!files.FileExists(paths.config)) {
        if (files.FolderExists(paths.config)) {
            return RestoreOutcome::FolderInPlace;
        }
        // Nothing to keep: the backup is all there is. (A link whose target
        // is gone still holds the name, so the move refuses it.)
        return files.MoveFileNoReplace(paths.backup, paths.config) ? RestoreOutcome::Restored
                                                                   : RestoreOutcome::NotRestored;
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
        if (target == paths.config) {
            return files.MoveFileReplacing(paths.backup, paths.config) ? RestoreOutcome::Restored
                                                                       : RestoreOutcome::NotRestored;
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
    return files.RemoveFile(paths.backup) ? RestoreOutcome::Restored : RestoreOutcome::BackupLeft;
}

}  // namespace

RestoreOutcome RestoreEngineConfig(FileSystem& files)
{
    const ConfigPaths paths = PathsOf(files);
    // Ours alone: left by a kill, or by a write whose clean-up another
    // program stood in the way of.
    const bool tempGone = RemoveLeftover(files, paths.temp);
    const RestoreOutcome outcome = RestoreFromBackup(files, paths);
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
    const std::string config = PathsOf(files).config;
    if (outcome == RestoreOutcome::NotRestored) {
        throw Error("Unable to restore " + config + ". Its backup " + EngineBackupName +
                    " is kept and put back when Tarvelo next closes");
    }
    if (outcome == RestoreOutcome::FolderInPlace) {
        throw Error("Unable to restore " + config + ": a folder has that name. Its backup " + EngineBackupName +
                    " is kept");
    }
}
