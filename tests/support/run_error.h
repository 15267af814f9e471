#pragma once
// What a backup-and-patch ends with, as text: "" when it ends normally,
// otherwise the exception's class and message. Shared by the native tests and
// the Win32 tests on real files.

#include <string>

#include "core/errors.h"
#include "core/platform.h"
#include "run/engine_config.h"

inline std::string ErrorOfRun(Platform& platform)
{
    try {
        BackupAndPatchEngineConfig(platform);
    } catch (const EIniFileException& e) {
        return std::string("EIniFileException: ") + e.what();
    } catch (const Error& e) {
        return std::string("Error: ") + e.what();
    }
    return "";
}
