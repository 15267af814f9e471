// Every crash point, enumerated: a Tarvelo ended after any change it makes to
// the disk (and in the middle of every write it makes, which then lands only
// in part) leaves a state that a later Tarvelo recovers from, whatever the
// game does meanwhile, also when that later Tarvelo is itself ended at any
// point of its recovery. With and without a sync client that holds the
// configuration open sharing everything, which turns every write of it into
// one in place.

#include <doctest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/game.h"
#include "fake_platform.h"
#include "run/engine_config.h"
#include "run/game_record.h"
#include "run/run_flow.h"
#include "tests/support/engine_config_change.h"
#include "tests/support/game_files.h"

namespace {

const std::string Folder = "C:\\Users\\Gamer\\Documents\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config\\";
const std::string Config = Folder + testing::ConfigName;
const std::string Backup = Folder + testing::BackupName;

// Long enough that half of it is no line boundary.
const std::string Clean =
    "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\nMaxSmoothedFrameRate=62\r\n\r\n[Core.System]\r\n"
    "Paths=..\\Engine\\Content\r\nPaths=..\\UTGame\\Content\r\n";
// What the game writes when it saves its settings at its end.
const std::string Saved = "[UTGame.UTPlayerController]\r\nbSaved=True\r\n";
const std::string UsersOwnCopy = "my own copy\r\n";

// The game: what it read of the configuration when it started, and whether
// it saves at its end (it then writes what it read, with its own change).
class GameFake : public FakePlatform {
public:
    std::optional<std::string> view;
    bool saved = false;  // a game has saved its settings
    std::string StartGame(const std::string& file, const std::string& parameters) override
    {
        const auto it = files.find(Config);
        if (it != files.end()) {
            view = it->second;
        }
        return FakePlatform::StartGame(file, parameters);
    }
};

enum class GameAtEnd { Quiet, Saves };

// The disk and the running game as one Tarvelo leaves them for the next.
struct World {
    std::map<std::string, std::string> files;
    std::set<std::string> readOnly;
    std::map<std::string, FakePlatform::Hold> held;
    bool gameRuns = false;
    std::optional<GameProcess> game;
    std::optional<std::string> gameView;
    bool gameSaved = false;
};

World Initial(bool syncClient)
{
    World world;
    world.files[Config] = Clean;
    world.files[GameExecutableName] = "game";
    if (syncClient) {
        world.held[Config] = FakePlatform::Hold::FullShare;
    }
    return world;
}

void Enter(GameFake& fake, const World& world)
{
    fake.files = world.files;
    fake.readOnly = world.readOnly;
    fake.held = world.held;
    fake.view = world.gameView;
    fake.saved = world.gameSaved;
    if (world.gameRuns && world.game) {
        fake.processes = {*world.game};
    }
}

World Leave(const GameFake& fake, const World& before)
{
    World world;
    world.files = fake.files;
    world.readOnly = fake.readOnly;
    world.held = fake.held;
    // The game goes on whatever becomes of the Tarvelo that started it.
    world.gameRuns = fake.gameRunning || (before.gameRuns && !fake.processes.empty());
    world.game = fake.startedGame ? fake.startedGame : before.game;
    world.gameView = fake.view;
    world.gameSaved = fake.saved;
    return world;
}

// The game ends; one that saves writes back what it read, with its change.
void GameEnds(World& world, GameAtEnd atEnd)
{
    if (world.gameRuns && atEnd == GameAtEnd::Saves && world.gameView) {
        const std::string& view = *world.gameView;
        world.files[Config] = view.find(Saved) == std::string::npos ? view + Saved : view;
        world.gameSaved = true;
    }
    world.gameRuns = false;
}

const auto NoPause = [](int) {};

// A Tarvelo's actions, as the window runs them.
void Run(GameFake& fake, EngineConfigSession& session)
{
    std::string dialogFileName;
    try {
        RunBenchmark(fake, session, dialogFileName,
                     [] { return BenchmarkSettings{"DM-HeatRay_bot", "1024x768", 12, 60, false}; });
    } catch (const Error&) {
        // Reported to the user; the Run is over.
    }
}

// The close: while a game of ours runs, the window goes and the process
// waits for it (during which the game ends), then puts the entry back.
void Close(GameFake& fake, EngineConfigSession& session, World& world, GameAtEnd atEnd)
{
    if (GameOfOursRuns(fake, session)) {
        World now = Leave(fake, world);
        now.gameRuns = true;
        GameEnds(now, atEnd);
        fake.files = now.files;
        fake.saved = now.gameSaved;
        fake.gameRunning = false;
        fake.processes.clear();
    }
    try {
        RestoreEngineConfigAtClose(fake, session, NoPause);
    } catch (const Error&) {
        // Shown; what could not be put back waits for the next close.
    }
}

void SessionEnds(GameFake& fake, EngineConfigSession& session)
{
    RestoreEngineConfigAtSessionEnd(fake, session, NoPause);
}

// What the ended Tarvelo was doing.
struct Scenario {
    const char* name;
    std::function<void(GameFake&, EngineConfigSession&, World&)> act;
};

const Scenario Scenarios[] = {
    {"a Run, the game ends, the close",
     [](GameFake& f, EngineConfigSession& s, World& w) {
         Run(f, s);
         f.gameRunning = false;
         Close(f, s, w, GameAtEnd::Quiet);
     }},
    {"a Run, the close while the game runs, the wait without a window, the game saves",
     [](GameFake& f, EngineConfigSession& s, World& w) {
         Run(f, s);
         Close(f, s, w, GameAtEnd::Saves);
     }},
    {"a Run, the session ends while the game runs",
     [](GameFake& f, EngineConfigSession& s, World&) {
         Run(f, s);
         SessionEnds(f, s);
     }},
    {"a Run, the game ends, the session ends",
     [](GameFake& f, EngineConfigSession& s, World&) {
         Run(f, s);
         f.gameRunning = false;
         SessionEnds(f, s);
     }},
};

// What a later Tarvelo does.
struct Later {
    const char* name;
    std::function<void(GameFake&, EngineConfigSession&, World&, GameAtEnd)> act;
};

const Later LaterTarvelos[] = {
    {"start and close", [](GameFake& f, EngineConfigSession& s, World& w, GameAtEnd g) { Close(f, s, w, g); }},
    {"start, Run and close",
     [](GameFake& f, EngineConfigSession& s, World& w, GameAtEnd g) {
         Run(f, s);
         Close(f, s, w, g);
     }},
};

// Runs act on a fresh Tarvelo in world, ended at crash point `at` (torn when
// tear); the world it leaves. False in ended when it got past every point.
World Attempt(const World& world, const std::function<void(GameFake&, EngineConfigSession&, World&)>& act,
              std::optional<int> at, bool tear, bool& ended, std::set<int>& tearable)
{
    GameFake fake;
    Enter(fake, world);
    fake.endAfter = at;
    fake.tear = tear;
    EngineConfigSession session;
    World scratch = world;
    ended = false;
    try {
        act(fake, session, scratch);
    } catch (const Crash&) {
        ended = true;
    }
    tearable = fake.tearable;
    World after = Leave(fake, world);
    if (!ended && !fake.gameRunning) {
        after.gameRuns = false;  // waited for, or never started
    }
    return after;
}

// What a user may ask of the folder once no game of ours runs: the
// configuration as it was, or with what the game saved, our entry undone;
// nothing of ours beside it; and a copy the user makes later under the
// backup's name never taken for ours.
void CheckRecovered(World world)
{
    const std::string expected = world.gameSaved ? Clean + Saved : Clean;
    std::map<std::string, std::string> files = world.files;
    CHECK(files[Config] == expected);
    files.erase(Config);
    files.erase(GameExecutableName);
    CHECK(files.empty());

    world.files[Backup] = UsersOwnCopy;
    GameFake fake;
    Enter(fake, world);
    EngineConfigSession session;
    Close(fake, session, world, GameAtEnd::Quiet);
    CHECK(fake.files[Backup] == UsersOwnCopy);
    CHECK(fake.files[Config] == expected);
}

}  // namespace

TEST_CASE("a Tarvelo ended at any point, even while it recovers, leaves nothing a later one cannot undo")
{
    int points = 0;
    int recoveryPoints = 0;
    for (const bool syncClient : {false, true}) {
        for (const Scenario& scenario : Scenarios) {
            // Each crash point, and each torn write, until the scenario runs through.
            bool ended = true;
            std::set<int> tearable;
            for (int at = 0; ended; ++at) {
                for (const bool tear : {false, true}) {
                    if (tear && !tearable.count(at)) {
                        continue;
                    }
                    const World start = Initial(syncClient);
                    std::set<int> writes;
                    bool crashed = false;
                    const World left = Attempt(start, scenario.act, at, tear, crashed, writes);
                    tearable.insert(writes.begin(), writes.end());
                    if (!tear) {
                        ended = crashed;
                    }
                    if (!crashed) {
                        continue;
                    }
                    ++points;
                    for (const GameAtEnd atEnd : {GameAtEnd::Quiet, GameAtEnd::Saves}) {
                        for (const bool gameEndsFirst : {true, false}) {
                            if (!left.gameRuns && !gameEndsFirst) {
                                continue;  // no game runs to end later
                            }
                            for (const Later& later : LaterTarvelos) {
                                const std::string where = std::string(syncClient ? "sync client; " : "") +
                                                          scenario.name + "; ended after change " +
                                                          std::to_string(at) + (tear ? ", torn" : "") + "; then " +
                                                          later.name + (gameEndsFirst ? " after" : " before") +
                                                          " the game ends" +
                                                          (atEnd == GameAtEnd::Saves ? ", saving" : "");
                                CAPTURE(where);
                                World before = left;
                                const auto laterAct = [&](GameFake& f, EngineConfigSession& s, World& w) {
                                    later.act(f, s, w, atEnd);
                                };
                                if (gameEndsFirst) {
                                    GameEnds(before, atEnd);
                                }
                                bool laterEnded = false;
                                std::set<int> laterWrites;
                                const World recovered =
                                    Attempt(before, laterAct, std::nullopt, false, laterEnded, laterWrites);
                                CheckRecovered(recovered);

                                // The later Tarvelo ended too, at each point of its own; a third one recovers.
                                if (atEnd != GameAtEnd::Saves || !gameEndsFirst) {
                                    continue;
                                }
                                bool again = true;
                                for (int at2 = 0; again; ++at2) {
                                    bool crashedAgain = false;
                                    const World second =
                                        Attempt(before, laterAct, at2, false, crashedAgain, laterWrites);
                                    again = crashedAgain;
                                    if (!crashedAgain) {
                                        continue;
                                    }
                                    ++recoveryPoints;
                                    const int recoveryEndedAfter = at2;
                                    CAPTURE(recoveryEndedAfter);
                                    const World third =
                                        Attempt(second, laterAct, std::nullopt, false, laterEnded, laterWrites);
                                    CheckRecovered(third);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    MESSAGE("crash points visited: " << points << " in the ended Tarvelo, " << recoveryPoints
                                     << " in the recovery of a later one");
    CHECK(points > 0);
    CHECK(recoveryPoints > 0);
}
