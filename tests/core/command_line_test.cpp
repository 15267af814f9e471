#include <doctest.h>

#include "run/command_line.h"

namespace {

const std::string Tail = " -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup";

BenchmarkSettings Defaults()
{
    return {"DM-HeatRay_bot", "1024x768", 12, 60, false};
}

}  // namespace

TEST_CASE("SplitAtFirst splits at the first occurrence only")
{
    struct Case {
        const char* text;
        const char* separator;
        const char* head;
        const char* rest;
    };
    const Case cases[] = {
        {"1024x768", "x", "1024", "768"},
        {"a_b_c", "_", "a", "b_c"},
        {"_bot", "_", "", "bot"},
        {"map_", "_", "map", ""},
        {"nothing", "_", "nothing", ""},
        {"", "_", "", ""},
        {"abc", "", "abc", ""},
        {"ab", "abc", "ab", ""},
        {"1024X768", "x", "1024X768", ""},
        {"a--b--c", "--", "a", "b--c"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.text);
        CAPTURE(c.separator);
        std::string text = c.text;
        std::string head = "stale";
        SplitAtFirst(text, c.separator, head);
        CHECK(head == c.head);
        CHECK(text == c.rest);
    }
}

TEST_CASE("the worked examples compose exactly")
{
    auto bot = ComposeGameParameters(Defaults());
    CHECK(bot.parameters ==
          "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1024 -ResY=768"
          " -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup");
    CHECK(bot.parameters.size() == 169);
    CHECK(bot.width == "1024");
    CHECK(bot.height == "768");

    auto settings = Defaults();
    settings.level = "DM-HeatRay_fly";
    auto fly = ComposeGameParameters(settings);
    CHECK(fly.parameters ==
          "DM-HeatRay?causeevent=FlyThrough?quickstart=1?nocustomchars=1?numplay=0 -seconds=60"
          " -ResX=1024 -ResY=768 -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1"
          " -nomoviestartup");
    CHECK(fly.parameters.size() == 184);

    settings = Defaults();
    settings.soundOn = true;
    auto loud = ComposeGameParameters(settings);
    CHECK(loud.parameters.size() == 160);
    CHECK(loud.parameters.find("-nosound") == std::string::npos);
    CHECK(loud.parameters.find(" -novsync -fixedseed ") != std::string::npos);
}

TEST_CASE("malformed and unusual settings still compose")
{
    struct Case {
        const char* level;
        const char* resolution;
        std::int32_t bots;
        std::int32_t seconds;
        const char* parameters;  // without the common tail
        const char* width;
        const char* height;
    };
    const std::string fly = "?causeevent=FlyThrough?quickstart=1?nocustomchars=1?numplay=0 -seconds=";
    const Case cases[] = {
        {"DM-HeatRay", "1024x768", 12, 60, "DM-HeatRay#60 -ResX=1024 -ResY=768", "1024", "768"},
        {"DM-HeatRay_", "1024x768", 12, 60, "DM-HeatRay#60 -ResX=1024 -ResY=768", "1024", "768"},
        {"_bot", "1024x768", 12, 60,
         "?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1024 -ResY=768", "1024", "768"},
        {"DM-Heat_Ray_bot", "1024x768", 12, 60, "DM-Heat#60 -ResX=1024 -ResY=768", "1024", "768"},
        {"DM-HeatRay_Bot", "1024x768", 12, 60, "DM-HeatRay#60 -ResX=1024 -ResY=768", "1024", "768"},
        {"DM-HeatRay_bot ", "1024x768", 12, 60, "DM-HeatRay#60 -ResX=1024 -ResY=768", "1024", "768"},
        {"", "1024x768", 12, 60, "#60 -ResX=1024 -ResY=768", "1024", "768"},
        {"DM-HeatRay_bot", "1024", 12, 60,
         "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1024 -ResY=", "1024", ""},
        {"DM-HeatRay_bot", "1024X768", 12, 60,
         "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1024X768 -ResY=",
         "1024X768", ""},
        {"DM-HeatRay_bot", "1024x768x32", 12, 60,
         "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1024 -ResY=768x32",
         "1024", "768x32"},
        {"DM-HeatRay_bot", "", 12, 60,
         "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX= -ResY=", "", ""},
        {"vCTF-Suspense_bot", "1920x1080", -1, -5,
         "vCTF-Suspense?numplay=-1?timelimit=5?automatedperftesting=1 -seconds=-5 -ResX=1920 -ResY=1080",
         "1920", "1080"},
        {"DM-ShangriLa_bot", "640x480", 0, 200,
         "DM-ShangriLa?numplay=0?timelimit=5?automatedperftesting=1 -seconds=200 -ResX=640 -ResY=480", "640",
         "480"},
        {"DM-Heat Ray?x=1_bot", "1024x768", 12, 60,
         "DM-Heat Ray?x=1?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1024 -ResY=768",
         "1024", "768"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.level);
        CAPTURE(c.resolution);
        std::string expected = c.parameters;
        if (const auto hash = expected.find('#'); hash != std::string::npos) {
            expected.replace(hash, 1, fly);
        }
        const auto result = ComposeGameParameters({c.level, c.resolution, c.bots, c.seconds, false});
        CHECK(result.parameters == expected + Tail);
        CHECK(result.width == c.width);
        CHECK(result.height == c.height);
    }
}

TEST_CASE("the fly-through form ignores the bots count")
{
    auto settings = Defaults();
    settings.level = "DM-ShangriLa_fly";
    const auto twelve = ComposeGameParameters(settings).parameters;
    settings.bots = -7;
    CHECK(ComposeGameParameters(settings).parameters == twelve);
}
