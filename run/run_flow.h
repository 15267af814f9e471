#pragma once
// The Run button: locate the game, patch the configuration, compose the command
// line, ask when the resolution exceeds the screen, start the game.

#include <functional>
#include <string>

#include "core/platform.h"
#include "run/command_line.h"
#include "run/engine_config.h"

// dialogFileName is the open dialog's FileName, kept for the program's life;
// session remembers where the Run patched, for the close.
void RunBenchmark(Platform& platform, EngineConfigSession& session, std::string& dialogFileName,
                  const std::function<BenchmarkSettings()>& readSettings);
