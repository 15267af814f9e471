// Kills in the middle of a Run: whatever moment Tarvelo dies at, the next
// start and close must give the user's configuration back byte for byte.
//
// TARVELO_SOAK_TRIALS sets the number of kills (scripts/soak.sh: 500 by
// default); without it the test suite runs a short version.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "app/control_ids.h"

using namespace ui;

namespace {

constexpr int ShortTrials = 8;

int TrialCount()
{
    const char* text = std::getenv("TARVELO_SOAK_TRIALS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : ShortTrials;
}

// Several megabytes, so that the backup copy and the entry write take long
// enough for a kill to land inside them.
std::string LargeConfig()
{
    std::string text = "[Core.System]\r\nPaths=..\\Engine\\Content\r\n\r\n";
    for (int i = 0; text.size() < 4 * 1024 * 1024; ++i) {
        text += "[Section" + std::to_string(i) + "]\r\n";
        text += "Key=" + std::to_string(i * 2654435761u) + "\r\n";
        text += "Other = value with blanks " + std::to_string(i) + "\r\n\r\n";
    }
    text += "[Engine.GameEngine]\r\nbSmoothFrameRate=FALSE\r\nMaxSmoothedFrameRate=62\r\n";
    return text;
}

using Clock = std::chrono::steady_clock;

// A Run with no kill: how long from the click until the game has started.
Clock::duration TimeOneRun(const std::string& config)
{
    Session s({.gameInWorkingFolder = true, .engineConfig = config, .engineBackup = std::nullopt});
    const auto start = Clock::now();
    Click(s.Control(IdSpeedButton1));
    REQUIRE(WaitUntil([&] { return !s.GameLaunches().empty(); }));
    const auto took = Clock::now() - start;
    PostMessageA(s.Main(), WM_CLOSE, 0, 0);
    REQUIRE(s.WaitForExit() == DWORD{0});
    REQUIRE(ReadBytes(s.EngineConfig()) == config);
    return took;
}

}  // namespace

TEST_SUITE("soak")
{
    TEST_CASE("a kill at any moment of a Run never loses or changes the configuration")
    {
        const std::string config = LargeConfig();
        Clock::duration runTime{};
        for (int i = 0; i < 3; ++i) {
            runTime = std::max(runTime, TimeOneRun(config));
        }
        // A little past the end of the Run, so that late kills are covered too.
        const auto window = std::chrono::duration_cast<std::chrono::microseconds>(runTime) * 11 / 10;

        std::mt19937 random(20071016);
        std::uniform_int_distribution<long long> delay(0, window.count());
        const int trials = TrialCount();
        int insideWrite = 0;
        int afterLaunch = 0;
        int lost = 0;
        std::string firstLoss;
        for (int trial = 0; trial < trials; ++trial) {
            Session s({.gameInWorkingFolder = true, .engineConfig = config, .engineBackup = std::nullopt});
            const fs::path temp = s.ConfigFolder() / "UTEngine.ini.tarvelo-tmp";

            Click(s.Control(IdSpeedButton1));
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            s.Kill();
            insideWrite += fs::exists(temp) ? 1 : 0;
            afterLaunch += s.GameLaunches().empty() ? 0 : 1;

            s.Restart();
            PostMessageA(s.Main(), WM_CLOSE, 0, 0);
            const auto exitCode = s.WaitForExit();

            const bool intact = ReadBytes(s.EngineConfig()) == config;
            const bool clean = !fs::exists(s.EngineBackup()) && !fs::exists(temp);
            if (!intact || !clean || exitCode != DWORD{0}) {
                ++lost;
                if (firstLoss.empty()) {
                    firstLoss = "trial " + std::to_string(trial + 1) + (intact ? "" : ": configuration changed") +
                                (clean ? "" : ": a backup or temporary file remained") +
                                (exitCode == DWORD{0} ? "" : ": the second start did not end with 0");
                }
            }
        }
        std::printf("soak: %d trials (kills within %lld ms of the click), %d kills inside the write "
                    "(temporary file existed), %d after the game started, %d lost or changed the "
                    "configuration\n",
                    trials, static_cast<long long>(window.count() / 1000), insideWrite, afterLaunch, lost);
        std::fflush(stdout);
        CHECK_MESSAGE(lost == 0, firstLoss);
    }
}
