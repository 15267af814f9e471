// The main window as the user meets it: frame, placement, every control's
// class, text, position and size, the lists and defaults, the notebook, the
// keyboard, the spin edits, the banner and the version resource.

#include "tests/ui/harness.h"

#include <commctrl.h>
#include <doctest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "app/lists.h"

using namespace ui;

namespace {

// The notebook lies at (0, 161) in the client area and its pages' area at
// (4, 24) inside it, so a page control at (left, top) on its page is at
// (4 + left, 185 + top) in the main window's client area.
constexpr int PageX = 4;
constexpr int PageY = 161 + 24;

struct Placement {
    int id;
    const char* className;
    const char* text;  // null: not a fixed text
    int left, top, width, height;
    bool sizedByText;  // a label: sized by its caption in the font at hand
};

// The layout at 96 DPI, in the main window's client coordinates.
const Placement Layout[] = {
    {IdPanel1, TARVELO_PANEL_CLASS, nullptr, 0, 0, 321, 161, false},
    {IdImage1, TARVELO_IMAGE_CLASS, nullptr, 1, 1, 319, 161, false},
    {IdTabbedNotebook1, "SysTabControl32", nullptr, 0, 161, 321, 135, false},
    {IdLbLevel, TARVELO_LABEL_CLASS, "Level", PageX + 48, PageY + 12, 25, 13, true},
    {IdComboBox1, "ComboBox", "DM-HeatRay_bot", PageX + 104, PageY + 9, 145, 21, false},
    {IdSpeedButton1, TARVELO_SPEEDBUTTON_CLASS, "&Run", PageX + 32, PageY + 54, 80, 37, false},
    {IdSpeedButton2, TARVELO_SPEEDBUTTON_CLASS, "Re&sult", PageX + 118, PageY + 54, 80, 37, false},
    {IdSpeedButton3, TARVELO_SPEEDBUTTON_CLASS, "&Exit", PageX + 204, PageY + 54, 80, 37, false},
    {IdLabel1, TARVELO_LABEL_CLASS, "Bots", PageX + 48, PageY + 12, 21, 13, true},
    {IdLabel2, TARVELO_LABEL_CLASS, "Time in sec", PageX + 48, PageY + 35, 52, 13, true},
    {IdSeBots, "Edit", "12", PageX + 104, PageY + 9, 145, 22, false},
    {IdSeTime, "Edit", "60", PageX + 104, PageY + 32, 145, 22, false},
    {IdLbAufloesung, TARVELO_LABEL_CLASS, "Resolution", PageX + 48, PageY + 12, 50, 13, true},
    {IdLabel3, TARVELO_LABEL_CLASS, "Sound", PageX + 48, PageY + 35, 30, 13, true},
    {IdComboBox2, "ComboBox", nullptr, PageX + 104, PageY + 9, 145, 21, false},
    {IdCbSound, "Button", "", PageX + 106, PageY + 37, 97, 17, false},
    {IdLbAbout, TARVELO_LABEL_CLASS, "", PageX + 48, PageY + 12, 3, 13, true},
};

// A label is as wide as its caption in Tahoma of height -11. The table holds
// Windows' widths; the prefix's Tahoma has other advance widths ("Time in
// sec" is 60 pixels here, 52 on Windows), so the test measures the caption
// itself with that font, as the label must have done.
int CaptionWidth(const char* caption)
{
    if (*caption == '\0') caption = " ";  // an empty label keeps the width of a blank
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, caption, static_cast<int>(std::strlen(caption)), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

std::string Describe(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld) %ldx%ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return text;
}

// The page controls of each page, for the visibility check.
const std::vector<std::vector<int>> PageControls = {
    {IdLbLevel, IdComboBox1, IdSpeedButton1, IdSpeedButton2, IdSpeedButton3},
    {IdLabel1, IdSeBots, IdLabel2, IdSeTime},
    {IdLbAufloesung, IdComboBox2, IdLabel3, IdCbSound},
    {IdLbAbout},
};

std::string TabCaption(const Session& s, int index)
{
    constexpr std::size_t Chars = 64;
    HANDLE process = s.Process();
    struct Remote {
        TCITEMW item;
        wchar_t text[Chars];
    };
    void* remote = VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE);
    REQUIRE(remote != nullptr);
    Remote local{};
    local.item.mask = TCIF_TEXT;
    local.item.pszText = static_cast<Remote*>(remote)->text;
    local.item.cchTextMax = Chars;
    SIZE_T n = 0;
    WriteProcessMemory(process, remote, &local, sizeof local, &n);
    DWORD_PTR ok = 0;
    SendMessageTimeoutW(s.Control(IdTabbedNotebook1), TCM_GETITEMW, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 2000, &ok);
    ReadProcessMemory(process, remote, &local, sizeof local, &n);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    local.text[Chars - 1] = L'\0';
    return ToCp1252(local.text);
}

void CheckPreselection(int screenWidth, int screenHeight, int expectedIndex)
{
    REQUIRE(GetSystemMetrics(SM_CXSCREEN) == screenWidth);
    REQUIRE(GetSystemMetrics(SM_CYSCREEN) == screenHeight);
    Session s;
    HWND combo = s.Control(IdComboBox2);
    CHECK(ComboSelection(combo) == expectedIndex);
    CHECK(WindowText(combo) == ResolutionItems[static_cast<std::size_t>(expectedIndex)]);
}

int Level(const std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

}  // namespace

TEST_CASE("the main window: title, client size, a title bar without buttons, centred")
{
    Session s;
    HWND main = s.Main();
    CHECK(WindowText(main) == "Tarvelo");
    const SIZE client = ClientSize(main);
    CHECK(client.cx == 321);
    CHECK(client.cy == 296);

    const LONG_PTR style = GetWindowLongPtrA(main, GWL_STYLE);
    CHECK((style & WS_CAPTION) == WS_CAPTION);
    CHECK((style & WS_SYSMENU) == 0);
    CHECK((style & WS_MINIMIZEBOX) == 0);
    CHECK((style & WS_MAXIMIZEBOX) == 0);
    CHECK((style & WS_THICKFRAME) == 0);
    CHECK((GetWindowLongPtrA(main, GWL_EXSTYLE) & WS_EX_LAYERED) != 0);

    RECT frame{};
    GetWindowRect(main, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    CHECK(frame.left == (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    CHECK(frame.top == (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
}

TEST_CASE("every control has its class, text, position and size at 96 DPI")
{
    Session s;
    for (const Placement& p : Layout) {
        CAPTURE(p.id);
        HWND control = s.Control(p.id);
        CHECK(ClassName(control) == p.className);
        if (p.text != nullptr) CHECK(WindowText(control) == p.text);
        const RECT r = RectIn(control, s.Main());
        INFO("at ", Describe(r));
        CHECK(r.left == p.left);
        CHECK(r.top == p.top);
        const int width = p.sizedByText ? CaptionWidth(p.text) : p.width;
        CHECK(r.right - r.left == width);
        CHECK(r.bottom - r.top == p.height);
    }
    for (int page = IdPage0; page <= IdPage3; ++page) {
        CAPTURE(page);
        HWND pageWindow = s.Control(page);
        CHECK(ClassName(pageWindow) == TARVELO_PAGE_CLASS);
        const RECT r = RectIn(pageWindow, s.Main());
        CHECK(r.left == PageX);
        CHECK(r.top == PageY);
    }
    for (int spinEdit : {IdSeBots, IdSeTime}) {
        CAPTURE(spinEdit);
        HWND arrows = FindControl(s.Control(spinEdit), IdSpinButton);
        REQUIRE(arrows != nullptr);
        CHECK(ClassName(arrows) == TARVELO_SPINBUTTON_CLASS);
        const RECT edit = RectIn(s.Control(spinEdit), s.Main());
        const RECT r = RectIn(arrows, s.Main());
        INFO("arrows at ", Describe(r), " in the edit at ", Describe(edit));
        CHECK(r.left > (edit.left + edit.right) / 2);  // at the right edge, inside
        CHECK(r.right <= edit.right);
        CHECK(r.top >= edit.top);
        CHECK(r.bottom <= edit.bottom);
    }
}

TEST_CASE("the lists hold their items in order, with the defaults selected")
{
    Session s;
    HWND levels = s.Control(IdComboBox1);
    HWND resolutions = s.Control(IdComboBox2);
    CHECK(ComboItems(levels) == std::vector<std::string>(LevelItems.begin(), LevelItems.end()));
    CHECK(ComboItems(resolutions) == std::vector<std::string>(ResolutionItems.begin(), ResolutionItems.end()));
    for (HWND combo : {levels, resolutions}) {
        CHECK((GetWindowLongPtrA(combo, GWL_STYLE) & 0x3) == CBS_DROPDOWN);
    }
    CHECK(ComboSelection(levels) == 0);
    CHECK(WindowText(s.Control(IdSeBots)) == "12");
    CHECK(WindowText(s.Control(IdSeTime)) == "60");
    HWND sound = s.Control(IdCbSound);
    CHECK((GetWindowLongPtrA(sound, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX);
    CHECK(SendMessageA(sound, BM_GETCHECK, 0, 0) == BST_UNCHECKED);
}

TEST_CASE("the notebook: four captioned tabs in one row, page 0 shown, the focus on the tab row")
{
    Session s;
    HWND tabs = s.Control(IdTabbedNotebook1);
    REQUIRE(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0) == 4);
    CHECK(SendMessageA(tabs, TCM_GETROWCOUNT, 0, 0) == 1);
    const char* captions[] = {"&Global", "&Software Settings", "&Hardware Settings", "&About"};
    for (int i = 0; i < 4; ++i) {
        CAPTURE(i);
        CHECK(TabCaption(s, i) == captions[i]);
        CHECK(TabRect(s.Process(), tabs, i).right <= ClientSize(tabs).cx);
    }
    // No scroll arrows shown (Wine's tab control makes a hidden pair anyway).
    HWND arrows = FindWindowExA(tabs, nullptr, UPDOWN_CLASSA, nullptr);
    CHECK((arrows == nullptr || !IsWindowVisible(arrows)));
    CHECK(s.CurrentPage() == 0);
    CHECK(WaitUntil([&] { return FocusedWindow(s.Main()) == tabs; }));
}

TEST_CASE("each page shows its own controls only")
{
    Session s;
    REQUIRE(s.WaitForFadeIn());
    for (int page = 0; page < 4; ++page) {
        CAPTURE(page);
        s.SelectPage(page);
        for (int other = 0; other < 4; ++other) {
            for (int id : PageControls[static_cast<std::size_t>(other)]) {
                CAPTURE(id);
                CHECK(IsWindowVisible(s.Control(id)) == (other == page));
            }
        }
        const char* names[] = {"page0", "page1", "page2", "page3"};
        SaveScreenshot(CaptureWindow(s.Main()), names[page]);
    }
}

TEST_CASE("Alt+S selects the Software page from any page and never presses Result")
{
    Session s;
    Press(s.Main(), {{'S', true}});
    REQUIRE(WaitUntil([&] { return s.CurrentPage() == 1; }));
    s.SelectPage(3);
    Press(s.Main(), {{'S', true}});
    CHECK(WaitUntil([&] { return s.CurrentPage() == 1; }));
    CHECK(HoldsFor([&] { return s.ExplorerLaunches().empty(); }));
}

TEST_CASE("Alt+R and Alt+E press Run and Exit on page 0 only")
{
    Session s;
    REQUIRE(s.WaitForFadeIn());  // an Exit would show as falling opacity
    s.SelectPage(2);
    Press(s.Main(), {{'R', true}, {'E', true}});
    CHECK(HoldsFor([&] { return s.GameLaunches().empty() && Opacity(s.Main()) == 255; }));
    CHECK(s.CurrentPage() == 2);

    s.SelectPage(0);
    Press(s.Main(), {{'R', true}});
    CHECK(WaitUntil([&] { return s.GameLaunches().size() == 1; }));
    Press(s.Main(), {{'E', true}});
    CHECK(s.WaitForExit(FadeTimeout) == 0u);
}

TEST_CASE("the spin edits refuse typing and step by 1 on the Up and Down keys")
{
    Session s;
    s.SelectPage(1);
    struct Field {
        int id;
        const char* start;
        const char* up;
    };
    for (const Field& field : {Field{IdSeBots, "12", "13"}, Field{IdSeTime, "60", "61"}}) {
        CAPTURE(field.id);
        HWND edit = s.Control(field.id);
        FocusByClick(edit);
        // A character taken in would change the number the Up key steps from.
        Type(s.Main(), "5");
        Press(s.Main(), {{VK_UP}});
        REQUIRE(WaitUntil([&] { return WindowText(edit) != field.start; }));
        CHECK(WindowText(edit) == field.up);
        Press(s.Main(), {{VK_DOWN}});
        CHECK(WaitUntil([&] { return WindowText(edit) == field.start; }));
    }
}

TEST_CASE("the arrows: the bots count goes below 0, the time stays within 0 to 200")
{
    Session s;
    s.SelectPage(1);
    HWND bots = s.Control(IdSeBots);
    ClickSpinArrow(bots, false, 12);
    REQUIRE(WaitUntil([&] { return WindowText(bots) == "0"; }));
    ClickSpinArrow(bots, false);
    CHECK(WaitUntil([&] { return WindowText(bots) == "-1"; }));
    ClickSpinArrow(bots, true, 3);
    CHECK(WaitUntil([&] { return WindowText(bots) == "2"; }));

    // Clicks past a bound are followed by one the other way: the text then
    // tells whether the clicks past the bound counted.
    HWND time = s.Control(IdSeTime);
    ClickSpinArrow(time, false, 60);
    REQUIRE(WaitUntil([&] { return WindowText(time) == "0"; }));
    ClickSpinArrow(time, false, 2);
    ClickSpinArrow(time, true);
    REQUIRE(WaitUntil([&] { return WindowText(time) != "0"; }));
    CHECK(WindowText(time) == "1");

    ClickSpinArrow(time, true, 199);
    REQUIRE(WaitUntil([&] { return WindowText(time) == "200"; }));
    ClickSpinArrow(time, true, 2);
    ClickSpinArrow(time, false);
    REQUIRE(WaitUntil([&] { return WindowText(time) != "200"; }));
    CHECK(WindowText(time) == "199");
}

TEST_CASE("the banner is drawn: black and red lettering on white inside the panel")
{
    Session s;
    REQUIRE(s.WaitForFadeIn());
    const Bitmap window = CaptureWindow(s.Main());
    RECT frame{};
    GetWindowRect(s.Main(), &frame);
    POINT origin{0, 0};
    ClientToScreen(s.Main(), &origin);
    // The picture fills the panel's inside: 319 x 159 from (1, 1).
    int white = 0, dark = 0, red = 0;
    for (int y = 2; y < 159; y += 3) {
        for (int x = 2; x < 319; x += 3) {
            const std::uint32_t p = window.At(origin.x - frame.left + x, origin.y - frame.top + y);
            const int r = Level(p, 16), g = Level(p, 8), b = Level(p, 0);
            if (r > 240 && g > 240 && b > 240) ++white;
            if (r < 80 && g < 80 && b < 80) ++dark;
            if (r > 150 && g < 100 && b < 100) ++red;
        }
    }
    INFO("white ", white, ", dark ", dark, ", red ", red);
    CHECK(white > 1000);  // of about 5,500 samples: mostly the white ground
    CHECK(dark > 20);
    CHECK(red > 20);
}

TEST_CASE("the version resource of Tarvelo.exe reads back as 0.2.0.35")
{
    const std::string exe = ToCp1252((BuildFolder() / "Tarvelo.exe").wstring());
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
    REQUIRE(size > 0);
    std::vector<char> block(size);
    REQUIRE(GetFileVersionInfoA(exe.c_str(), handle, size, block.data()));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    REQUIRE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length));
    CHECK(HIWORD(info->dwFileVersionMS) == 0);
    CHECK(LOWORD(info->dwFileVersionMS) == 2);
    CHECK(HIWORD(info->dwFileVersionLS) == 0);
    CHECK(LOWORD(info->dwFileVersionLS) == 35);
}

// The resolution preselected when the window opens, one screen size per
// suite; scripts/test.sh runs each suite on an Xvfb display of its size.
TEST_SUITE("screen-1024x768")
{
    TEST_CASE("on a 1024x768 screen \"1024x768\" is preselected") { CheckPreselection(1024, 768, 2); }
}
TEST_SUITE("screen-1280x800")
{
    TEST_CASE("on a 1280x800 screen \"1280x800\" is preselected") { CheckPreselection(1280, 800, 4); }
}
TEST_SUITE("screen-1366x768")
{
    TEST_CASE("on a 1366x768 screen, not in the list, \"1024x768\" is preselected") { CheckPreselection(1366, 768, 2); }
}
TEST_SUITE("screen-1920x1080")
{
    TEST_CASE("on a 1920x1080 screen \"1920x1080\" is preselected") { CheckPreselection(1920, 1080, 9); }
}
