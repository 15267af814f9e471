// The game's process as a later Tarvelo finds it again: by its id, checked
// against its creation time and its image's path, so that an id that Windows
// has given to another process since is never taken for the game.

#include <windows.h>

#include <doctest.h>

#include <string>

#include "core/game.h"
#include "run/game_record.h"
#include "run/journal.h"
#include "run/engine_config.h"
#include "tests/support/documents_folder.h"
#include "tests/support/file_bytes.h"
#include "tests/support/game_files.h"
#include "tests/win32/test_folders.h"
#include "win32/win32_platform.h"

namespace {

std::string BuildFolder()
{
    char path[MAX_PATH] = {};
    std::string own(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    return own.substr(0, own.find_last_of('\\') + 1);
}

std::string ToUpper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

TEST_CASE("a started game is found again by a later Tarvelo while it runs, and only that very process")
{
    testing::TempFolder documents{"documents"};
    testing::RelocatedDocuments relocated{documents.path()};
    const std::string config = documents / "My Games\\Unreal Tournament 3 Demo\\UTGame\\Config\\UTEngine.ini";
    testing::MakeFolders(config.substr(0, config.find_last_of('\\')));
    testing::WriteBytes(config, "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\n");
    testing::TempFolder game{"game folder"};
    const std::string exe = game / "UT3Demo.exe";
    REQUIRE(CopyFileA((BuildFolder() + "fakes\\UT3Demo.exe").c_str(), exe.c_str(), FALSE));
    testing::WriteBytes(game / "UT3Demo.do", "stay\n");

    win32::Win32Platform first;
    EngineConfigSession session;
    BackupAndPatchEngineConfig(first, session);
    const std::uint64_t beforeStart = first.Now();
    REQUIRE(first.StartGame(exe, "") == "");
    const auto started = first.StartedGame();
    REQUIRE(started);
    // The journal beside the backup names it, for a Tarvelo that comes after this one.
    RecordStartedGame(first, session);
    const auto record = testing::ReadBytes(config.substr(0, config.find_last_of('\\') + 1) + testing::RecordName);
    REQUIRE(record);
    const auto journal = ParseJournal(*record);
    REQUIRE(journal);
    const auto recorded = journal->game;
    REQUIRE(recorded);
    CHECK(recorded->id == started->id);
    CHECK(recorded->created == started->created);
    CHECK(recorded->path == started->path);
    CHECK(started->id != 0);
    CHECK(started->created != 0);
    // The full path of the image, as the system names it.
    CHECK(CompareStringOrdinal(std::wstring(started->path.begin(), started->path.end()).c_str(), -1,
                               std::wstring(exe.begin(), exe.end()).c_str(), -1, TRUE) == CSTR_EQUAL);

    struct Case {
        const char* name;
        GameProcess asked;
        bool found;
    };
    const Case cases[] = {
        {"the game as recorded", *started, true},
        {"its path in other letter case", {started->id, started->created, ToUpper(started->path)}, true},
        {"its id, started at another time", {started->id, started->created + 1, started->path}, false},
        {"its id and start, another file", {started->id, started->created, game / "Other.exe"}, false},
        {"an id no process has", {0xFFFFFFF0u, started->created, started->path}, false},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        win32::Win32Platform later;
        CHECK(later.AdoptGame(c.asked) == c.found);
        CHECK(later.GameRunning() == c.found);
    }

    // A start noted before the game ran (a crash kept its process from being
    // noted) finds it by its file and a time at or before its start.
    struct Since {
        const char* name;
        std::string path;
        std::uint64_t notBefore;
        bool found;
    };
    const Since since[] = {
        {"the file started, from just before the start", exe, beforeStart, true},
        {"its path in other letter case", ToUpper(exe), beforeStart, true},
        {"the time it started", exe, started->created, true},
        {"a time after it started", exe, started->created + 1, false},
        {"another file", game / "Other.exe", beforeStart, false},
    };
    for (const auto& c : since) {
        const std::string name = c.name;
        CAPTURE(name);
        win32::Win32Platform later;
        CHECK(later.AdoptGameStartedSince(c.path, c.notBefore) == c.found);
        CHECK(later.GameRunning() == c.found);
        if (c.found) {
            CHECK(later.StartedGame()->id == started->id);
        }
    }

    // Taken as its own, the game is waited for as after a start of its own.
    win32::Win32Platform later;
    REQUIRE(later.AdoptGame(*started));
    testing::WriteBytes(game / "UT3Demo.end", "");
    later.WaitForGame();
    CHECK_FALSE(later.GameRunning());
    CHECK_FALSE(first.GameRunning());
    win32::Win32Platform afterItsEnd;
    CHECK_FALSE(afterItsEnd.AdoptGame(*started));
    CHECK_FALSE(AdoptLeftoverGame(afterItsEnd, EngineConfigSession{}));
    CHECK_FALSE(afterItsEnd.AdoptGameStartedSince(exe, beforeStart));
    CHECK(RestoreEngineConfig(afterItsEnd) == RestoreOutcome::Restored);
    CHECK(testing::ListFolder(config.substr(0, config.find_last_of('\\'))) == std::vector<std::string>{"UTEngine.ini"});
}

TEST_CASE("a game whose start a crash cut short (its process never let run) is not taken for a running game")
{
    testing::TempFolder game{"game folder"};
    const std::string exe = game / "UT3Demo.exe";
    REQUIRE(CopyFileA((BuildFolder() + "fakes\\UT3Demo.exe").c_str(), exe.c_str(), FALSE));
    testing::WriteBytes(game / "UT3Demo.do", "stay\n");
    win32::Win32Platform tarvelo;
    const std::uint64_t beforeStart = tarvelo.Now();
    // As the shell leaves it when its caller is ended inside the start: made,
    // its first thread never let go.
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    REQUIRE(CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                           game.path().c_str(), &startup, &started));
    CHECK_FALSE(win32::Win32Platform().AdoptGameStartedSince(exe, beforeStart));
    // Let go, it is the game.
    ResumeThread(started.hThread);
    win32::Win32Platform later;
    CHECK(later.AdoptGameStartedSince(exe, beforeStart));
    CHECK(later.GameRunning());
    testing::WriteBytes(game / "UT3Demo.end", "");
    CHECK(WaitForSingleObject(started.hProcess, 10000) == WAIT_OBJECT_0);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}
