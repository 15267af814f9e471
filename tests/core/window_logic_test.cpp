#include <doctest.h>

#include "app/fade.h"
#include "app/lists.h"
#include "core/errors.h"
#include "tests/support/fade_timing.h"

TEST_CASE("the resolution preselected for a screen size")
{
    struct Case {
        int width, height;
        const char* expected;
    };
    const Case cases[] = {
        {1920, 1080, "1920x1080"}, {1024, 768, "1024x768"},   {1366, 768, "1024x768"},
        {2560, 1440, "1024x768"},  {1280, 1024, "1280x1024"}, {1280, 800, "1280x800"},
        {640, 480, "640x480"},     {2560, 1600, "2560x1600"}, {0, 0, "1024x768"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.width);
        CAPTURE(c.height);
        CHECK(std::string(ResolutionItems[PreselectResolution(c.width, c.height)]) == c.expected);
    }
}

TEST_CASE("the default error report's text")
{
    CHECK(ErrorReportText("Unable to write to C:\\x.ini") == "Unable to write to C:\\x.ini.");
    CHECK(ErrorReportText("'' is not a valid integer value") == "'' is not a valid integer value.");
    CHECK(ErrorReportText("Done.") == "Done.");
    CHECK(ErrorReportText("Really?") == "Really?.");  // '?' is above '.'
    CHECK(ErrorReportText("Wait!") == "Wait!");       // '!' is below '.'
    CHECK(ErrorReportText("") == "");
    CHECK(ErrorReportText("caf\xE9") == "caf\xE9.");  // bytes above 127 count as high codes
}

namespace {

struct FadeRun {
    int ticks = 0;
    int lastOpacitySet = -1;
    bool closed = false;
    bool timerOn = true;
};

// Ticks until the timer stops; returns what happened.
FadeRun Fade(std::uint8_t start, bool exitRequested)
{
    FadeRun run;
    std::uint8_t opacity = start;
    while (run.timerOn && run.ticks < 1000) {
        const FadeStep step = NextFadeStep(opacity, exitRequested);
        ++run.ticks;
        run.timerOn = step.timerOn;
        run.closed = step.close;
        if (!step.close) {
            opacity = step.opacity;
            run.lastOpacitySet = opacity;
        }
    }
    return run;
}

}  // namespace

TEST_CASE("fade in and out tick counts")
{
    const FadeRun in = Fade(0, false);
    CHECK(in.ticks == testing::FadeInTicks);
    CHECK(in.lastOpacitySet == 255);
    CHECK_FALSE(in.closed);

    const FadeRun out = Fade(255, true);
    CHECK(out.ticks == testing::FadeOutTicks);
    CHECK(out.lastOpacitySet == 3);
    CHECK(out.closed);

    const FadeRun at100 = Fade(100, true);
    CHECK(at100.ticks == 33);
    CHECK(at100.lastOpacitySet == 4);
    CHECK(at100.closed);

    for (std::uint8_t v : {0, 2, 4}) {
        CAPTURE(v);
        const FadeRun quick = Fade(v, true);
        CHECK(quick.ticks == 1);
        CHECK(quick.closed);
    }
}

// The one test that spells out how long the fades last; every other test
// takes the timer's period from tests/support/fade_timing.h.
TEST_CASE("at the fade timer's period the fades last 1,890 ms in and 1,275 ms out")
{
    CHECK(Fade(0, false).ticks * FadeTimerIntervalMs == 1890);
    CHECK(Fade(255, true).ticks * FadeTimerIntervalMs == 1275);
}

TEST_CASE("every step stays within 0..255 and moves the right way")
{
    for (int v = 0; v <= 255; ++v) {
        CAPTURE(v);
        const auto in = NextFadeStep(static_cast<std::uint8_t>(v), false);
        CHECK_FALSE(in.close);
        CHECK(in.opacity == (v < 250 ? v + 2 : 255));
        CHECK(in.timerOn == (v < 250));

        const auto out = NextFadeStep(static_cast<std::uint8_t>(v), true);
        CHECK(out.close == (v <= 4));
        CHECK(out.timerOn == (v > 4));
        if (v > 4) {
            CHECK(out.opacity == v - 3);
        }
    }
    // An Exit during the fade-in at an even opacity ends at 2, 3 or 4.
    for (int v = 6; v <= 250; v += 2) {
        CAPTURE(v);
        const FadeRun run = Fade(static_cast<std::uint8_t>(v), true);
        CHECK(run.ticks == (v - 4 + 2) / 3 + 1);
        CHECK(run.lastOpacitySet >= 2);
        CHECK(run.lastOpacitySet <= 4);
    }
}
