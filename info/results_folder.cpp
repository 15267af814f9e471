#include "info/results_folder.h"

#include "core/game.h"

void OpenResultsFolder(Platform& platform)
{
    // The path goes inside quotes unchanged; Explorer's answer is not examined.
    platform.ShellExecuteRequest(ShellOwner::MainWindow, nullptr, "explorer",
                                 "/e,\"" + GameStatsFolder(platform) + "\"", SwShow);
}
