// Run, from the button to the fake game's start: the command line it gets,
// the settings chosen through the controls, the file dialog, the question
// for a resolution larger than the screen, and the engine configuration.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "tests/ui/expected.h"

using namespace ui;

namespace {

// The escapes are single Windows-1252 bytes for ä, ö and ü. A hex escape runs on for as long as
// hex digits follow, so each one here must be followed by a letter outside a to f, as the h in
// \xE4hlte is.
const std::string Question =
    "Die gew\xE4hlte Aufl\xF6sung wird nicht unterst\xFCtzt. Wollen Sie trotzdem fortfahren?";

// Expected paths take the same way through the wide string to Windows-1252, so they can be
// compared byte for byte with what the fake game received.
std::string Windows(const fs::path& path) { return ToCp1252(path.wstring()); }

// Moves a combo box's selection to an item with the Up and Down keys, as a
// user does in a closed drop-down box.
void ChooseItem(const Session& s, int comboId, int index)
{
    HWND combo = s.Control(comboId);
    FocusByClick(combo);
    const int from = ComboSelection(combo);
    // The number of key presses is counted from the current item, so a box with no selection gives
    // no starting point.
    REQUIRE(from >= 0);
    const WORD key = index > from ? VK_DOWN : VK_UP;
    // One press moves one item: from 0 to 4 sends Down four times. When the item is already
    // selected the list is empty and the key picked above goes unused.
    Press(s.Main(), std::vector<Key>(static_cast<std::size_t>(std::abs(index - from)), Key{key}));
    // Another process handles the keys, so the selection is polled instead of read once.
    REQUIRE(WaitUntil([&] { return ComboSelection(combo) == index; }));
}

// Steps a spin edit to a value with the Up and Down keys.
void ChooseNumber(const Session& s, int spinEditId, int value)
{
    HWND edit = s.Control(spinEditId);
    FocusByClick(edit);
    // The text must be a number, since std::stoi throws on anything else and would end the test
    // case.
    const int from = std::stoi(WindowText(edit));
    // The direction is the reverse of a combo box's: Up raises the value. From 12 to -1 this sends
    // Down 13 times.
    const WORD key = value > from ? VK_UP : VK_DOWN;
    Press(s.Main(), std::vector<Key>(static_cast<std::size_t>(std::abs(value - from)), Key{key}));
    REQUIRE(WaitUntil([&] { return WindowText(edit) == std::to_string(value); }));
}

// Runs and waits for the one start of the fake game it causes.
Launch RunOnce(const Session& s)
{
    // Counting from the launches already logged lets a test call this several times in one
    // session.
    const std::size_t before = s.GameLaunches().size();
    Click(s.Control(IdSpeedButton1));
    // A box ends the wait as well as a launch does, so an unexpected question or error fails at
    // once with its title, not after the full timeout.
    REQUIRE(WaitUntil([&] { return s.GameLaunches().size() > before || s.FindModal() != nullptr; }));
    REQUIRE_MESSAGE(s.FindModal() == nullptr, "a box opened: ", WindowText(s.FindModal()));
    // The wait above is content with more than one new launch; this is where a double start fails.
    REQUIRE(s.GameLaunches().size() == before + 1);
    return s.GameLaunches().back();
}

// Uses a fresh session and touches no control but Run, so the resolution in the command line is
// the program's own choice for the screen. The screen suites below rely on that.
void CheckDefaultRun(const std::string& expectedParameters)
{
    Session s;
    const Launch launch = RunOnce(s);
    // By its full path: a bare name would be looked for beside Tarvelo.exe first.
    CHECK(launch.program == Windows(s.WorkFolder() / "UT3Demo.exe"));
    CHECK(launch.parameters == expectedParameters);
    CHECK(launch.currentDirectory == Windows(s.WorkFolder()));
}

BOOL CALLBACK FindIconControl(HWND child, LPARAM found)
{
    // The type is a number in the low bits of the style, not a flag: SS_ICON is 3, and testing it
    // as bits would also match SS_CENTER (1) and SS_RIGHT (2).
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HWND*>(found) = child;
        // FALSE ends the enumeration, so the first match is kept. Without a match the caller's
        // handle stays null.
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CountButton(HWND child, LPARAM count)
{
    // The count adds to the caller's int, which must start at 0.
    if (ClassName(child) == "Button") ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Whether a message box shows the system's icon `id`. Wine cannot read an
// icon of another process, so the screen is compared with the icon drawn
// here on the box's own background.
bool ShowsSystemIcon(HWND box, LPCSTR id)
{
    HWND control = nullptr;
    EnumChildWindows(box, &FindIconControl, reinterpret_cast<LPARAM>(&control));
    if (control == nullptr) return false;
    const Bitmap shown = CaptureWindow(control);
    // An empty capture has no corner pixel to read below and nothing to compare.
    if (shown.width == 0) return false;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, and 32 bits per pixel leave no padding
    // between rows, so drawn[i] and shown.pixels[i] are the same point.
    info.bmiHeader = {sizeof info.bmiHeader, shown.width, -shown.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    const std::uint32_t corner = shown.At(0, 0);  // the icons' corners are transparent
    // Captured pixels hold red in bits 16 to 23, while a COLORREF holds it in the lowest byte, so
    // the channels are taken apart and put together again: 0x00F0C8A0 becomes RGB(0xF0, 0xC8,
    // 0xA0), which is 0x00A0C8F0.
    HBRUSH background = CreateSolidBrush(RGB(corner >> 16 & 0xFF, corner >> 8 & 0xFF, corner & 0xFF));
    RECT all{0, 0, shown.width, shown.height};
    FillRect(memory, &all, background);
    // Drawn at the size of the control, so a scaled icon is compared with one scaled alike. The
    // icon is shared by the system and must not be destroyed here.
    DrawIconEx(memory, 0, 0, LoadIconA(nullptr, id), shown.width, shown.height, 0, nullptr, DI_NORMAL);
    // GDI may batch its drawing; the bits can be read directly only after a flush.
    GdiFlush();
    const auto* drawn = static_cast<const std::uint32_t*>(bits);
    int differing = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>(shown.pixels[i] >> shift & 0xFF);
            const int b = static_cast<int>(drawn[i] >> shift & 0xFF);
            // A channel may be off by up to 8: 0x80 against 0x88 still matches, 0x89 does not. The
            // top byte is not compared, and the break counts a pixel once however many of its
            // channels differ.
            if (std::abs(a - b) > 8) {
                ++differing;
                break;
            }
        }
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteObject(background);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return differing == 0;
}

}  // namespace

TEST_CASE("Run with the game in the working folder starts it by its full path with the defaults, no dialog")
{
    // Pins the length of the shared expected text, so a slip in that constant shows here and not
    // as a fault of the program.
    REQUIRE(BotMatchDefaults1024.size() == 169);
    CheckDefaultRun(BotMatchDefaults1024);
}

TEST_CASE("Run passes the settings chosen through the controls")
{
    // level and resolution are positions in their combo boxes; sound tells whether the sound box
    // gets checked, which removes -nosound.
    struct Row {
        int level;
        int bots;
        int seconds;
        int resolution;
        bool sound;
        const char* parameters;
    };
    // Each level is used once. Even ones are bot matches that pass the bots on, even -1; odd ones
    // are fly-throughs that always pass numplay=0, so the 3 bots of level 5 do not appear.
    // Resolutions 0, 1 and 2 are 640x480, 800x600 and 1024x768.
    const Row rows[] = {
        {1, 12, 60, 2, false,
         "DM-HeatRay?causeevent=FlyThrough?quickstart=1?nocustomchars=1?numplay=0 -seconds=60"
         " -ResX=1024 -ResY=768 -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
        {2, -1, 0, 1, true,
         "DM-ShangriLa?numplay=-1?timelimit=5?automatedperftesting=1 -seconds=0"
         " -ResX=800 -ResY=600 -unattended -novsync -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
        {4, 0, 200, 0, false,
         "vCTF-Suspense?numplay=0?timelimit=5?automatedperftesting=1 -seconds=200"
         " -ResX=640 -ResY=480 -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
        {5, 3, 200, 2, true,
         "vCTF-Suspense?causeevent=FlyThrough?quickstart=1?nocustomchars=1?numplay=0 -seconds=200"
         " -ResX=1024 -ResY=768 -unattended -novsync -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
        {3, 12, 1, 0, false,
         "DM-ShangriLa?causeevent=FlyThrough?quickstart=1?nocustomchars=1?numplay=0 -seconds=1"
         " -ResX=640 -ResY=480 -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
        {0, 13, 61, 1, true,
         "DM-HeatRay?numplay=13?timelimit=5?automatedperftesting=1 -seconds=61"
         " -ResX=800 -ResY=600 -unattended -novsync -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
    };
    for (const Row& row : rows) {
        const std::string expected = row.parameters;
        CAPTURE(expected);
        // A new session for each row, so no setting carries over from the row before.
        Session s;
        ChooseItem(s, IdComboBox1, row.level);
        s.SelectPage(1);
        ChooseNumber(s, IdSeBots, row.bots);
        ChooseNumber(s, IdSeTime, row.seconds);
        s.SelectPage(2);
        ChooseItem(s, IdComboBox2, row.resolution);
        // A click toggles the box, which starts unchecked, so it is clicked only for rows that
        // want sound.
        if (row.sound) {
            Click(s.Control(IdCbSound));
            REQUIRE(WaitUntil([&] { return SendMessageA(s.Control(IdCbSound), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
        }
        s.SelectPage(0);
        CHECK(RunOnce(s).parameters == expected);
    }
}

TEST_CASE("Run uses the item that typing into the level or the resolution box completed")
{
    // page is the tab that holds the combo box, typed the keys sent, and completed the full item
    // the box must then show.
    struct Row {
        int page;
        int combo;
        std::string typed;
        std::string completed;
        std::string parameters;
    };
    // Each row changes one box and leaves the other at its default: the level row still gets
    // 1024x768, the resolution row still DM-HeatRay with 12 bots.
    const Row rows[] = {
        {0, IdComboBox1, "vCTF-Suspense_f", "vCTF-Suspense_fly",
         "vCTF-Suspense?causeevent=FlyThrough?quickstart=1?nocustomchars=1?numplay=0 -seconds=60"
         " -ResX=1024 -ResY=768 -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
        {2, IdComboBox2, "64", "640x480",
         "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60"
         " -ResX=640 -ResY=480 -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.typed);
        Session s;
        s.SelectPage(row.page);
        HWND combo = s.Control(row.combo);
        // Tab from the tab row into the box selects its text: typing replaces it.
        Press(s.Main(), {Key{VK_TAB}});
        // Keys go to whatever has the focus, so typing waits until the box has it.
        REQUIRE(WaitUntil([&] { return s.FocusedControl() == row.combo; }));
        Type(s.Main(), row.typed);
        REQUIRE(WaitUntil([&] { return WindowText(combo) == row.completed; }));
        s.SelectPage(0);
        CHECK(RunOnce(s).parameters == row.parameters);
    }
}

TEST_CASE("without the game in the working folder, Run asks for it once, then finds it in the folder chosen")
{
    SessionOptions options;
    options.gameInWorkingFolder = false;
    Session s(options);
    // RunOnce would fail here, since it takes any box for an error.
    Click(s.Control(IdSpeedButton1));
    HWND dialog = s.WaitForModal();
    REQUIRE(dialog != nullptr);
    CHECK(WindowText(dialog) == "UT3Demo");
    CHECK(ComboItems(FindControl(dialog, 0x470)) == std::vector<std::string>{"UT3Demo.exe"});
    HWND fileName = FindControl(dialog, 0x47C);
    REQUIRE(fileName != nullptr);
    const std::string game = Windows(s.GameOutside());
    // A full path makes the choice independent of the folder the dialog opened in.
    SetWindowTextCrossProcess(fileName, game);
    Click(GetDlgItem(dialog, IDOK));

    REQUIRE(WaitUntil([&] { return s.GameLaunches().size() == 1; }));
    const Launch first = s.GameLaunches()[0];
    CHECK(first.program == game);
    CHECK(first.parameters == BotMatchDefaults1024);
    // The game starts in its own folder, not in the session's working folder.
    CHECK(first.currentDirectory == Windows(s.GameOutside().parent_path()));
    // The dialog must be gone before the next Run, because RunOnce fails on any open box.
    REQUIRE(WaitUntil([&] { return s.FindModal() == nullptr; }));

    // That RunOnce gets through also proves that the dialog does not open a second time.
    const Launch second = RunOnce(s);
    CHECK(second.program == game);
    CHECK(second.parameters == BotMatchDefaults1024);
    CHECK(second.currentDirectory == Windows(s.GameOutside().parent_path()));
}

TEST_CASE("Run patches the configuration; the close puts it back byte for byte")
{
    SessionOptions options;
    options.engineConfig = EngineConfig;
    Session s(options);
    RunOnce(s);
    CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
    CHECK(ReadBytes(s.EngineBackup()) == EngineConfig);
    RunOnce(s);  // a second Run keeps the first backup
    // The configuration is already patched at the second Run. A backup taken again would hold the
    // patched bytes, and the close would then put those back.
    CHECK(ReadBytes(s.EngineBackup()) == EngineConfig);

    Click(s.Control(IdSpeedButton3));
    REQUIRE(s.WaitForExit(FadeTimeout) == 0u);
    CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
    CHECK_FALSE(fs::exists(s.EngineBackup()));
}

TEST_CASE("a Run that fails shows the default error report, and no game starts")
{
    SessionOptions options;
    options.engineConfig = EngineConfig;
    Session s(options);
    // Makes the patch fail at its write; the call also proves that the configuration exists.
    REQUIRE(SetFileAttributesW(s.EngineConfig().c_str(), FILE_ATTRIBUTE_READONLY));
    Click(s.Control(IdSpeedButton1));
    HWND box = s.WaitForModal();
    REQUIRE(box != nullptr);

    CHECK(WindowText(box) == "Tarvelo");
    CHECK(WindowText(GetDlgItem(box, 0xFFFF)) == "Unable to write to " + Windows(s.EngineConfig()) + ": the file is read-only.");
    CHECK(GetWindow(box, GW_OWNER) == s.Main());
    CHECK(ShowsSystemIcon(box, IDI_ERROR));
    CHECK_FALSE(ShowsSystemIcon(box, IDI_WARNING));  // the comparison tells icons apart
    // Counting the buttons and then finding OK proves that OK is the only one.
    int buttons = 0;
    EnumChildWindows(box, &CountButton, reinterpret_cast<LPARAM>(&buttons));
    CHECK(buttons == 1);
    CHECK(GetDlgItem(box, IDOK) != nullptr);
    SaveScreenshot(CaptureWindow(box), "error-report");

    Click(GetDlgItem(box, IDOK));
    REQUIRE(WaitUntil([&] { return s.FindModal() == nullptr; }));
    // That no game starts can only be seen by watching for a while; a single look could come too
    // early.
    CHECK(HoldsFor([&] { return s.GameLaunches().empty(); }));
    CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
    CHECK_FALSE(fs::exists(s.EngineBackup()));
    CHECK(IsWindowVisible(s.Main()));  // the program goes on
    // Windows refuses to delete a read-only file, so the attribute is cleared once the checks are
    // done.
    SetFileAttributesW(s.EngineConfig().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// These cases hold only on a screen of this size; the suite's name lets doctest run them apart
// from the others.
TEST_SUITE("screen-1280x800")
{
    TEST_CASE("on a 1280x800 screen the default Run fits: \"1280x800\", no question")
    {
        CheckDefaultRun(
            "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1280 -ResY=800"
            " -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup");
    }

    TEST_CASE("on a 1280x800 screen \"1280x1024\" asks first: No starts nothing, Yes starts the game")
    {
        SessionOptions options;
        options.engineConfig = EngineConfig;
        Session s(options);
        s.SelectPage(2);
        ChooseItem(s, IdComboBox2, 3);  // "1280x1024"
        s.SelectPage(0);

        Click(s.Control(IdSpeedButton1));
        HWND box = s.WaitForModal();
        REQUIRE(box != nullptr);
        CHECK(GetWindow(box, GW_OWNER) == s.Main());
        CHECK(WindowText(box) == "");
        CHECK(WindowText(GetDlgItem(box, 0xFFFF)) == Question);
        CHECK(GetDlgItem(box, IDYES) != nullptr);
        CHECK(GetDlgItem(box, IDNO) != nullptr);
        CHECK(GetDlgItem(box, IDOK) == nullptr);
        // With neither OK nor Cancel, the user can answer only Yes or No.
        CHECK(GetDlgItem(box, IDCANCEL) == nullptr);
        SaveScreenshot(CaptureWindow(box), "question");
        Click(GetDlgItem(box, IDNO));
        REQUIRE(WaitUntil([&] { return s.FindModal() == nullptr; }));
        CHECK(HoldsFor([&] { return s.GameLaunches().empty(); }));
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);  // patched before the question

        // The No is not remembered: the same resolution must ask again.
        Click(s.Control(IdSpeedButton1));
        box = s.WaitForModal();
        REQUIRE(box != nullptr);
        Click(GetDlgItem(box, IDYES));
        // Exactly one launch after both Runs, so the one answered with No has not started a game
        // late.
        REQUIRE(WaitUntil([&] { return s.GameLaunches().size() == 1; }));
        CHECK(s.GameLaunches()[0].parameters ==
              "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1280 -ResY=1024"
              " -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup");
    }
}

TEST_SUITE("screen-1366x768")
{
    // 1280x800 would fit the width of 1366 but not the height of 768, so both sides of the screen
    // count and the choice falls to 1024x768.
    TEST_CASE("on a 1366x768 screen the default Run uses \"1024x768\"") { CheckDefaultRun(BotMatchDefaults1024); }
}

TEST_SUITE("screen-1920x1080")
{
    TEST_CASE("on a 1920x1080 screen the default Run uses \"1920x1080\"")
    {
        CheckDefaultRun(
            "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1920 -ResY=1080"
            " -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup");
    }
}

TEST_CASE("a UT3Demo.exe beside Tarvelo.exe is never taken for the game in the working folder")
{
    Session s;
    // An old copy kept in the downloads folder with Tarvelo.exe.
    fs::copy_file(FakesFolder() / "UT3Demo.exe", s.AppFolder() / "UT3Demo.exe");
    const Launch launch = RunOnce(s);
    CHECK(launch.program == Windows(s.WorkFolder() / "UT3Demo.exe"));
    // A log beside the copy would show that the copy had run, so its absence is watched for a
    // while.
    CHECK(HoldsFor([&] { return !fs::exists(s.AppFolder() / "UT3Demo.log"); }));
}
