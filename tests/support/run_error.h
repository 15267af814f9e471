#pragma once
// What a backup-and-patch ends with, as text: "" when it ends normally,
// otherwise the exception's class and message. Shared by the native tests and
// the Win32 tests on real files.

#include <string>

#include "core/errors.h"
#include "core/platform.h"
#include "run/engine_config.h"

inline std::string ErrorOfRun(Platform& platform, EngineConfigSession& session)
{
    try {
        BackupAndPatchEngineConfig(platform, session);
    } catch (const EIniFileException& e) {
        return std::string("EIniFileException: ") + e.what();
    } catch (const Error& e) {
        return std::string("Error: ") + e.what();
    }
    return "";
}

inline std::string ErrorOfRun(Platform& platform)
{
    EngineConfigSession session;
    return ErrorOfRun(platform, session);
}

// An error as expected: the same text, or that text followed by the
// system's reason after a colon.
inline bool ErrorAsExpected(const std::string& actual, const std::string& expected)
{
    return actual == expected || (!expected.empty() && actual.rfind(expected + ": ", 0) == 0);
}
