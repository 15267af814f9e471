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
