#pragma once
// The files Tarvelo keeps beside the game's configuration, as the tests name
// them: by the product's own names, so that a renamed file breaks only the
// test that pins the names the user sees ("on disk: a Run leaves ...", in
// tests/win32/engine_config_test.cpp), and a test that looks for a file that
// must not be there looks for the right one.

#include <algorithm>
#include <string>
#include <vector>

#include "core/game.h"

namespace testing {

inline const std::string ConfigName = EngineConfigName;
inline const std::string BackupName = EngineBackupName;
inline const std::string RecordName = EngineBackupRecordName;
inline const std::string TempName = EngineConfigTempName;
inline const std::string OldName = ConfigName + OldSuffix;
inline const std::string JournalTempName = EngineBackupRecordTempName;

// The journal's first line, which names the backup it marks as Tarvelo's. A
// journal of that line alone is an earlier Tarvelo's.
inline const std::string RecordHeading = BackupName + " beside this file is Tarvelo's backup of " + ConfigName + ".\r\n";

// Names in the order a folder listing gives them (sorted), whatever they are.
inline std::vector<std::string> SortedNames(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing
