#pragma once
// The game's command line for one benchmark run.

#include <cstdint>
#include <string>

// The values of one run, as read from the window's controls.
struct BenchmarkSettings {
    std::string level;       // selected level item, e.g. "DM-HeatRay_bot"
    std::string resolution;  // selected resolution item, e.g. "1024x768"
    std::int32_t bots = 0;
    std::int32_t seconds = 0;
    bool soundOn = false;
};

struct GameParameters {
    std::string parameters;  // everything after the executable's name
    std::string width;
    std::string height;
};

// Splits text at the first occurrence of separator: head gets what stands
// before it, text keeps what follows. Not found: head = text, text = "".
void SplitAtFirst(std::string& text, const std::string& separator, std::string& head);

GameParameters ComposeGameParameters(const BenchmarkSettings& settings);
