// The engine configuration in the users' world: another program holding its
// backup at the close, the game writing its settings during the run and after
// the window has closed, a backup left by a killed session, a second Tarvelo,
// a configuration that is a symbolic link, a double click on Run, a game that
// cannot start, and a Documents folder whose path is near MAX_PATH.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <functional>
#include <set>
#include <vector>
#include <string>

#include "app/control_ids.h"
#include "tests/support/symbolic_link.h"
#include "tests/ui/expected.h"

using namespace ui;

namespace {

std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(ToUtf8(entry.path().filename().wstring()));
    return names;
}

const std::set<std::string> OnlyConfig{"UTEngine.ini"};

// Runs with the game in the working folder and waits for its start.
void RunAndWaitForGame(const Session& s)
{
    const std::size_t before = s.GameLaunches().size();
    Click(s.Control(IdSpeedButton1));
    REQUIRE(WaitUntil([&] { return s.GameLaunches().size() > before || s.FindModal() != nullptr; }));
    REQUIRE_MESSAGE(s.FindModal() == nullptr, "a box opened: ", WindowText(GetDlgItem(s.FindModal(), 0xFFFF)));
}

// The game's process (either copy of the fake) has ended.
bool GameEnded(const Session& s)
{
    return WaitUntil([&] {
        return !ProcessRunsUnder(s.WorkFolder()) && !ProcessRunsUnder(s.GameOutside().parent_path());
    });
}

// A line of the configuration, with the blanks the file has.
std::string EngineSection(const char* smooth) { return std::string("[Engine.GameEngine]\r\n") + smooth; }

}  // namespace

TEST_CASE("a backup held open at the close: nothing is lost, the user is told, and the next close restores")
{
    struct Case {
        DWORD share;
        DWORD heldMs;  // INFINITE: longer than the close tries
    };
    // A hold of 0.6 s is over well within the two seconds the close tries:
    // the restore ends quietly.
    const Case cases[] = {{FILE_SHARE_READ, INFINITE}, {0, INFINITE}, {0, 600}};
    for (const auto& c : cases) {
        CAPTURE(c.share);
        CAPTURE(c.heldMs);
        SessionOptions options;
        options.engineConfig = EngineConfig;
        Session s(options);
        RunAndWaitForGame(s);
        REQUIRE(ReadBytes(s.EngineConfig()) == EngineConfigPatched);

        // A sync client or a scanner holds the backup without delete sharing.
        HANDLE held = CreateFileW(s.EngineBackup().wstring().c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        REQUIRE(held != INVALID_HANDLE_VALUE);
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        if (c.heldMs != INFINITE) {
            Sleep(c.heldMs);
            CloseHandle(held);
            CHECK(s.WaitForExit() == 0u);  // no box waits for an answer
            CHECK(s.FindModal() == nullptr);
            CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
            CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
            continue;
        }
        HWND box = s.WaitForModal(StepTimeout * 2);
        REQUIRE(box != nullptr);
        CHECK(WindowText(box) == "Tarvelo");
        CHECK(WindowText(GetDlgItem(box, 0xFFFF)) ==
              "Unable to restore " + ToUtf8(s.EngineConfig().wstring()) +
                  ". Its backup UTEngine.ini.bak is kept and put back when Tarvelo next closes.");
        SaveScreenshot(CaptureWindow(box), "restore-failed");
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        CHECK(s.WaitForExit() == 0u);
        CloseHandle(held);
        // Both as they were: the configuration patched, the backup whole.
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
        CHECK(ReadBytes(s.EngineBackup()) == EngineConfig);

        s.Restart();
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        CHECK(s.WaitForExit() == 0u);
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
    }
}

TEST_CASE("the close says truly what it cannot finish, and finishes what a scanner let go of")
{
    SUBCASE("a folder named UTEngine.ini beside a backup: told once per close, the backup kept")
    {
        SessionOptions options;
        options.engineBackup = EngineConfig;
        Session s(options);
        REQUIRE(CreateDirectoryW(s.EngineConfig().wstring().c_str(), nullptr));
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        HWND box = s.WaitForModal();
        REQUIRE(box != nullptr);
        CHECK(WindowText(GetDlgItem(box, 0xFFFF)) == "Unable to restore " + ToUtf8(s.EngineConfig().wstring()) +
                                                         ": a folder has that name. Its backup UTEngine.ini.bak is kept.");
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        CHECK(s.WaitForExit() == 0u);
        CHECK(ReadBytes(s.EngineBackup()) == EngineConfig);
    }
    SUBCASE("the temporary name held by a scanner through a failed Run: the close removes it once let go")
    {
        SessionOptions options;
        options.engineConfig = EngineConfig;
        Session s(options);
        const fs::path temp = s.ConfigFolder() / "UTEngine.ini.tarvelo-tmp";
        WriteBytes(temp, "[Engine.GameEngine]\r\nbSmoo");
        HANDLE scanner = CreateFileW(temp.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        REQUIRE(scanner != INVALID_HANDLE_VALUE);
        Click(s.Control(IdSpeedButton1));
        HWND box = s.WaitForModal();
        REQUIRE(box != nullptr);
        CHECK(WindowText(GetDlgItem(box, 0xFFFF)) == "Unable to back up " + ToUtf8(s.EngineConfig().wstring()) + ".");
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        REQUIRE(WaitUntil([&] { return s.FindModal() == nullptr; }));
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        Sleep(600);
        CloseHandle(scanner);
        CHECK(s.WaitForExit() == 0u);
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
    }
}

TEST_CASE("what the game saves stays; only our entry goes back, also when it saves after the window has closed")
{
    struct Case {
        const char* name;
        std::string original;
        std::string saved;  // by the game, at its end, after the window has closed
        std::string after;
    };
    const Case cases[] = {
        {"an original with the entry", EngineSection("bSmoothFrameRate=False\r\nMaxSmoothedFrameRate = 62\r\n"),
         EngineSection("bSmoothFrameRate=True\r\nMaxSmoothedFrameRate = 62\r\n[Game]\r\nSaved=1\r\n"),
         EngineSection("bSmoothFrameRate=False\r\nMaxSmoothedFrameRate = 62\r\n[Game]\r\nSaved=1\r\n")},
        {"an original without it", EngineSection("MaxSmoothedFrameRate=62\r\n"),
         EngineSection("MaxSmoothedFrameRate=90\r\nbSmoothFrameRate=True\r\n"), EngineSection("MaxSmoothedFrameRate=90\r\n")},
        {"an original without the section", "[URL]\r\nPort=7777\r\n",
         "[URL]\r\nPort=7777\r\nName=Player\r\n[Engine.GameEngine]\r\nbSmoothFrameRate=True\r\n",
         "[URL]\r\nPort=7777\r\nName=Player\r\n"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        SessionOptions options;
        options.engineConfig = c.original;
        std::string escaped;
        for (const char ch : c.saved) escaped += ch == '\r' ? "\\r" : ch == '\n' ? "\\n" : std::string(1, ch);
        options.gameInstructions = "stay\nsave " + escaped + "\n";
        Session s(options);
        RunAndWaitForGame(s);

        // The window closes at once; the process waits, without a window, for the game.
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        REQUIRE(WaitUntil([&] { return !IsWindow(s.Main()); }));
        CHECK(HoldsFor([&] { return s.Running(); }));
        CHECK(FindTopLevel(s.ProcessId(), TARVELO_APP_CLASS) == nullptr);
        CHECK(ReadBytes(s.EngineConfig()) != c.original);  // still patched while the game runs

        s.EndGame();
        CHECK(s.WaitForExit(FadeTimeout) == 0u);
        CHECK(ReadBytes(s.EngineConfig()) == c.after);
        CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
    }
}

TEST_CASE("a backup left by a killed session and weeks of changes: one Run and one close keep the changes")
{
    SessionOptions options;
    const std::string weeksLater = EngineConfigPatched + "[URL]\r\nName=Player\r\n";
    options.engineBackup = EngineConfig;
    options.engineConfig = weeksLater;
    Session s(options);
    RunAndWaitForGame(s);
    PostMessageA(s.Main(), WM_CLOSE, 0, 0);
    CHECK(s.WaitForExit() == 0u);
    CHECK(ReadBytes(s.EngineConfig()) == EngineConfig + "[URL]\r\nName=Player\r\n");
    CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
}

TEST_CASE("a second Tarvelo never runs beside the first: it shows the first window, or says that it waits")
{
    SessionOptions options;
    options.engineConfig = EngineConfig;
    options.gameInstructions = "stay\n";
    Session s(options);
    REQUIRE(s.WaitForFadeIn());

    SUBCASE("while the first window is open")
    {
        PROCESS_INFORMATION second = s.StartAnother();
        REQUIRE(second.hProcess != nullptr);
        CHECK(WaitForSingleObject(second.hProcess, static_cast<DWORD>(FadeTimeout.count())) == WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(second.hProcess, &code);
        CHECK(code == 0u);
        CHECK(FindTopLevel(second.dwProcessId, TARVELO_MAIN_CLASS) == nullptr);
        CloseHandle(second.hThread);
        CloseHandle(second.hProcess);
        CHECK(IsWindow(s.Main()));
        CHECK(GetForegroundWindow() == s.Main());
    }
    SUBCASE("while the first waits for its game without a window")
    {
        RunAndWaitForGame(s);
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        REQUIRE(WaitUntil([&] { return !IsWindow(s.Main()); }));
        PROCESS_INFORMATION second = s.StartAnother();
        REQUIRE(second.hProcess != nullptr);
        HWND box = nullptr;
        CHECK(WaitUntil([&] {
            box = FindTopLevel(second.dwProcessId, "#32770");
            return box != nullptr && !WindowText(GetDlgItem(box, 0xFFFF)).empty();
        }, FadeTimeout));
        CHECK(WindowText(GetDlgItem(box, 0xFFFF)) ==
              "Tarvelo is still open without its window: it puts the engine configuration back once the game has "
              "ended. Start Tarvelo again after that.");
        SaveScreenshot(CaptureWindow(box), "second-start");
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        CHECK(WaitForSingleObject(second.hProcess, static_cast<DWORD>(StepTimeout.count())) == WAIT_OBJECT_0);
        CloseHandle(second.hThread);
        CloseHandle(second.hProcess);
        // The configuration is still the first one's to put back.
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
        s.EndGame();
        CHECK(s.WaitForExit(FadeTimeout) == 0u);
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
    }
}

TEST_CASE("a configuration that is a symbolic link stays one; the file it points to is patched and restored")
{
    SessionOptions options;
    Session s(options);
    const fs::path target = s.Root() / "dotfiles" / "ut3 engine.ini";
    WriteBytes(target, EngineConfig);
    const testing::SymbolicLink link(ToUtf8(s.EngineConfig().wstring()), ToUtf8(target.wstring()));
    REQUIRE(link.Made());
    const std::string resolved = testing::LinkTarget(ToUtf8(target.wstring()));

    RunAndWaitForGame(s);
    CHECK(ReadBytes(target) == EngineConfigPatched);
    CHECK(testing::LinkTarget(ToUtf8(s.EngineConfig().wstring())) == resolved);
    PostMessageA(s.Main(), WM_CLOSE, 0, 0);
    CHECK(s.WaitForExit() == 0u);
    CHECK(ReadBytes(target) == EngineConfig);
    CHECK(testing::LinkTarget(ToUtf8(s.EngineConfig().wstring())) == resolved);
    CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
    CHECK(FilesIn(target.parent_path()) == std::set<std::string>{"ut3 engine.ini"});
}

TEST_CASE("a double click on Run starts one game; once it has ended, Run starts the next")
{
    struct Case {
        const char* name;
        int clicks;
        bool asks;  // a resolution larger than the screen: the question opens between the clicks
    };
    const Case cases[] = {{"a double click", 2, false}, {"three clicks", 3, false}, {"a double click while it asks", 2, true}};
    for (const auto& c : cases) {
        CAPTURE(c.name);
        SessionOptions options;
        options.engineConfig = EngineConfig;
        options.gameInstructions = "stay\n";
        Session s(options);
        if (c.asks) {
            SendMessageA(s.Control(IdComboBox2), CB_SETCURSEL, 3, 0);  // "1280x1024" on a 1024x768 display
        }
        HWND run = s.Control(IdSpeedButton1);
        RECT r{};
        GetClientRect(run, &r);
        for (int i = 0; i < c.clicks; ++i) {
            if (i > 0) Sleep(120);  // as a user's double click
            ClickAt(run, POINT{r.right / 2, r.bottom / 2});
        }
        if (c.asks) {
            HWND box = s.WaitForModal();
            REQUIRE(box != nullptr);
            PostMessageA(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
        }
        REQUIRE(WaitUntil([&] { return s.GameLaunches().size() == 1; }));
        CHECK(HoldsFor([&] { return s.GameLaunches().size() == 1 && s.FindModal() == nullptr; }));

        s.EndGame();
        REQUIRE(GameEnded(s));
        fs::remove(s.WorkFolder() / "UT3Demo.end");
        if (c.asks) {
            SendMessageA(s.Control(IdComboBox2), CB_SETCURSEL, 0, 0);
        }
        Click(run);
        CHECK(WaitUntil([&] { return s.GameLaunches().size() == 2; }));
        s.EndGame();
    }
}

TEST_CASE("a game that cannot start is reported with the system's reason, and nothing else happens")
{
    SessionOptions options;
    options.engineConfig = EngineConfig;
    options.gameInWorkingFolder = false;
    Session s(options);
    WriteBytes(s.WorkFolder() / "UT3Demo.exe", "");  // a download that was cut short
    Click(s.Control(IdSpeedButton1));
    HWND box = s.WaitForModal();
    REQUIRE(box != nullptr);
    CHECK(WindowText(box) == "Tarvelo");
    const std::string text = WindowText(GetDlgItem(box, 0xFFFF));
    SaveScreenshot(CaptureWindow(box), "game-not-started");
    const std::string start = "Unable to start " + ToUtf8((s.WorkFolder() / "UT3Demo.exe").wstring()) + ": ";
    CHECK(text.rfind(start, 0) == 0);
    CHECK(text.size() > start.size() + 1);  // the system's reason follows
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    CHECK(WaitUntil([&] { return s.FindModal() == nullptr; }));
    CHECK(s.GameLaunches().empty());
    // Patched, as after a No to the question: the close puts it back.
    PostMessageA(s.Main(), WM_CLOSE, 0, 0);
    CHECK(s.WaitForExit() == 0u);
    CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
    CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
}

TEST_CASE("any Documents folder, near or past MAX_PATH or in any form the registry holds: patched, restored, opened by Result")
{
    const auto dotted = [](const std::wstring& path) {
        // "...\Root\x\..\.\My Documents"
        const std::size_t last = path.rfind(L'\\');
        return path.substr(0, last) + L"\\x\\..\\." + path.substr(last);
    };
    const auto slashed = [](const std::wstring& path) {
        // "C:/.../Root//My Documents"
        std::wstring value = path;
        value.insert(value.rfind(L'\\'), L"\\");
        for (wchar_t& c : value) {
            if (c == L'\\') c = L'/';
        }
        return value;
    };
    struct Case {
        const char* name;
        std::wstring documentsName;
        std::size_t documentsPathLength;
        std::function<std::wstring(const std::wstring&)> value;  // the registry's
    };
    const Case cases[] = {
        // The configuration's path fits in MAX_PATH, its temporary file's does not.
        {"a path of 195 characters", L"", 195, nullptr},
        {"a path past MAX_PATH", std::wstring(150, L'L') + L"\\" + std::wstring(150, L'M'), 0, nullptr},
        {"\"x\\..\" and \".\" in the registry's value", L"My Documents", 0, dotted},
        {"forward slashes and a doubled one in the registry's value", L"My Documents", 0, slashed},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        SessionOptions options;
        options.engineConfig = EngineConfig;
        if (!c.documentsName.empty()) options.documentsName = c.documentsName;
        options.documentsPathLength = c.documentsPathLength;
        options.documentsValue = c.value;
        Session s(options);
        if (c.documentsPathLength != 0) {
            REQUIRE(s.DocumentsFolder().wstring().size() == c.documentsPathLength);
            REQUIRE(s.EngineConfig().wstring().size() < MAX_PATH);
        }
        RunAndWaitForGame(s);
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
        Click(s.Control(IdSpeedButton2));
        REQUIRE(WaitUntil([&] { return s.ExplorerLaunches().size() == 1; }));
        CHECK(s.ExplorerLaunches().front().parameters == StatsFolderParameters(s.DocumentsFolder()));
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        CHECK(s.WaitForExit() == 0u);
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        CHECK(FileNamesIn(s.ConfigFolder()) == std::vector<std::string>{"UTEngine.ini"});
    }
}
