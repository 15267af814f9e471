// The journal beside our backup: what it says survives its text, which game
// a Tarvelo that was ended had started, whether a later Tarvelo takes that
// game as its own, and what the end of the session leaves for it.

#include <doctest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/game.h"
#include "run/game_record.h"
#include "run/journal.h"
#include "run/engine_config.h"
#include "run/run_flow.h"
#include "tests/core/fake_platform.h"
#include "tests/support/engine_config_change.h"
#include "tests/support/game_files.h"

namespace {

const std::string Folder = "C:\\Users\\Gamer\\Documents\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config\\";
const std::string Config = Folder + testing::ConfigName;
const std::string Backup = Folder + testing::BackupName;
const std::string Record = Folder + testing::RecordName;

const std::string Clean = "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\n";
const std::string Patched = testing::Patched(Clean);

const GameProcess Game{4242, 133484502000000000, "C:\\Games\\UT3\\UT3Demo.exe"};

// The journal of a Run of Clean, with the game that Run started.
std::string RecordNaming(std::optional<GameProcess> game)
{
    return JournalText(Journal{DigestOf(Clean), Config, std::nullopt, game, std::nullopt});
}

}  // namespace

TEST_CASE("a journal gives back what it was written with, and nothing from text that is not one whole")
{
    const Journal journals[] = {
        {DigestOf(Clean), Config, std::nullopt, std::nullopt, std::nullopt},
        {DigestOf(""), Config, StartingGame{133484501000000000, Game.path}, std::nullopt, std::nullopt},
        {DigestOf(Clean), Config, std::nullopt, Game, AnnouncedWrite{Config, DigestOf(Patched)}},
        {DigestOf(Patched), "D:\\Spiele\\UTEngine.ini", std::nullopt,
         GameProcess{4294967295u, 18446744073709551615ull,
                     "C:\\Users\\\xC5\x81ukasz\\\xE5\xB1\xB1\xE7\x94\xB0\\UT3Demo.exe"},
         AnnouncedWrite{"\\\\server\\share\\UTEngine.ini", DigestOf(std::string(5000, 'x'))}},
    };
    for (const auto& journal : journals) {
        const std::string text = JournalText(journal);
        CAPTURE(text);
        const auto read = ParseJournal(text);
        REQUIRE(read);
        CHECK(JournalText(*read) == text);
        CHECK(read->backup == journal.backup);
        CHECK(read->config == journal.config);
        CHECK(read->game.has_value() == journal.game.has_value());
        CHECK(read->starting.has_value() == journal.starting.has_value());
        CHECK(read->write.has_value() == journal.write.has_value());
        if (journal.game) {
            CHECK(read->game->id == journal.game->id);
            CHECK(read->game->created == journal.game->created);
            CHECK(read->game->path == journal.game->path);
        }
        // Whatever is cut off or changed, it is no journal of ours any more.
        for (std::size_t cut = 0; cut < text.size(); cut += 7) {
            // Cut right after its heading, it reads as an earlier Tarvelo's journal.
            if (cut != text.find('\n') + 1) {
                CHECK_FALSE(ParseJournal(text.substr(0, cut)));
            }
        }
        for (std::size_t at = text.find('\n') + 1; at < text.size(); at += 11) {
            std::string changed = text;
            changed[at] = changed[at] == '7' ? '8' : '7';
            CHECK_FALSE(ParseJournal(changed));
        }
    }
    CHECK(DigestOf("abc").sha256 == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    CHECK(DigestOf("").size == 0);
}

TEST_CASE("a later Tarvelo takes the game of the record as its own only while that very game runs")
{
    struct Case {
        const char* name;
        bool backup;
        std::optional<std::string> record;
        std::vector<GameProcess> running;
        bool adopted;
    };
    const Case cases[] = {
        {"the game of the record runs", true, RecordNaming(Game), {Game}, true},
        {"it has ended", true, RecordNaming(Game), {}, false},
        {"its id now names another program", true, RecordNaming(Game), {{Game.id, Game.created + 1, Game.path}}, false},
        {"its id and start, but another file", true, RecordNaming(Game),
         {{Game.id, Game.created, "C:\\Windows\\notepad.exe"}}, false},
        {"the record names no game (none started)", true, RecordNaming(std::nullopt), {Game}, false},
        {"the record is cut short", true, RecordNaming(Game).substr(0, RecordNaming(Game).size() - 20), {Game}, false},
        {"the game's start was noted, and that game runs", true,
         JournalText(Journal{DigestOf(Clean), Config, StartingGame{Game.created - 10, Game.path}, std::nullopt, std::nullopt}),
         {Game}, true},
        {"the start was noted, but the game running is older", true,
         JournalText(Journal{DigestOf(Clean), Config, StartingGame{Game.created + 10, Game.path}, std::nullopt, std::nullopt}),
         {Game}, false},
        {"a record without its backup", false, RecordNaming(Game), {Game}, false},
        {"a backup that is not ours", true, std::nullopt, {Game}, false},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        const auto arrange = [&](FakePlatform& fake) {
            fake.files[Config] = Patched;
            if (c.backup) fake.files[Backup] = Clean;
            if (c.record) fake.files[Record] = *c.record;
            fake.processes = c.running;
        };
        {
            FakePlatform fake;
            arrange(fake);
            const auto before = fake.files;
            CHECK(AdoptLeftoverGame(fake, EngineConfigSession{}) == c.adopted);
            CHECK(fake.GameRunning() == c.adopted);
            CHECK(fake.files == before);
        }

        // The Run refuses while that game runs, as while its own does, and
        // changes nothing; otherwise it goes on (or stops at a backup that is
        // not ours) as ever.
        FakePlatform fake;
        arrange(fake);
        std::string dialogFileName;
        fake.files[GameExecutableName] = "game";
        EngineConfigSession session;
        try {
            RunBenchmark(fake, session, dialogFileName, [] { return BenchmarkSettings{"DM-HeatRay_bot", "1024x768", 12, 60, false}; });
        } catch (const Error&) {
        }
        // A backup that is not ours stops the Run (also beside a record that
        // is cut short); a record alone marks nothing.
        const bool starts = !c.adopted && (!c.backup || (c.record && ParseJournal(*c.record)));
        CHECK(fake.CallsStartingWith("StartGame").size() == (starts ? 1u : 0u));
        CHECK(fake.CallsStartingWith("PlayRefusalSound").size() == (c.adopted ? 1u : 0u));
        if (c.adopted) {
            CHECK(fake.files[Config] == Patched);
            CHECK(fake.files[Record] == *c.record);
        }
    }
}

TEST_CASE("a Run notes its game in the record; the close takes the record away with the backup")
{
    struct Case {
        const char* name;
        std::optional<GameProcess> started;  // what the system tells of the game
        std::string recordAfterRun;
    };
    const Case cases[] = {
        {"the system names the game's process", Game, RecordNaming(Game)},
        {"the system gave no process: the note of its start stays",
         std::nullopt, JournalText(Journal{DigestOf(Clean), Config, StartingGame{FakePlatform().now, "C:\\Games\\UT3\\UT3Demo.exe"}, std::nullopt, std::nullopt})},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        FakePlatform fake;
        fake.files[GameExecutableName] = "game";
        fake.files[Config] = Clean;
        fake.nextGame = c.started;
        std::string dialogFileName;
        EngineConfigSession session;
        RunBenchmark(fake, session, dialogFileName, [] { return BenchmarkSettings{"DM-HeatRay_bot", "1024x768", 12, 60, false}; });
        CHECK(fake.files[Record] == c.recordAfterRun);
        // Written before the game starts, named after it.
        const auto& calls = fake.calls;
        const auto at = [&](const std::string& prefix) {
            for (std::size_t i = 0; i < calls.size(); ++i) {
                if (calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
            }
            return -1;
        };
        // The journal is in place, naming the backup's bytes, before the
        // backup is made; the game's start is noted before the game starts.
        CHECK(at("MoveFileReplacing " + Folder + testing::JournalTempName + " -> " + Record) < at("MoveFile " + Folder + testing::TempName + " -> " + Backup));
        CHECK(at("MoveFile " + Folder + testing::TempName + " -> " + Backup) < at("StartGame"));

        fake.gameRunning = false;
        CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
        CHECK(fake.files == std::map<std::string, std::string>{{GameExecutableName, "game"}, {Config, Clean}});
    }
}

TEST_CASE("at the end of the session our entry goes back; while the game runs, the backup and its record stay")
{
    struct Case {
        const char* name;
        bool ownGameRuns;
        std::vector<GameProcess> running;  // what a record's game may be found among
        std::string config;                // when the session ends
        bool backupHeld;
        std::map<std::string, std::string> after;
    };
    const std::string gameWrote = Patched + "[Game]\r\nSaved=1\r\n";
    const std::string recordWithGame = RecordNaming(Game);
    const Case cases[] = {
        {"no game: the close's restore", false, {}, Patched, false, {{Config, Clean}}},
        {"the game of this Run still runs", true, {}, Patched, false,
         {{Config, Clean}, {Backup, Clean}, {Record, recordWithGame}}},
        {"the game of an ended Tarvelo still runs", false, {Game}, Patched, false,
         {{Config, Clean}, {Backup, Clean}, {Record, recordWithGame}}},
        {"the game runs and has written the file", true, {}, gameWrote, false,
         {{Config, Clean + "[Game]\r\nSaved=1\r\n"}, {Backup, Clean}, {Record, recordWithGame}}},
        {"no game, the backup held: nothing shown, all stays for the next close", false, {}, Patched, true,
         {{Config, Patched}, {Backup, Clean}, {Record, recordWithGame}}},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        FakePlatform fake;
        fake.files[Config] = c.config;
        fake.files[Backup] = Clean;
        fake.files[Record] = recordWithGame;
        fake.gameRunning = c.ownGameRuns;
        fake.processes = c.running;
        if (c.backupHeld) fake.held[Backup] = FakePlatform::Hold::Exclusive;
        int pauses = 0;
        CHECK_NOTHROW(RestoreEngineConfigAtSessionEnd(fake, EngineConfigSession{}, [&](int) { ++pauses; }));
        CHECK(fake.files == c.after);
        // The game's save at its end after we have gone, then the next
        // Tarvelo's close once that game has ended: nothing of ours is left,
        // and what the game wrote stays.
        fake.held.clear();
        if (!fake.files.count(Backup)) continue;
        fake.files[Config] = c.config == gameWrote ? gameWrote : Patched;
        fake.gameRunning = false;
        fake.processes.clear();
        CHECK_FALSE(AdoptLeftoverGame(fake, EngineConfigSession{}));
        CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
        CHECK(fake.files == std::map<std::string, std::string>{
                                {Config, c.config == gameWrote ? Clean + "[Game]\r\nSaved=1\r\n" : Clean}});
    }
}

TEST_CASE("a journal that cannot note the game's start stops the Run before the game starts, naming the journal")
{
    // The journal can be written for the backup, then no more (its next
    // version's name is taken by a file a scanner holds).
    class Held : public FakePlatform {
    public:
        bool CreateNewFile(const std::string& path, const std::string& bytes) override
        {
            const bool made = FakePlatform::CreateNewFile(path, bytes);
            if (path == Folder + testing::JournalTempName) {
                failCreate.insert(path);
            }
            return made;
        }
    };
    Held fake;
    fake.files[GameExecutableName] = "game";
    fake.files[Config] = Clean;
    std::string dialogFileName;
    EngineConfigSession session;
    std::string error;
    try {
        RunBenchmark(fake, session, dialogFileName,
                     [] { return BenchmarkSettings{"DM-HeatRay_bot", "1024x768", 12, 60, false}; });
    } catch (const Error& e) {
        error = e.what();
    }
    CHECK(error == "Unable to start C:\\Games\\UT3\\UT3Demo.exe: " + Record + " cannot be written: The file exists");
    CHECK(fake.CallsStartingWith("StartGame").empty());
    // Patched, with its backup: the close undoes it as after any Run.
    fake.failCreate.clear();
    CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
    CHECK(fake.files == std::map<std::string, std::string>{{GameExecutableName, "game"}, {Config, Clean}});
}

TEST_CASE("the session ends while the game runs, the Documents folder moved since the Run: the entry goes back where the Run set it")
{
    FakePlatform fake;
    fake.files[GameExecutableName] = "game";
    fake.files[Config] = Clean;
    std::string dialogFileName;
    EngineConfigSession session;
    RunBenchmark(fake, session, dialogFileName,
                 [] { return BenchmarkSettings{"DM-HeatRay_bot", "1024x768", 12, 60, false}; });
    REQUIRE(fake.files[Config] == Patched);
    REQUIRE(fake.gameRunning);
    fake.documents = "E:\\Documents\\";
    RestoreEngineConfigAtSessionEnd(fake, session, [](int) {});
    CHECK(fake.files[Config] == Clean);
    // The game may still save our entry at its end: the backup and its journal stay for the next close.
    CHECK(fake.files[Backup] == Clean);
    CHECK(ParseJournal(fake.files[Record]));
}
