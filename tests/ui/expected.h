#pragma once
// What several UI test files expect to see (the window itself in
// tests/ui/window_facts.h): the default Run's
// parameters on a 1024x768 screen, an engine configuration before and after
// a Run, and the About text.

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "tests/support/engine_config_change.h"
#include "tests/support/game_files.h"
#include "tests/ui/harness.h"
#include "tests/ui/window_facts.h"

namespace ui {

inline const std::string BotMatchDefaults1024 =
    "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1024 -ResY=768"
    " -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup";

// A configuration with blank lines, comments and spaces around "=", which a
// rewrite of the whole file would lose.
inline const std::string EngineConfig =
    "; engine\r\n"
    "[Engine.GameEngine]\r\n"
    "bSmoothFrameRate=False\r\n"
    "MaxSmoothedFrameRate = 62\r\n"
    "\r\n"
    "[Core.System]\r\n"
    "Paths=..\\Engine\\Content\r\n";
inline const std::string EngineConfigPatched = testing::Patched(EngineConfig);

// What a Tarvelo that was ended after its Run leaves beside its backup, so
// that the next one knows the backup as Tarvelo's (only its presence counts
// when it names no game).
inline const std::string BackupRecord = testing::RecordHeading;

// The names in a folder, and the configuration folder as a close leaves it.
inline std::set<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(ToUtf8(entry.path().filename().wstring()));
    }
    return names;
}
inline const std::set<std::string> OnlyConfig{testing::ConfigName};

// What Result starts Explorer with: the statistics folder below the
// Documents folder.
std::string StatsFolderParameters(const std::filesystem::path& documents);

// The About text's lines before the memory line, with the Windows product
// name and version this prefix's registry holds (on Windows 10 and later,
// the version numbers, and Windows 11 named so).
std::string AboutTextBeforeMemory();

struct MemoryFigures {
    unsigned long long used = 0;  // MB
    unsigned long long total = 0;
};
// The figures of the About text's last line, "Memory: U MB / T MB"; nothing
// when the text is not that line.
std::optional<MemoryFigures> ParseMemoryLine(const std::string& line);

}  // namespace ui
