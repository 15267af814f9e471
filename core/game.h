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
// One fixed name beside the configuration, so that a file left by a killed
// process is found and removed by the next write or restore.
inline constexpr const char* EngineConfigTempName = "UTEngine.ini.tarvelo-tmp";
// Beside the backup while it is ours: written before the backup is made, it
// names the game of the last Run; it goes with the backup.
inline constexpr const char* EngineBackupRecordName = "UTEngine.ini.tarvelo";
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
