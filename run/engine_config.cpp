#include "run/engine_config.h"

#include <string>

#include "core/errors.h"
#include "core/game.h"
#include "run/ini_entry_writer.h"

namespace {

// One fixed name beside the configuration, so that a file left by a killed
// process is found and removed by the next write or restore.
constexpr const char* EngineConfigTempName = "UTEngine.ini.tarvelo-tmp";

// Sets the entry and puts the new content in place with one replace, so that
// the configuration is never half-written. Any failure leaves it as it was.
void WriteSmoothFrameRate(FileSystem& files, const std::string& configPath,
                          const std::string& tempPath)
{
    const std::string failure = "Unable to write to " + configPath;
    const auto bytes = files.ReadWholeFile(configPath);
    if (!bytes) {
        throw EIniFileException(failure);
    }
    const std::string patched =
        WriteIniEntry(*bytes, SmoothFrameRateSection, SmoothFrameRateKey, SmoothFrameRateValue);
    if (patched == *bytes) {
        return;
    }
    if (!files.ReplaceFileContents(configPath, tempPath, patched)) {
        throw EIniFileException(failure);
    }
}

// Copies the configuration under the temporary name first and then moves it
// to the backup's name, so that a kill in the middle of the copy never leaves
// a partial backup for the close to restore.
bool MakeBackup(FileSystem& files, const std::string& configPath, const std::string& backupPath,
                const std::string& tempPath)
{
    if (!files.CopyFileNoReplace(configPath, tempPath)) {
        files.RemoveFile(tempPath);
        return false;
    }
    if (!files.MoveFileNoReplace(tempPath, backupPath)) {
        files.RemoveFile(tempPath);
        return false;
    }
    return true;
}

}  // namespace

void BackupAndPatchEngineConfig(FileSystem& files)
{
    const std::string folder = GameConfigFolder(files);
    const std::string configPath = folder + EngineConfigName;
    const std::string backupPath = folder + EngineBackupName;
    const std::string tempPath = folder + EngineConfigTempName;

    if (!files.FileExists(configPath)) {
        return;
    }
    files.RemoveFile(tempPath);
    // Wine running as root writes read-only files anyway: refuse ourselves, so
    // that Windows and Wine behave the same. Refused before the backup, which
    // would otherwise be a read-only copy that nothing could remove.
    if (files.IsReadOnly(configPath)) {
        throw EIniFileException("Unable to write to " + configPath);
    }
    // An existing backup is the configuration from before the first patch
    // (perhaps of a session that was killed): it is the one to bring back.
    if (files.FileExists(backupPath)) {
        WriteSmoothFrameRate(files, configPath, tempPath);
        return;
    }
    if (!MakeBackup(files, configPath, backupPath, tempPath)) {
        // Patching without a backup would lose the user's setting for good.
        throw Error("Unable to back up " + configPath);
    }
    try {
        WriteSmoothFrameRate(files, configPath, tempPath);
    } catch (...) {
        // Nothing was patched, so the backup just made means nothing; left
        // behind, a later close would bring this old copy back over whatever
        // the user changes meanwhile.
        files.RemoveFile(backupPath);
        throw;
    }
}

void RestoreEngineConfig(FileSystem& files)
{
    const std::string folder = GameConfigFolder(files);
    const std::string configPath = folder + EngineConfigName;
    const std::string backupPath = folder + EngineBackupName;

    files.RemoveFile(folder + EngineConfigTempName);
    if (!files.FileExists(backupPath)) {
        return;
    }
    // The move never replaces: when the configuration cannot be deleted, both
    // files stay as they are.
    files.RemoveFile(configPath);
    files.MoveFileNoReplace(backupPath, configPath);
}
