/*
 * Patches and restores the engine configuration on an in-memory disk, then compares the files left
 * there and the log of calls. A Run leaves a backup and a journal with the backup's digest beside
 * the configuration. From these the close puts back either the whole backup or just the patched
 * entry, so that what was written in between stays. A test starts from a real Run, mostly through
 * PatchOnce, or from files laid out by hand with LeftRecord, as a killed process would leave them.
 */
#include <doctest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/game.h"
#include "run/engine_config.h"
#include "run/journal.h"
#include "tests/core/fake_platform.h"
#include "tests/support/engine_config_change.h"
#include "tests/support/game_files.h"
#include "tests/support/engine_config_scenarios.h"
#include "tests/support/run_error.h"

namespace {

// The fake compares paths as given, so this must begin with its default documents folder,
// character for character. The closing backslash is needed too, since names are appended directly.
const std::string Folder = "C:\\Users\\Gamer\\Documents\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config\\";
const std::string Config = Folder + testing::ConfigName;
const std::string Backup = Folder + testing::BackupName;
const std::string Temp = Folder + testing::TempName;
const std::string Record = Folder + testing::RecordName;
const std::string Clean = "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\n\r\n[Core.System]\r\nPaths=..\\Engine\r\n";
// What a killed Tarvelo leaves beside its backup of Clean.
const std::string LeftRecord = JournalText(Journal{DigestOf(Clean), Config, std::nullopt, std::nullopt, std::nullopt});
// Computed from Clean, as LeftRecord is, so both must stay below it: constants at namespace scope
// in one file are initialised in the order they are written.
const std::string Patched = testing::Patched(Clean);

// A Run's backup and patch, in a session of its own.
void PatchOnce(FakePlatform& fake)
{
    // The session ends with this function, so a restore that follows has only what is on the
    // fake's disk to go by.
    EngineConfigSession session;
    BackupAndPatchEngineConfig(fake, session);
}

// A configuration that exists but cannot be read (locked by another program).
class UnreadableFake : public FakePlatform {
public:
    std::optional<std::string> ReadWholeFile(const std::string& path) override
    {
        // Called for its log line; the bytes are dropped. As the file is there, this read succeeds
        // and sets no failure reason.
        FakePlatform::ReadWholeFile(path);
        return std::nullopt;
    }
};

// The configuration folder on the fake's in-memory disk.
class FakeDisk : public scenarios::Disk {
public:
    Platform& platform() override { return fake; }
    std::string ConfigPath() override { return Config; }
    // Adds the entries to what the fake already holds and clears nothing, so it needs a fresh
    // disk.
    void Arrange(const scenarios::Folder& folder) override
    {
        // An absent folder and an empty one look the same in the fake's maps. The difference is
        // kept here for Observe.
        folderExists = folder.has_value();
        for (const auto& e : folder.value_or(std::vector<scenarios::Entry>{})) {
            if (e.directory) {
                fake.directories.insert(Folder + e.name);
            } else {
                fake.files[Folder + e.name] = e.bytes;
            }
            if (e.readOnly) {
                fake.readOnly.insert(Folder + e.name);
            }
            // The fake has no value for an unheld file: being absent from held is what says so,
            // hence nothing to do for None.
            switch (e.hold) {
            case scenarios::Hold::None: break;
            case scenarios::Hold::ReadShared: fake.held[Folder + e.name] = FakePlatform::Hold::ReadShared; break;
            case scenarios::Hold::Exclusive: fake.held[Folder + e.name] = FakePlatform::Hold::Exclusive; break;
            case scenarios::Hold::FullShare: fake.held[Folder + e.name] = FakePlatform::Hold::FullShare; break;
            }
        }
    }
    // Writes to the map directly, as another program would: no hold refuses it and the log does
    // not show it.
    void WriteConfig(const std::string& bytes) override { fake.files[Config] = bytes; }
    void Release() override { fake.held.clear(); }
    // Lists files first and then directories, each group in path order because the fake keeps them
    // in sorted containers. Holds are not reported, and the read-only mark is reported for files
    // alone.
    scenarios::Folder Observe() override
    {
        std::vector<scenarios::Entry> entries;
        // Accepts direct children only. Folder + "a.ini" passes, while Folder + "sub\\a.ini" has a
        // further backslash after the prefix and is left out.
        const auto inFolder = [](const std::string& path) {
            return path.rfind(Folder, 0) == 0 && path.find('\\', Folder.size()) == std::string::npos;
        };
        for (const auto& [path, bytes] : fake.files) {
            if (inFolder(path)) {
                entries.push_back({path.substr(Folder.size()), bytes, fake.readOnly.count(path) != 0});
            }
        }
        for (const auto& path : fake.directories) {
            if (inFolder(path)) {
                entries.push_back(scenarios::Directory(path.substr(Folder.size())));
            }
        }
        // A folder that was absent at the start counts as absent only while nothing is in it.
        // Anything written there by the code under test is still returned and so shows up in the
        // comparison.
        if (!folderExists && entries.empty()) {
            return std::nullopt;
        }
        return entries;
    }

    FakePlatform fake;
    bool folderExists = true;
};

}  // namespace

TEST_CASE("the engine configuration scenarios on the fake's disk")
{
    // A maker is passed instead of a disk, so each call of it gives an empty disk with no holds
    // left from an earlier scenario.
    scenarios::PlayAll([] { return std::make_unique<FakeDisk>(); });
}

TEST_CASE("a Run and the close bring the configuration back, and nothing is deleted before its replacement")
{
    FakePlatform fake;
    fake.files[Config] = Clean;

    PatchOnce(fake);
    CHECK(fake.files[Config] == Patched);
    CHECK(fake.files[Backup] == Clean);
    // The journal naming the backup's bytes is in place before the backup,
    // which is made under the temporary name and moved, so that it is never
    // partial; the new content goes in with one replace through the same
    // fixed name.
    const auto at = [&](const std::string& call) {
        // Gives the position of the first call with exactly this text, or calls.size() when there
        // was none.
        return std::find(fake.calls.begin(), fake.calls.end(), call) - fake.calls.begin();
    };
    CHECK(at("MoveFileReplacing " + Record + "-new -> " + Record) < at("CreateNewFile " + Temp));
    CHECK(at("CreateNewFile " + Temp) < at("MoveFile " + Temp + " -> " + Backup));
    CHECK(at("MoveFile " + Temp + " -> " + Backup) < at("ReplaceFile " + Config + " via " + Temp));
    // Without this line a replace that never happened would pass: its position would be
    // calls.size(), which is greater than the others. Together with the strict order above, it
    // proves that all four calls were made.
    CHECK(at("ReplaceFile " + Config + " via " + Temp) < static_cast<std::ptrdiff_t>(fake.calls.size()));
    CHECK(ParseJournal(fake.files[Record])->backup == DigestOf(Clean));
    CHECK(ParseJournal(fake.files[Record])->config == Config);
    // From here on the log holds the restore alone, so the subcases can compare whole lists of
    // calls.
    fake.calls.clear();

    SUBCASE("nobody else wrote: the backup itself goes back in one replacing step")
    {
        CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
        // The list has one entry, so no new journal was moved into place either. The move uses the
        // backup up, which is why only the record is left to delete below.
        CHECK(fake.CallsStartingWith("MoveFileReplacing") ==
              std::vector<std::string>{"MoveFileReplacing " + Backup + " -> " + Config});
        CHECK(fake.CallsStartingWith("DeleteFile") == std::vector<std::string>{"DeleteFile " + Record});
        CHECK(fake.files == std::map<std::string, std::string>{{Config, Clean}});
    }
    SUBCASE("the game wrote: its change is written in first, and only then the backup goes")
    {
        // The bytes now differ from what the Run wrote, so moving the backup over them would lose
        // this line. Only the patched entry may be taken back, in a text that is otherwise the
        // game's.
        fake.files[Config] += "Changed=ByTheGame\r\n";
        CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
        CHECK(fake.CallsStartingWith("ReplaceFile") ==
              std::vector<std::string>{"ReplaceFile " + Config + " via " + Temp});
        // The backup goes before its record: it is never left unmarked.
        CHECK(fake.CallsStartingWith("DeleteFile") ==
              std::vector<std::string>{"DeleteFile " + Backup, "DeleteFile " + Record});
        CHECK(fake.files == std::map<std::string, std::string>{{Config, Clean + "Changed=ByTheGame\r\n"}});
    }
    // Runs after either subcase: the configuration is replaced or moved over, and at no moment
    // deleted first.
    CHECK(std::count(fake.calls.begin(), fake.calls.end(), "DeleteFile " + Config) == 0);
}

TEST_CASE("a second Run keeps the first backup; the close keeps what was written in between")
{
    FakePlatform fake;
    fake.files[Config] = Clean;
    PatchOnce(fake);
    // The entry is False again and the [Core.System] section is gone, so the second Run has
    // something to patch, and a restore from the first backup's whole text would be noticed.
    const std::string written = "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\nWritten=ByTheGame\r\n";
    fake.files[Config] = written;

    PatchOnce(fake);
    // The log was not cleared between the two Runs, so the one move counted here is the first
    // Run's.
    CHECK(fake.CallsStartingWith("MoveFile " + Temp + " -> " + Backup).size() == 1);
    CHECK(fake.files[Backup] == Clean);
    CHECK(fake.files[Config] == testing::Patched(written));

    RestoreEngineConfig(fake);
    // The map is compared as a whole, which also shows that the backup, the journal and the
    // temporary file are gone.
    CHECK(fake.files == std::map<std::string, std::string>{{Config, written}});
}

TEST_CASE("a backup left by a killed session is kept by the Run; the close keeps the user's later changes")
{
    FakePlatform fake;
    fake.files[Backup] = Clean;
    fake.files[Record] = LeftRecord;
    // The entry is already patched here and the added line is the user's. The close must turn the
    // entry back to the backup's value and leave that line.
    fake.files[Config] = Patched + "Later=Change\r\n";

    PatchOnce(fake);
    CHECK(fake.CallsStartingWith("CopyFile").empty());
    CHECK(fake.files[Backup] == Clean);

    RestoreEngineConfig(fake);
    CHECK(fake.files == std::map<std::string, std::string>{{Config, Clean + "Later=Change\r\n"}});
}

TEST_CASE("without a configuration file the Run writes nothing")
{
    struct Case {
        const char* name;
        std::function<void(FakePlatform&)> setup;
    };
    const Case cases[] = {
        {"empty folder", [](FakePlatform&) {}},
        {"only a backup", [](FakePlatform& f) { f.files[Backup] = Clean; }},
        {"a directory named UTEngine.ini", [](FakePlatform& f) { f.directories.insert(Config); }},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        FakePlatform fake;
        c.setup(fake);
        // Taken after the setup, so that a backup placed there is part of the state that must not
        // change.
        const auto filesBefore = fake.files;
        PatchOnce(fake);
        CHECK(fake.files == filesBefore);
        // Comparing the whole log shows that the Run stops as soon as the configuration is not
        // found, before it looks at any backup or journal. A directory of that name counts as not
        // found, because the fake looks for it among files only.
        CHECK(fake.calls == std::vector<std::string>{"GetSpecialFolder 5", "FileExists " + Config});
    }
}

TEST_CASE("a Run that cannot back up or write fails with the configuration as it was")
{
    struct Case {
        const char* name;
        std::function<void(FakePlatform&)> setup;
        std::string error;
    };
    // The first two cases fail while the backup is made, one at creating the temporary file and
    // one at moving it to its final name. The last two fail at the write. failReplace refuses the
    // write in place as well as the replace, so falling back from one to the other does not help.
    const Case cases[] = {
        {"the backup cannot be written", [](FakePlatform& f) { f.failCreate.insert(Temp); },
         "Error: Unable to back up " + Config},
        {"a directory named UTEngine.ini.bak", [](FakePlatform& f) { f.directories.insert(Backup); },
         "Error: Unable to back up " + Config},
        {"the configuration is read-only", [](FakePlatform& f) { f.readOnly.insert(Config); },
         "EIniFileException: Unable to write to " + Config},
        {"the replace fails", [](FakePlatform& f) { f.failReplace.insert(Config); },
         "EIniFileException: Unable to write to " + Config},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        FakePlatform fake;
        fake.files[Config] = Clean;
        c.setup(fake);
        CHECK(ErrorAsExpected(ErrorOfRun(fake), c.error));
        // No backup and no temporary file stay behind: a backup means the
        // patch is in force, and a later close would restore it.
        CHECK(fake.files == std::map<std::string, std::string>{{Config, Clean}});
        // The prefix tells the stage: these cases failed at the backup, the others at the write.
        if (c.error.rfind("Error: ", 0) == 0) {
            // Nothing is patched without a backup.
            CHECK(fake.CallsStartingWith("ReplaceFile " + Config).empty());
            CHECK(fake.CallsStartingWith("OverwriteInPlace").empty());
        }
        // The std::string makes this a comparison of text; two plain pointers would be compared by
        // address. The fake logs a call before refusing it, so the empty lists mean that the Run
        // noticed the read-only mark before trying to write anything.
        if (c.name == std::string("the configuration is read-only")) {
            CHECK(fake.CallsStartingWith("CreateNewFile").empty());
            CHECK(fake.CallsStartingWith("ReplaceFile").empty());
        }
    }

    // Here the backup is not this Run's own, so cleaning up after the failure must not take it
    // away: it is the one copy of the text from before the earlier patch.
    SUBCASE("a failed write keeps a backup that was already there")
    {
        FakePlatform fake;
        fake.files[Config] = Clean + "Later=Change\r\n";
        fake.files[Backup] = Clean;
        fake.files[Record] = LeftRecord;
        fake.failReplace.insert(Config);
        CHECK(ErrorAsExpected(ErrorOfRun(fake), "EIniFileException: Unable to write to " + Config));
        CHECK(fake.files == std::map<std::string, std::string>{
                                {Config, Clean + "Later=Change\r\n"}, {Backup, Clean}, {Record, LeftRecord}});
    }

    SUBCASE("an unreadable configuration")
    {
        UnreadableFake fake;
        fake.files[Config] = Clean;
        CHECK(ErrorAsExpected(ErrorOfRun(fake), "Error: Unable to back up " + Config));
        // Looks into the map directly, since reading through this fake gives nothing.
        CHECK(fake.files[Config] == Clean);
        CHECK(fake.CallsStartingWith("ReplaceFile").empty());
    }
}

TEST_CASE("an entry that is already True leaves the file alone but still gets a backup")
{
    FakePlatform fake;
    fake.files[Config] = Patched;
    PatchOnce(fake);
    CHECK(fake.files[Backup] == Patched);
    CHECK(fake.files[Config] == Patched);
    CHECK(fake.CallsStartingWith("ReplaceFile").empty());
}

TEST_CASE("a configuration that is a link: the file it points to is patched and restored, the link stays")
{
    FakePlatform fake;
    const std::string target = "D:\\dotfiles\\ut3\\engine.ini";
    // The link is known only to links, and the bytes exist only under the target's path. Config
    // itself is no key of files, which is why the maps compared below list the target instead.
    fake.links[Config] = target;
    fake.files[target] = Clean;

    PatchOnce(fake);
    CHECK(fake.files[target] == Patched);
    CHECK(fake.files[Backup] == Clean);
    CHECK(fake.links == std::map<std::string, std::string>{{Config, target}});
    // Replacing at the link's own path would put a plain file in the link's place. The write
    // therefore goes to the resolved path, with its temporary file beside the target.
    CHECK(fake.CallsStartingWith("ReplaceFile") == std::vector<std::string>{"ReplaceFile " + target + " via " +
                                                                            target + ".tarvelo-tmp"});

    SUBCASE("nobody else wrote: the target gets the backup's bytes")
    {
        CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
        CHECK(fake.files == std::map<std::string, std::string>{{target, Clean}});
    }
    SUBCASE("the game wrote through the link: its change stays")
    {
        fake.files[target] += "X=1\r\n";
        CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
        CHECK(fake.files == std::map<std::string, std::string>{{target, Clean + "X=1\r\n"}});
    }
    CHECK(fake.links == std::map<std::string, std::string>{{Config, target}});
    // Moving the backup over Config is the quick way back for a plain file, but here it would
    // erase the link. The backup's bytes are written to the target instead.
    CHECK(fake.CallsStartingWith("MoveFileReplacing " + Backup).empty());
}

TEST_CASE("a link whose target is gone: the Run writes nothing, the close keeps the backup")
{
    FakePlatform fake;
    // No file is placed at the target, so looking for Config through the link finds nothing.
    fake.links[Config] = "D:\\dotfiles\\ut3\\engine.ini";
    fake.files[Backup] = Clean;
    fake.files[Record] = LeftRecord;
    PatchOnce(fake);
    CHECK(RestoreEngineConfig(fake) == RestoreOutcome::NotRestored);
    CHECK(fake.files == std::map<std::string, std::string>{{Backup, Clean}, {Record, LeftRecord}});
    CHECK(fake.links.size() == 1);
}

TEST_CASE("the close tries again for about two seconds while another program holds a file, and says so when it cannot")
{
    const std::string notRestored = "Unable to restore " + Config +
                                    ": The process cannot access the file because it is being used by another "
                                    "process. Its backup " + testing::BackupName + " is kept, and the next close of Tarvelo "
                                    "tries again";
    struct Case {
        const char* name;
        std::string config;
        std::string held;
        // The clock is the sum of the pauses the close asks for, so the test itself does not wait.
        int heldMs;  // how long, on the close's own clock; -1: never let go
        std::string error;
        std::map<std::string, std::string> after;
    };
    const std::string Saved = Patched + "X=1\r\n";  // the game wrote after the patch
    // With read sharing, a held backup can still be read but not moved or deleted. Its bytes
    // therefore reach the configuration while the backup and its record stay behind, and that
    // counts as success. A held configuration can be neither replaced nor written in place, so
    // there the outcome depends on the hold ending in time: 1800 ms is within the limit, 2500 ms
    // is not.
    const Case cases[] = {
        {"let go after 0.4 s", Patched, Backup, 400, "", {{Config, Clean}}},
        {"let go after 0.6 s", Patched, Backup, 600, "", {{Config, Clean}}},
        {"let go after 1.8 s", Patched, Config, 1800, "", {{Config, Clean}}},
        {"let go after 2.5 s", Patched, Config, 2500, notRestored,
         {{Config, Patched}, {Backup, Clean}, {Record, LeftRecord}}},
        {"never let go", Patched, Config, -1, notRestored, {{Config, Patched}, {Backup, Clean}, {Record, LeftRecord}}},
        {"only the backup held, never let go: its bytes go back all the same", Patched, Backup, -1, "",
         {{Config, Clean}, {Backup, Clean}, {Record, LeftRecord}}},
        {"only the backup held, after the game wrote: the configuration is right", Saved, Backup, -1, "",
         {{Config, Clean + "X=1\r\n"}, {Backup, Clean}, {Record, LeftRecord}}},
        {"only the backup held after the game wrote, let go after 0.6 s: nothing left", Saved, Backup, 600, "",
         {{Config, Clean + "X=1\r\n"}}},
        {"only a temporary file held, let go after 0.6 s: nothing left", Patched, Temp, 600, "", {{Config, Clean}}},
        {"only a temporary file held, never let go: the configuration is right", Patched, Temp, -1, "",
         {{Config, Clean}, {Temp, "partial"}}},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        FakePlatform fake;
        fake.files[Config] = c.config;
        fake.files[Backup] = Clean;
        fake.files[Record] = LeftRecord;
        // The leftover exists only in the cases that hold it; elsewhere it would blur what the
        // close has to clean up.
        if (c.held == Temp) {
            fake.files[Temp] = "partial";
        }
        fake.held[c.held] = FakePlatform::Hold::ReadShared;
        int slept = 0;
        std::string error;
        try {
            // The empty session stands for a process that patched nothing itself and has to find
            // the backup through the Documents folder.
            RestoreEngineConfigAtClose(fake, EngineConfigSession{}, [&](int milliseconds) {
                slept += milliseconds;
                // The second condition is needed for -1: any sum of pauses is at least -1, so
                // without it a hold meant to last would end at the first pause.
                if (slept >= c.heldMs && c.heldMs >= 0) {
                    fake.held.clear();
                }
            });
        } catch (const Error& e) {
            error = e.what();
        }
        CHECK(error == c.error);
        CHECK(fake.files == c.after);
        CHECK(slept <= 2000);  // about two seconds at most
        if (!c.error.empty()) {
            CHECK(slept >= 1800);  // and not given up sooner
        }
    }
}

TEST_CASE("a folder named UTEngine.ini beside a backup: one try, and a message that says so")
{
    FakePlatform fake;
    fake.directories.insert(Config);
    fake.files[Backup] = Clean;
    fake.files[Record] = LeftRecord;
    int pauses = 0;
    std::string error;
    try {
        RestoreEngineConfigAtClose(fake, EngineConfigSession{}, [&](int) { ++pauses; });
    } catch (const Error& e) {
        error = e.what();
    }
    // Unlike the message for a held file, this one promises no further try by the next close.
    CHECK(error == "Unable to restore " + Config + ": a folder has that name. Its backup " + testing::BackupName + " is kept");
    CHECK(pauses == 0);  // waiting changes nothing
    CHECK(fake.files == std::map<std::string, std::string>{{Backup, Clean}, {Record, LeftRecord}});
}

TEST_CASE("a configuration held by a sync client on a full drive: a write that stops part way is undone, the backup stays, the reason is said")
{
    const std::string full = "There is not enough space on the disk.";
    SUBCASE("the Run: the file as it was, no backup of a patch that did not happen")
    {
        // The entry is added: the file grows.
        const std::string without = "[Engine.GameEngine]\r\nMaxSmoothedFrameRate=62\r\n";
        FakePlatform fake;
        fake.files[Config] = without;
        // This hold refuses the rename but allows a write in place, so the Run gets as far as the
        // write that shortWrites cuts off.
        fake.held[Config] = FakePlatform::Hold::FullShare;
        // The cut write leaves half of the new bytes followed by the rest of the old, at the old
        // length. Writing the old bytes back does not make the file longer, so the fake lets the
        // undo through.
        fake.shortWrites.insert(Config);
        CHECK(ErrorOfRun(fake) == "EIniFileException: Unable to write to " + Config + ": " +
                                      full.substr(0, full.size() - 1));
        CHECK(fake.files == std::map<std::string, std::string>{{Config, without}});
    }
    SUBCASE("the close: the patched file as it was, the backup and its journal kept for the next close")
    {
        FakePlatform fake;
        // Turning True back into False makes the file one byte longer, which is enough for
        // shortWrites to stop the write.
        fake.files[Config] = Patched + "X=1\r\n";
        fake.files[Backup] = Clean;
        fake.files[Record] = LeftRecord;
        fake.held[Config] = FakePlatform::Hold::FullShare;
        fake.shortWrites.insert(Config);
        std::string error;
        try {
            RestoreEngineConfigAtClose(fake, EngineConfigSession{}, [](int) {});
        } catch (const Error& e) {
            error = e.what();
        }
        CHECK(error == "Unable to restore " + Config + ": " + full.substr(0, full.size() - 1) +
                           ". Its backup " + testing::BackupName + " is kept, and the next close of Tarvelo tries again");
        CHECK(fake.files == std::map<std::string, std::string>{
                                {Config, Patched + "X=1\r\n"}, {Backup, Clean}, {Record, LeftRecord}});
        // Room again: the next close puts it right.
        fake.shortWrites.clear();
        CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
        CHECK(fake.files == std::map<std::string, std::string>{{Config, Clean + "X=1\r\n"}});
    }
}

TEST_CASE("the close acts on the file its Run patched, wherever the Documents folder points by then")
{
    const std::string moved = "E:\\Documents\\";
    const std::string movedConfig = moved + GameConfigSubfolder + testing::ConfigName;
    FakePlatform fake;
    fake.files[Config] = Clean;
    fake.files[movedConfig] = Clean + "Other=1\r\n";
    // Kept for the whole test, unlike the one in PatchOnce, because it carries which file was
    // patched over to the close.
    EngineConfigSession session;
    BackupAndPatchEngineConfig(fake, session);
    // With no patch in force the subcases would prove nothing, so the test stops here.
    REQUIRE(fake.files[Config] == Patched);
    fake.documents = moved;

    SUBCASE("moved: the file patched is put back, the other left as it is")
    {
        RestoreEngineConfigAtClose(fake, session, [](int) {});
        CHECK(fake.files == std::map<std::string, std::string>{{Config, Clean}, {movedConfig, Clean + "Other=1\r\n"}});
    }
    SUBCASE("its folder cannot be reached: said, and everything of ours kept there")
    {
        fake.unreachable.insert(Folder);
        std::string error;
        try {
            RestoreEngineConfigAtClose(fake, session, [](int) {});
        } catch (const Error& e) {
            error = e.what();
        }
        CHECK(error == "Unable to restore " + Config +
                           ": its folder cannot be reached. Its backup " + testing::BackupName + " is kept there, and the "
                           "next close of Tarvelo tries again");
        fake.unreachable.clear();
        // Documents points to the old place again, since the close below has an empty session and
        // can find the backup only that way.
        fake.documents = "C:\\Users\\Gamer\\Documents\\";
        RestoreEngineConfigAtClose(fake, EngineConfigSession{}, [](int) {});
        CHECK(fake.files == std::map<std::string, std::string>{{Config, Clean}, {movedConfig, Clean + "Other=1\r\n"}});
    }
}

TEST_CASE("a save that lands between the close's look and its write is looked at again, never overwritten")
{
    // The game saves (empties the file, then writes it) while the close reads.
    class Racing : public FakePlatform {
    public:
        int reads = 0;
        std::string save;
        // Returns the bytes from before the save, so the close decides on a text that is already
        // out of date. Acting on that first look, it would move the backup over the save and lose
        // the new section.
        std::optional<std::string> ReadWholeFile(const std::string& path) override
        {
            auto bytes = FakePlatform::ReadWholeFile(path);
            // The path is tested first, so reads of the backup and the journal are not counted and
            // the save lands once, after the first read of the configuration.
            if (path == Config && ++reads == 1) {
                files[Config] = save;  // after the first look, before the write
            }
            return bytes;
        }
    };
    Racing fake;
    fake.files[Config] = Patched;
    fake.files[Backup] = Clean;
    fake.files[Record] = LeftRecord;
    fake.save = Patched + "[Game]\r\nSaved=1\r\n";
    CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
    CHECK(fake.files == std::map<std::string, std::string>{{Config, Clean + "[Game]\r\nSaved=1\r\n"}});
}

TEST_CASE("a journal that names another file gets no write to it")
{
    const std::string elsewhere = "C:\\Windows\\win.ini";
    // Contains the same entry set to True, so a restore applied to this file by mistake would
    // change it visibly.
    const std::string theirs = "[fonts]\r\n[Engine.GameEngine]\r\nbSmoothFrameRate=True\r\n";
    FakePlatform fake;
    fake.files[Config] = Patched;
    fake.files[Backup] = Clean;
    fake.files[elsewhere] = theirs;
    fake.files[elsewhere + ".tarvelo-tmp"] = "planted";
    // The backup's digest is right, and the planted file has the digest announced for it. The path
    // is thus the one thing in the journal that does not fit, and the close must go by the
    // configuration in its own folder.
    Journal journal{DigestOf(Clean), elsewhere, std::nullopt, std::nullopt,
                    AnnouncedWrite{elsewhere, DigestOf("planted")}};
    fake.files[Record] = JournalText(journal);
    CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
    CHECK(fake.files[elsewhere] == theirs);
    CHECK(fake.files[Config] == Clean);
    CHECK_FALSE(fake.files.count(Backup));
}

TEST_CASE("a write in place that a crash tore is finished by the next close at its first try")
{
    // The Run's patch under a sync client's hold, ended half way through.
    const std::size_t half = Patched.size() / 2;
    FakePlatform fake;
    fake.files[Config] = Patched.substr(0, half) + Clean.substr(half);
    fake.held[Config] = FakePlatform::Hold::FullShare;
    fake.files[Backup] = Clean;
    fake.files[Temp] = Patched;
    // The torn text matches neither the old nor the new bytes, so it cannot be told from a user's
    // edit by itself. The announced write in the journal and the two full copies, new under Temp
    // and old here, show what it is.
    fake.files[Config + OldSuffix] = Clean;
    fake.files[Record] = JournalText(
        Journal{DigestOf(Clean), Config, std::nullopt, std::nullopt, AnnouncedWrite{Config, DigestOf(Patched)}});
    CHECK(RestoreEngineConfig(fake) == RestoreOutcome::Restored);
    CHECK(fake.files == std::map<std::string, std::string>{{Config, Clean}});
}

TEST_CASE("a Run stopped by a temporary file another program holds gives that program's hold as the reason")
{
    FakePlatform fake;
    fake.files[Config] = Clean;
    fake.files[Temp] = "partial";
    // The backup is first written under this name, so the Run cannot go on while the file is
    // there, and an exclusive hold keeps it from being read or deleted.
    fake.held[Temp] = FakePlatform::Hold::Exclusive;
    // Creating a file at a taken name fails in the fake with "The file exists.", which would not
    // help the user. The reason expected is the one a refused read or delete gives, without its
    // final period.
    CHECK(ErrorOfRun(fake) == "Error: Unable to back up " + Config +
                                  ": The process cannot access the file because it is being used by another process");
}
