// The engine configuration in the users' world: another program holding its
// backup at the close, the game writing its settings during the run and after
// the window has closed, a backup left by a killed session, a second Tarvelo,
// a configuration that is a symbolic link, a double click on Run, a game that
// cannot start, and a Documents folder whose path is near MAX_PATH.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <vector>
#include <string>
#include <utility>

#include "app/control_ids.h"
#include "tests/support/engine_config_change.h"
#include "tests/support/game_files.h"
#include "tests/support/symbolic_link.h"
#include "tests/ui/expected.h"

using namespace ui;

namespace {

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

// Every window that the system asked lets the session end (TRUE): a FALSE
// would keep the user from logging off or shutting down.
bool AllowsEndOfSession(const std::vector<std::optional<LRESULT>>& answers)
{
    return !answers.empty() && std::all_of(answers.begin(), answers.end(), [](const std::optional<LRESULT>& answer) {
        return answer == TRUE;
    });
}

// A line of the configuration, with the blanks the file has.
std::string EngineSection(const char* smooth) { return std::string("[Engine.GameEngine]\r\n") + smooth; }

// One more Tarvelo started and closed: it finishes what was left of ours, and
// only the configuration stays, as expected.
void NextCloseLeavesOnly(Session& s, const std::string& expected)
{
    s.Restart();
    PostMessageA(s.Main(), WM_CLOSE, 0, 0);
    CHECK(s.WaitForExit() == 0u);
    CHECK(ReadBytes(s.EngineConfig()) == expected);
    CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
}

// The box of a restore that could not be done: the configuration named, the
// backup kept for the next close.
void CheckRestoreFailedBox(const Session& s, HWND box)
{
    CHECK(WindowText(box) == "Tarvelo");
    // The configuration, the system's reason, and what becomes of the backup.
    const std::string text = WindowText(GetDlgItem(box, 0xFFFF));
    const std::string start = "Unable to restore " + ToUtf8(s.EngineConfig().wstring()) + ": ";
    const std::string end = ". Its backup " + testing::BackupName + " is kept, and the next close of Tarvelo tries again.";
    CHECK(text.rfind(start, 0) == 0);
    CHECK(text.size() > start.size() + end.size());
    CHECK(text.compare(text.size() - std::min(text.size(), end.size()), std::string::npos, end) == 0);
}

}  // namespace

TEST_CASE("a backup held open at the close: nothing is lost, the user is told, and the next close restores")
{
    struct Case {
        DWORD share;
        DWORD heldMs;  // INFINITE: longer than the close tries
    };
    // A hold of 0.6 s is over well within the two seconds the close tries:
    // the restore ends quietly. So does a hold with read sharing: the
    // backup's bytes go back, and only the backup itself waits for the next
    // close, with its journal.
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
        if (c.share == FILE_SHARE_READ) {
            CHECK(s.WaitForExit() == 0u);
            CHECK(s.FindModal() == nullptr);
            CloseHandle(held);
            CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
            CHECK(ReadBytes(s.EngineBackup()) == EngineConfig);
            NextCloseLeavesOnly(s, EngineConfig);
            continue;
        }
        HWND box = s.WaitForModal(StepTimeout * 2);
        REQUIRE(box != nullptr);
        CheckRestoreFailedBox(s, box);
        SaveScreenshot(CaptureWindow(box), "restore-failed");
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        CHECK(s.WaitForExit() == 0u);
        CloseHandle(held);
        // Both as they were: the configuration patched, the backup whole.
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
        CHECK(ReadBytes(s.EngineBackup()) == EngineConfig);

        NextCloseLeavesOnly(s, EngineConfig);
    }
}

TEST_CASE("the close says truly what it cannot finish, and finishes what a scanner let go of")
{
    SUBCASE("a folder named UTEngine.ini beside a backup: told once per close, the backup kept")
    {
        SessionOptions options;
        options.engineBackup = EngineConfig;
        options.engineRecord = BackupRecord;
        Session s(options);
        REQUIRE(CreateDirectoryW(s.EngineConfig().wstring().c_str(), nullptr));
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        HWND box = s.WaitForModal();
        REQUIRE(box != nullptr);
        CHECK(WindowText(GetDlgItem(box, 0xFFFF)) == "Unable to restore " + ToUtf8(s.EngineConfig().wstring()) +
                                                         ": a folder has that name. Its backup " + testing::BackupName + " is kept.");
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        CHECK(s.WaitForExit() == 0u);
        CHECK(ReadBytes(s.EngineBackup()) == EngineConfig);
    }
    SUBCASE("the temporary name held by a scanner through a failed Run: the close removes it once let go")
    {
        SessionOptions options;
        options.engineConfig = EngineConfig;
        Session s(options);
        const fs::path temp = s.ConfigFolder() / testing::TempName;
        WriteBytes(temp, "[Engine.GameEngine]\r\nbSmoo");
        HANDLE scanner = CreateFileW(temp.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        REQUIRE(scanner != INVALID_HANDLE_VALUE);
        Click(s.Control(IdSpeedButton1));
        HWND box = s.WaitForModal();
        REQUIRE(box != nullptr);
        // With the system's reason: the scanner's hold.
        const std::string text = WindowText(GetDlgItem(box, 0xFFFF));
        const std::string start = "Unable to back up " + ToUtf8(s.EngineConfig().wstring()) + ": ";
        CHECK(text.rfind(start, 0) == 0);
        CHECK(text.size() > start.size() + 1);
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
        // The game saves its own changes with our entries still set.
        {"an original with the entry", EngineSection("bSmoothFrameRate=False\r\nMaxSmoothedFrameRate = 62\r\n"),
         testing::Patched(EngineSection("bSmoothFrameRate=False\r\nMaxSmoothedFrameRate = 62\r\n[Game]\r\nSaved=1\r\n")),
         EngineSection("bSmoothFrameRate=False\r\nMaxSmoothedFrameRate = 62\r\n[Game]\r\nSaved=1\r\n")},
        {"an original without it", EngineSection("MaxSmoothedFrameRate=62\r\n"),
         testing::Patched(EngineSection("MaxSmoothedFrameRate=90\r\n")), EngineSection("MaxSmoothedFrameRate=90\r\n")},
        {"an original without the section", "[URL]\r\nPort=7777\r\n", testing::Patched("[URL]\r\nPort=7777\r\nName=Player\r\n"),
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
    options.engineRecord = BackupRecord;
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
    // Another program's window of the same class and title is in front when
    // the second starts: it is never taken for the first one's.
    const wchar_t* const otherClass = L"TForm1";
    const wchar_t* const otherTitle = L"Tarvelo";
    const auto end = [](PROCESS_INFORMATION& process) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    };

    SUBCASE("while the first shows its window or a box, that comes to the front and the second ends")
    {
        HANDLE held = INVALID_HANDLE_VALUE;  // the backup, in the row that needs it held
        struct Case {
            std::string name;
            bool gameInWorkingFolder;
            // Puts the first into its state; returns what must come to the front.
            std::function<HWND(Session&)> enter;
        };
        const Case cases[] = {
            {"the window", true, [](Session& s) { return s.Main(); }},
            {"the window minimized", true,
             [](Session& s) {
                 ShowWindow(s.Main(), SW_MINIMIZE);
                 REQUIRE(WaitUntil([&] { return IsIconic(s.Main()) != FALSE; }));
                 return s.Main();
             }},
            {"the resolution question", true,
             [](Session& s) {
                 SendMessageA(s.Control(IdComboBox2), CB_SETCURSEL, 3, 0);  // "1280x1024" on a 1024x768 display
                 Click(s.Control(IdSpeedButton1));
                 return s.WaitForModal();
             }},
            {"the file dialog", false,
             [](Session& s) {
                 Click(s.Control(IdSpeedButton1));
                 return s.WaitForModal();
             }},
            {"an error box", false,
             [](Session& s) {
                 WriteBytes(s.WorkFolder() / "UT3Demo.exe", "");  // a game that cannot start
                 Click(s.Control(IdSpeedButton1));
                 return s.WaitForModal();
             }},
            // The dialog disabled behind a box of its own: a file name that
            // no file can have.
            {"an error box over the file dialog", false,
             [](Session& s) {
                 Click(s.Control(IdSpeedButton1));
                 const HWND dialog = s.WaitForModal();
                 REQUIRE(dialog != nullptr);
                 SetWindowTextCrossProcess(FindControl(dialog, 0x47C), "UT3Demo|.exe");
                 Click(GetDlgItem(dialog, IDOK));
                 HWND box = nullptr;
                 REQUIRE(WaitUntil([&] {
                     for (HWND window : TopLevelWindows(s.ProcessId())) {
                         if (ClassName(window) == "#32770" && IsWindowVisible(window) &&
                             GetWindow(window, GW_OWNER) == dialog) {
                             box = window;
                         }
                     }
                     return box != nullptr && !IsWindowEnabled(dialog);
                 }));
                 return box;
             }},
            {"\"Unable to restore\" after its game, the window long gone", true,
             [&held](Session& s) {
                 RunAndWaitForGame(s);
                 PostMessageA(s.Main(), WM_CLOSE, 0, 0);
                 REQUIRE(WaitUntil([&] { return !IsWindow(s.Main()); }));
                 held = CreateFileW(s.EngineBackup().wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
                 REQUIRE(held != INVALID_HANDLE_VALUE);
                 s.EndGame();
                 HWND box = s.WaitForModal(StepTimeout * 2);
                 REQUIRE(box != nullptr);
                 REQUIRE(WindowText(GetDlgItem(box, 0xFFFF)).rfind("Unable to restore ", 0) == 0);
                 return box;
             }},
        };
        for (const auto& c : cases) {
            CAPTURE(c.name);
            SessionOptions options;
            options.engineConfig = EngineConfig;
            options.gameInWorkingFolder = c.gameInWorkingFolder;
            options.gameInstructions = "stay\n";
            Session s(options);
            REQUIRE(s.WaitForFadeIn());
            const HWND front = c.enter(s);
            REQUIRE(front != nullptr);
            {
                OtherProgram other(otherClass, otherTitle);
                PROCESS_INFORMATION second = s.StartAnother();
                REQUIRE(second.hProcess != nullptr);
                // Without a box or a window of its own.
                CHECK(WaitForSingleObject(second.hProcess, static_cast<DWORD>(FadeTimeout.count())) == WAIT_OBJECT_0);
                DWORD code = 1;
                GetExitCodeProcess(second.hProcess, &code);
                CHECK(code == 0u);
                end(second);
                CHECK(WaitUntil([&] { return GetForegroundWindow() == front; }));
                if (IsWindow(s.Main())) {
                    CHECK_FALSE(IsIconic(s.Main()));
                }
            }
            if (held != INVALID_HANDLE_VALUE) {
                CloseHandle(std::exchange(held, INVALID_HANDLE_VALUE));
            }
        }
    }
    SUBCASE("while the first is still starting or closing, the second looks for seconds, then runs")
    {
        HANDLE held = nullptr;  // what keeps the first in its state, let go of below
        struct Case {
            std::string name;
            // Puts the first into its state for as long as held is held.
            std::function<void(Session&)> enter;
            std::function<void()> letGo;
            Millis period;
        };
        const Case cases[] = {
            {"starting: the claim held without a window yet",
             [&held](Session& s) {
                 PostMessageA(s.Main(), WM_CLOSE, 0, 0);
                 REQUIRE(s.WaitForExit() == 0u);
                 held = CreateMutexW(nullptr, TRUE, L"Local\\Tarvelo.EngineConfiguration");
                 REQUIRE(held != nullptr);
                 REQUIRE(GetLastError() != ERROR_ALREADY_EXISTS);
             },
             [&held] {
                 ReleaseMutex(held);
                 CloseHandle(held);
             },
             2000ms},
            // Less than the two seconds that the close tries for: it then
            // restores, quietly, and the window goes.
            {"closing: its window busy trying the restore while another program holds the backup",
             [&held](Session& s) {
                 RunAndWaitForGame(s);
                 REQUIRE(GameEnded(s));
                 held = CreateFileW(s.EngineBackup().wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
                 REQUIRE(held != INVALID_HANDLE_VALUE);
                 PostMessageA(s.Main(), WM_CLOSE, 0, 0);
             },
             [&held] { CloseHandle(held); }, 600ms},
        };
        for (const auto& c : cases) {
            CAPTURE(c.name);
            SessionOptions options;
            options.engineConfig = EngineConfig;
            Session s(options);
            REQUIRE(s.WaitForFadeIn());
            OtherProgram other(otherClass, otherTitle);
            c.enter(s);
            PROCESS_INFORMATION second = s.StartAnother();
            REQUIRE(second.hProcess != nullptr);
            CHECK(HoldsFor([&] {
                return WaitForSingleObject(second.hProcess, 0) == WAIT_TIMEOUT &&
                       FindTopLevel(second.dwProcessId, "#32770") == nullptr;
            }, c.period));
            c.letGo();
            CHECK(s.WaitForExit() == 0u);
            CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
            HWND window = nullptr;
            CHECK(WaitUntil([&] {
                window = FindTopLevel(second.dwProcessId, TARVELO_MAIN_CLASS, "Tarvelo");
                return window != nullptr;
            }, FadeTimeout));
            CHECK(FindTopLevel(second.dwProcessId, "#32770") == nullptr);
            if (window != nullptr) {
                PostMessageA(window, WM_CLOSE, 0, 0);
                CHECK(WaitForSingleObject(second.hProcess, static_cast<DWORD>(StepTimeout.count())) == WAIT_OBJECT_0);
            }
            end(second);
        }
    }
    SUBCASE("another program took the claim's names first: after its look the second runs, with no false box")
    {
        SessionOptions options;
        options.engineConfig = EngineConfig;
        Session s(options);
        REQUIRE(s.WaitForFadeIn());
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        REQUIRE(s.WaitForExit() == 0u);
        // The claim and the holder's name, taken by this test program, not a Tarvelo.
        const win32::UniqueHandle claim(CreateMutexW(nullptr, TRUE, L"Local\\Tarvelo.EngineConfiguration"));
        REQUIRE(claim);
        const win32::UniqueHandle holder(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                            sizeof(LONG), L"Local\\Tarvelo.EngineConfiguration.Holder"));
        REQUIRE(holder);
        if (void* view = MapViewOfFile(holder.get(), FILE_MAP_WRITE, 0, 0, sizeof(LONG))) {
            *static_cast<LONG*>(view) = static_cast<LONG>(GetCurrentProcessId());
            UnmapViewOfFile(view);
        }
        PROCESS_INFORMATION second = s.StartAnother();
        REQUIRE(second.hProcess != nullptr);
        HWND window = nullptr;
        CHECK(WaitUntil([&] {
            window = FindTopLevel(second.dwProcessId, TARVELO_MAIN_CLASS, "Tarvelo");
            return window != nullptr || FindTopLevel(second.dwProcessId, "#32770") != nullptr;
        }, FadeTimeout + 6000ms));
        CHECK(window != nullptr);
        CHECK(FindTopLevel(second.dwProcessId, "#32770") == nullptr);
        if (window != nullptr) {
            PostMessageA(window, WM_CLOSE, 0, 0);
            CHECK(WaitForSingleObject(second.hProcess, static_cast<DWORD>(StepTimeout.count())) == WAIT_OBJECT_0);
        }
        end(second);
        ReleaseMutex(claim.get());
    }
    SUBCASE("while the first waits for its game without a window")
    {
        SessionOptions options;
        options.engineConfig = EngineConfig;
        options.gameInstructions = "stay\n";
        Session s(options);
        REQUIRE(s.WaitForFadeIn());
        RunAndWaitForGame(s);
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        REQUIRE(WaitUntil([&] { return !IsWindow(s.Main()); }));
        OtherProgram other(otherClass, otherTitle);
        PROCESS_INFORMATION second = s.StartAnother();
        REQUIRE(second.hProcess != nullptr);
        HWND box = nullptr;
        REQUIRE(WaitUntil([&] {
            box = FindTopLevel(second.dwProcessId, "#32770");
            return box != nullptr && !WindowText(GetDlgItem(box, 0xFFFF)).empty();
        }, FadeTimeout));
        CHECK(WindowText(GetDlgItem(box, 0xFFFF)) ==
              "Tarvelo is still open without its window: it puts the engine configuration back once the game has "
              "ended. Start Tarvelo again after that.");
        SaveScreenshot(CaptureWindow(box), "second-start");
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        CHECK(WaitForSingleObject(second.hProcess, static_cast<DWORD>(StepTimeout.count())) == WAIT_OBJECT_0);
        end(second);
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
    const std::string path = ToUtf8((s.WorkFolder() / "UT3Demo.exe").wstring());
    const std::string start = "Unable to start " + path + ": ";
    REQUIRE(text.rfind(start, 0) == 0);
    // The system's reason follows on the same line, without the path again,
    // and the report ends in one full stop (the system's text ends in ".\r\n").
    const std::string reason = text.substr(start.size());
    CAPTURE(reason);
    CHECK(reason.size() > 1);
    CHECK(reason.find(path) == std::string::npos);
    CHECK(reason.find_first_of("\r\n%") == std::string::npos);
    CHECK(reason.back() == '.');
    CHECK(reason.find("..") == std::string::npos);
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
    // "%USERPROFILE%\..." for a folder in the profile, as Windows writes it.
    const auto inProfile = [](const std::wstring& path) {
        const std::wstring profile = L"\\Profile\\";
        return L"%USERPROFILE%" + path.substr(path.find(profile) + profile.size() - 1);
    };
    struct Case {
        const char* name;
        std::wstring documentsName;
        std::size_t documentsPathLength;
        std::function<std::wstring(const std::wstring&)> value;  // the registry's
        std::wstring userProfileName = L"";
    };
    const Case cases[] = {
        // The configuration's path fits in MAX_PATH, its temporary file's does not.
        {"a path of 195 characters", L"", 195, nullptr},
        {"a path past MAX_PATH", std::wstring(150, L'L') + L"\\" + std::wstring(150, L'M'), 0, nullptr},
        {"\"x\\..\" and \".\" in the registry's value", L"My Documents", 0, dotted},
        {"forward slashes and a doubled one in the registry's value", L"My Documents", 0, slashed},
        {"%USERPROFILE% in the registry's value, past MAX_PATH",
         L"Profile\\" + std::wstring(150, L'L') + L"\\" + std::wstring(150, L'M'), 0, inProfile, L"Profile"},
        {"%USERPROFILE% in a short value of the registry's that grows past MAX_PATH",
         std::wstring(200, L'P') + L"\\Profile\\" + std::wstring(60, L'M'), 0, inProfile,
         std::wstring(200, L'P') + L"\\Profile"},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        SessionOptions options;
        options.engineConfig = EngineConfig;
        if (!c.documentsName.empty()) options.documentsName = c.documentsName;
        options.documentsPathLength = c.documentsPathLength;
        options.documentsValue = c.value;
        options.userProfileName = c.userProfileName;
        Session s(options);
        if (c.documentsPathLength != 0) {
            REQUIRE(s.DocumentsFolder().wstring().size() == c.documentsPathLength);
            REQUIRE(s.EngineConfig().wstring().size() < MAX_PATH);
        }
        if (s.DocumentsFolder().wstring().size() >= MAX_PATH) {
            // The game may be given another folder: said before it starts, and patched all the same.
            Click(s.Control(IdSpeedButton1));
            HWND notice = s.WaitForModal();
            REQUIRE(notice != nullptr);
            CHECK(WindowText(notice) == "Tarvelo");
            CHECK(WindowText(GetDlgItem(notice, 0xFFFF)) ==
                  "The game may read another configuration than the one Tarvelo has set its entry in: the path of "
                  "your Documents folder is longer than 259 characters, and the game may be given another "
                  "folder.");
            CHECK(s.GameLaunches().empty());
            SaveScreenshot(CaptureWindow(notice), "documents-too-long");
            PostMessageA(GetDlgItem(notice, IDOK), BM_CLICK, 0, 0);
            REQUIRE(WaitUntil([&] { return s.GameLaunches().size() == 1; }));
        } else {
            RunAndWaitForGame(s);
        }
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
        Click(s.Control(IdSpeedButton2));
        REQUIRE(WaitUntil([&] { return s.ExplorerLaunches().size() == 1; }));
        CHECK(s.ExplorerLaunches().front().parameters == StatsFolderParameters(s.DocumentsFolder()));
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        CHECK(s.WaitForExit() == 0u);
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        CHECK(FileNamesIn(s.ConfigFolder()) == std::vector<std::string>{testing::ConfigName});
    }
}

namespace {

// What the game adds to the configuration when it saves it at its end, with
// our entry still set as it found it.
const std::string GameSaved = "[Game]\r\nSaved=1\r\n";

std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char ch : text) escaped += ch == '\r' ? "\\r" : ch == '\n' ? "\\n" : std::string(1, ch);
    return escaped;
}

// A game that stays until told, then saves the configuration with our entry
// set and its own lines added.
SessionOptions WithGameThatSaves()
{
    SessionOptions options;
    options.engineConfig = EngineConfig;
    options.gameInstructions = "stay\nsave " + Escaped(EngineConfigPatched + GameSaved) + "\n";
    return options;
}

// The window closes at once; the process stays, without a visible window,
// while the game runs.
void CloseWhileGameRuns(const Session& s)
{
    PostMessageA(s.Main(), WM_CLOSE, 0, 0);
    REQUIRE(WaitUntil([&] { return !IsWindow(s.Main()); }));
    REQUIRE(s.Running());
}

}  // namespace

TEST_CASE("a log-off or shutdown undoes our change as a close does; what the game saves after is undone next time")
{
    enum class When { GameEnded, GameRuns, WindowClosedGameRuns };
    struct Case {
        const char* name;
        When when;
    };
    const Case cases[] = {
        {"the window open, the game of its Run ended", When::GameEnded},
        {"the window open, the game still running", When::GameRuns},
        {"the window closed, Tarvelo waiting for the game", When::WindowClosedGameRuns},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        Session s(WithGameThatSaves());
        RunAndWaitForGame(s);
        REQUIRE(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
        if (c.when == When::GameEnded) {
            s.EndGame();
            REQUIRE(GameEnded(s));
        }
        if (c.when == When::WindowClosedGameRuns) CloseWhileGameRuns(s);

        // The system asks every window of the process, hidden ones too, and
        // ends the process after the last answer: no close handler runs.
        CHECK(AllowsEndOfSession(s.LogOff()));
        if (c.when == When::GameEnded) {
            CHECK(ReadBytes(s.EngineConfig()) == EngineConfig + GameSaved);
            CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
            continue;
        }
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        // The game still runs and may save our entry at its end, after
        // Tarvelo has gone: the backup and its record stay for the next start.
        CHECK(FilesIn(s.ConfigFolder()) == std::set<std::string>{testing::ConfigName, testing::BackupName, testing::RecordName});
        s.EndGame();
        REQUIRE(GameEnded(s));
        REQUIRE(ReadBytes(s.EngineConfig()) == EngineConfigPatched + GameSaved);
        NextCloseLeavesOnly(s, EngineConfig + GameSaved);
    }
}

TEST_CASE("a log-off that is cancelled changes nothing: the patch stays while the game runs, Run works, the close undoes it")
{
    const struct {
        const char* name;
        bool windowClosed;  // Tarvelo waits for the game without its window
    } cases[] = {
        {"the window open", false},
        {"the window closed, Tarvelo waiting for the game", true},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        SessionOptions options;
        options.engineConfig = EngineConfig;
        options.gameInstructions = "stay\n";
        Session s(options);
        RunAndWaitForGame(s);
        if (c.windowClosed) CloseWhileGameRuns(s);

        CHECK(AllowsEndOfSession(s.CancelledLogOff()));
        CHECK(s.Running());
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
        CHECK(FilesIn(s.ConfigFolder()) == std::set<std::string>{"UTEngine.ini", "UTEngine.ini.bak", "UTEngine.ini.tarvelo"});
        s.EndGame();
        REQUIRE(GameEnded(s));
        if (!c.windowClosed) {
            RunAndWaitForGame(s);
            CHECK(s.GameLaunches().size() == 2);
            CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
            s.EndGame();
            REQUIRE(GameEnded(s));
            PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        }
        CHECK(s.WaitForExit(FadeTimeout) == 0u);
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
    }
}

TEST_CASE("a Tarvelo ended while its game runs: the next one takes that game as its own")
{
    struct Case {
        const char* name;
        bool windowClosed;  // ended while it waited without its window
        bool gameEnds;      // the game ends before the next start
    };
    const Case cases[] = {
        {"ended with its window open", false, false},
        {"ended while it waited without its window", true, false},
        {"ended, and the game ended before the next start", true, true},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        Session s(WithGameThatSaves());
        RunAndWaitForGame(s);
        // The Run is over once its record names the game it started (the kill
        // comes after the Run, not within the moment between the two).
        WaitUntil([&] { return ReadBytes(s.EngineRecord()).value_or("").find("\ngame ") != std::string::npos; });
        if (c.windowClosed) CloseWhileGameRuns(s);
        s.Kill();  // Task Manager, a crash
        REQUIRE(ProcessRunsUnder(s.WorkFolder()));
        if (c.gameEnds) {
            s.EndGame();
            REQUIRE(GameEnded(s));
        }

        s.Restart();
        if (!c.gameEnds) {
            // Run refuses, as while its own game runs: no second game, nothing changed.
            Click(s.Control(IdSpeedButton1));
            const bool refused = HoldsFor([&] { return s.GameLaunches().size() == 1 && s.FindModal() == nullptr; });
            INFO("games started: ", s.GameLaunches().size(), "; a box: ",
                 s.FindModal() ? WindowText(GetDlgItem(s.FindModal(), 0xFFFF)) : std::string("none"),
                 "; the record: ", ReadBytes(s.EngineRecord()).value_or("none"));
            CHECK(refused);
            CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
            // The close waits for that game, then undoes what it saved.
            CloseWhileGameRuns(s);
            CHECK(HoldsFor([&] { return s.Running(); }));
            CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
            s.EndGame();
            CHECK(s.WaitForExit(FadeTimeout) == 0u);
        } else {
            // Nothing runs any more: the close undoes the change at once.
            PostMessageA(s.Main(), WM_CLOSE, 0, 0);
            CHECK(s.WaitForExit() == 0u);
        }
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig + GameSaved);
        CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
    }
}

TEST_CASE("a UTEngine.ini.bak that Tarvelo did not make is never applied, changed or removed")
{
    // The user's own copy, from before they set the entry themselves.
    const std::string usersCopy = EngineConfigPatched + "[URL]\r\nName=Copy\r\n";
    for (const bool run : {true, false}) {
        CAPTURE(run);
        SessionOptions options;
        options.engineConfig = EngineConfig;
        options.engineBackup = usersCopy;
        Session s(options);
        if (run) {
            Click(s.Control(IdSpeedButton1));
            HWND box = s.WaitForModal();
            REQUIRE(box != nullptr);
            CHECK(WindowText(box) == "Tarvelo");
            CHECK(WindowText(GetDlgItem(box, 0xFFFF)) ==
                  "Unable to back up " + ToUtf8(s.EngineConfig().wstring()) + ": " + ToUtf8(s.EngineBackup().wstring()) +
                      " was not made by Tarvelo, which leaves it as it is. Move or rename it, then press Run again.");
            SaveScreenshot(CaptureWindow(box), "backup-not-ours");
            PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
            CHECK(WaitUntil([&] { return s.FindModal() == nullptr; }));
            CHECK(s.GameLaunches().empty());
            CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        }
        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        CHECK(s.WaitForExit() == 0u);
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        CHECK(ReadBytes(s.EngineBackup()) == usersCopy);
        CHECK(FilesIn(s.ConfigFolder()) == std::set<std::string>{testing::ConfigName, testing::BackupName});
    }
}

TEST_CASE("a restore that fails after the game has ended, the window long gone, is still told")
{
    Session s(WithGameThatSaves());
    RunAndWaitForGame(s);
    CloseWhileGameRuns(s);
    // A scanner holds the backup, sharing nothing, from before the game ends
    // until after the close's retries.
    HANDLE held = CreateFileW(s.EngineBackup().wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    s.EndGame();
    HWND box = s.WaitForModal(StepTimeout * 2);
    REQUIRE(box != nullptr);
    CheckRestoreFailedBox(s, box);
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    CHECK(s.WaitForExit() == 0u);
    CloseHandle(held);
    // Nothing could be read: both stay as they were for the next close.
    CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched + GameSaved);
    CHECK(ReadBytes(s.EngineBackup()) == EngineConfig);

    NextCloseLeavesOnly(s, EngineConfig + GameSaved);
}

TEST_CASE("while Tarvelo waits without its window for the game, it sleeps")
{
    SessionOptions options;
    options.engineConfig = EngineConfig;
    options.gameInstructions = "stay\n";
    Session s(options);
    RunAndWaitForGame(s);
    CloseWhileGameRuns(s);
    Sleep(300);  // the close's own work done

    // Under Wine a busy wait costs the wineserver, which answers every one of
    // its calls, more than the waiting process itself: both are counted.
    const auto serverBefore = WineserverProcessorTime();
    REQUIRE_MESSAGE(serverBefore, "the wineserver of this prefix was not found under Z:\\proc");
    const Millis ownBefore = ProcessorTime(s.Process());
    const auto start = std::chrono::steady_clock::now();
    Sleep(2000);
    const Millis ownUsed = ProcessorTime(s.Process()) - ownBefore;
    const Millis serverUsed = WineserverProcessorTime().value_or(*serverBefore) - *serverBefore;
    const auto elapsed = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start);
    CHECK(s.Running());
    INFO("in ", elapsed.count(), " ms Tarvelo used ", ownUsed.count(), " ms of processor time, the wineserver ",
         serverUsed.count(), " ms");
    // The fake game's polls for its end cost the wineserver a little; a wait
    // that spins costs it most of a processor.
    CHECK((ownUsed + serverUsed).count() * 10 < elapsed.count());
    s.EndGame();
    CHECK(s.WaitForExit(FadeTimeout) == 0u);
    CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
}
