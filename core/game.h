#pragma once
// What the launcher knows of the game: its executable, its per-user folders
// under the Documents folder, its engine configuration and the entry we set.

#include <string>

#include "core/file_system.h"

inline constexpr const char* GameExecutableName = "UT3Demo.exe";
inline constexpr const char* GameConfigSubfolder = "My Games\\Unreal Tournament 3 Demo\\UTGame\\Config\\";
inline constexpr const char* GameStatsSubfolder = "My Games\\Unreal Tournament 3 Demo\\UTGame\\Stats\\";
inline constexpr const char* EngineConfigName = "UTEngine.ini";
inline constexpr const char* EngineBackupName = "UTEngine.ini.bak";
// The journal beside our backup: written before the backup is made, it names
// the backup by its bytes, the file patched, the game and any write under
// way; it goes after the backup.
inline constexpr const char* EngineBackupRecordName = "UTEngine.ini.tarvelo";
// Where the journal's next version is written and flushed before it is
// renamed over the journal: the journal is never torn.
inline constexpr const char* EngineBackupRecordTempName = "UTEngine.ini.tarvelo-new";
// The suffix of the temporary file beside the file patched (a link's target
// may lie in another folder): one fixed name, so that a file left by a
// killed process is found and removed by the next write or restore.
inline constexpr const char* TempSuffix = ".tarvelo-tmp";
inline const std::string EngineConfigTempName = std::string(EngineConfigName) + TempSuffix;
// Beside it during a write in place: the bytes the file held before, so that
// a later look tells a torn file (ours to finish) from one that somebody
// wrote after the write (theirs to keep).
inline constexpr const char* OldSuffix = ".tarvelo-old";
inline constexpr const char* SmoothFrameRateSection = "Engine.GameEngine";
inline constexpr const char* SmoothFrameRateKey = "bSmoothFrameRate";
inline constexpr const char* SmoothFrameRateValue = "True";

inline std::string GameConfigFolder(FileSystem& files)
{
    return files.GetSpecialFolder(CsidlPersonal) + GameConfigSubfolder;
}

inline std::string GameStatsFolder(FileSystem& files)
{
    return files.GetSpecialFolder(CsidlPersonal) + GameStatsSubfolder;
}
