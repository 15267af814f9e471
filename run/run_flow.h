#pragma once
// The Run button: locate the game, patch the configuration, compose the command
// line, ask when the resolution exceeds the screen, start the game.

#include <functional>
#include <string>

#include "core/platform.h"
#include "run/command_line.h"

// dialogFileName is the open dialog's FileName, kept for the program's life.
void RunBenchmark(Platform& platform, std::string& dialogFileName,
                  const std::function<BenchmarkSettings()>& readSettings);
