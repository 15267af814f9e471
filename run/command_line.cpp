/*
 * Cuts the selected resolution and level at their first separator and joins the pieces with the
 * run's other settings into the game's parameters.
 */
#include "run/command_line.h"

void SplitAtFirst(std::string& text, const std::string& separator, std::string& head)
{
    // An empty separator would match at position 0 and leave head empty; counted as not found, it
    // gives head the whole text.
    const auto found = separator.empty() ? std::string::npos : text.find(separator);
    if (found == std::string::npos) {
        head = text;
        text.clear();
        return;
    }
    head = text.substr(0, found);
    text.erase(0, found + separator.size());
}

GameParameters ComposeGameParameters(const BenchmarkSettings& settings)
{
    GameParameters result;
    std::string height = settings.resolution;
    SplitAtFirst(height, "x", result.width);
    result.height = height;

    std::string mode = settings.level;
    std::string map;
    // "DM-HeatRay_bot" gives map "DM-HeatRay" and mode "bot"; without an underscore mode is empty
    // and the fly-through branch is taken.
    SplitAtFirst(mode, "_", map);

    const std::string sound = settings.soundOn ? "" : " -nosound";
    const std::string seconds = std::to_string(settings.seconds);

    std::string& p = result.parameters;
    p = map;
    if (mode == "bot") {
        p += "?numplay=" + std::to_string(settings.bots) +
             "?timelimit=5?automatedperftesting=1 -seconds=";
    } else {
        p += "?causeevent=FlyThrough?quickstart=1?nocustomchars=1?numplay=0 -seconds=";
    }
    p += seconds + " -ResX=" + result.width + " -ResY=" + result.height +
         " -unattended -novsync" + sound + " -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup";
    return result;
}
