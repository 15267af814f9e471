// The main window as the user meets it: frame, placement, every control's
// class, text, position and size, the lists and defaults, the notebook, the
// keyboard, the spin edits, the banner and the version resource.

#include "tests/ui/harness.h"

#include <commctrl.h>
#include <doctest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "app/lists.h"
#include "tests/ui/expected.h"
#include "tests/ui/window_facts.h"
#include "tests/ui/window_font.h"

using namespace ui;

namespace {

std::string Describe(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld) %ldx%ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return text;
}

// Every figure of the window's table is a 96-DPI figure relative to the
// control's parent; the window scales each one on its own, so the test adds up
// scaled figures.
POINT ParentOrigin(Parent parent, int dpi)
{
    switch (parent) {
    case Parent::Panel: return {Scale(Frame.panelLeft, dpi), Scale(Frame.panelTop, dpi)};
    case Parent::Page:
        return {Scale(Frame.notebookLeft, dpi) + Scale(Frame.pageLeft, dpi),
                Scale(Frame.notebookTop, dpi) + Scale(Frame.pageTop, dpi)};
    case Parent::Form: break;
    }
    return {0, 0};
}

// The table leaves at least 4 pixels between a caption and the control its
// label names. Where this prefix's font leaves less, the controls named on
// that page stand right of their places, together, by what the widest
// caption needs; elsewhere exactly where the table puts them.
int RoomForCaptions(const ControlFact& control, int dpi)
{
    if (control.namedBy == 0) return 0;
    int room = 0;
    for (const ControlFact& named : ControlsOnPage(control.page)) {
        if (named.namedBy == 0) continue;
        const ControlFact& label = FactOf(named.namedBy);
        const int captionEnd = Scale(label.place.left, dpi) + CaptionSize(label.text, dpi).cx;
        room = std::max(room, captionEnd + Scale(4, dpi) - Scale(named.place.left, dpi));
    }
    return room;
}

// Checks every control against the table at a DPI, the display's unless given.
void CheckLayout(const Session& s, int dpi = ScreenDpi())
{
    CAPTURE(dpi);
    const SIZE client = ClientSize(s.Main());
    CHECK(client.cx == Scale(Frame.clientWidth, dpi));
    CHECK(client.cy == Scale(Frame.clientHeight, dpi));
    for (const ControlFact& p : Controls) {
        CAPTURE(p.control);
        HWND control = s.Control(p.id);
        CHECK(ClassName(control) == p.className);
        if (p.text != nullptr) CHECK(WindowText(control) == p.text);
        const RECT r = RectIn(control, s.Main());
        INFO("at ", Describe(r));
        const POINT origin = ParentOrigin(p.parent, dpi);
        const int room = RoomForCaptions(p, dpi);
        INFO("moved right for the captions by ", room);
        CHECK(r.left == origin.x + Scale(p.place.left, dpi) + room);
        CHECK(r.top == origin.y + Scale(p.place.top, dpi));
        const SIZE caption = p.size == Sizing::ByText ? CaptionSize(p.text, dpi) : SIZE{};
        const int width = p.size == Sizing::ByText ? caption.cx : Scale(p.place.width, dpi);
        CHECK(r.right - r.left == width);
        if (p.size == Sizing::ByText) {
            CHECK(r.bottom - r.top == caption.cy);
        } else if (p.size == Sizing::ByFont) {
            // Scaled like the rest, and still room for a line of the font.
            CHECK(r.bottom - r.top == Scale(p.place.height, dpi));
            CHECK(r.bottom - r.top >= CaptionSize("X", dpi).cy + 4);
        } else {
            CHECK(r.bottom - r.top == Scale(p.place.height, dpi));
        }
    }
    for (const PageFact& page : Pages) {
        CAPTURE(page.caption);
        HWND pageWindow = s.Control(page.id);
        CHECK(ClassName(pageWindow) == TARVELO_PAGE_CLASS);
        const RECT r = RectIn(pageWindow, s.Main());
        const POINT origin = ParentOrigin(Parent::Page, dpi);
        CHECK(r.left == origin.x);
        CHECK(r.top == origin.y);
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


// Tells the window that its display scale is now dpi (WM_DPICHANGED), with the
// rectangle a window of its client size takes there, and waits until it has
// handled it. The message carries the rectangle by address: it is put at one
// address in both processes, so that it is found whether or not Wine copies
// it across.
void ChangeWindowDpi(const Session& s, int dpi)
{
    RECT frame{};
    GetWindowRect(s.Main(), &frame);
    const SIZE client = ClientSize(s.Main());
    const int border = (frame.right - frame.left) - client.cx;
    const int caption = (frame.bottom - frame.top) - client.cy;
    const RECT suggested{frame.left, frame.top, frame.left + Scale(Frame.clientWidth, dpi) + border,
                         frame.top + Scale(Frame.clientHeight, dpi) + caption};
    // Addresses far from where either process allocates on its own, tried in
    // turn until one is free in both.
    const auto first = static_cast<std::uintptr_t>(sizeof(void*) == 8 ? 0x3F000000000ull : 0x30000000ull);
    void* remote = nullptr;
    void* local = nullptr;
    for (std::uintptr_t k = 0; k < 256 && !remote; ++k) {
        void* const want = reinterpret_cast<void*>(first + k * 0x100000);
        local = VirtualAlloc(want, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (local != want) {
            if (local) VirtualFree(local, 0, MEM_RELEASE);
            local = nullptr;
            continue;
        }
        remote = VirtualAllocEx(s.Process(), want, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (remote != want) {
            if (remote) VirtualFreeEx(s.Process(), remote, 0, MEM_RELEASE);
            remote = nullptr;
            VirtualFree(local, 0, MEM_RELEASE);
            local = nullptr;
        }
    }
    REQUIRE(remote != nullptr);
    REQUIRE(local == remote);
    std::memcpy(local, &suggested, sizeof suggested);
    SIZE_T written = 0;
    REQUIRE(WriteProcessMemory(s.Process(), remote, &suggested, sizeof suggested, &written));
    DWORD_PTR result = 0;
    const LRESULT sent = SendMessageTimeoutA(s.Main(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                                             reinterpret_cast<LPARAM>(remote), SMTO_BLOCK, 5000, &result);
    VirtualFreeEx(s.Process(), remote, 0, MEM_RELEASE);
    VirtualFree(local, 0, MEM_RELEASE);
    REQUIRE(sent != 0);
}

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

TEST_SUITE_BEGIN("layout");

TEST_CASE("the main window: title, client size, a title bar without buttons, centred")
{
    Session s;
    HWND main = s.Main();
    CHECK(WindowText(main) == "Tarvelo");
    const SIZE client = ClientSize(main);
    CHECK(client.cx == Scale(Frame.clientWidth, ScreenDpi()));
    CHECK(client.cy == Scale(Frame.clientHeight, ScreenDpi()));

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

TEST_CASE("every control has its class, text, position and size, scaled to the display")
{
    Session s;
    CheckLayout(s);
}

TEST_CASE("a new display scale lays every control out again at that scale, and back")
{
    Session s;
    const int dpi = ScreenDpi();
    // Half as large again: the window still fits the screen at every DPI tested.
    for (const int scale : {dpi * 3 / 2, dpi}) {
        ChangeWindowDpi(s, scale);
        CheckLayout(s, scale);
    }
}

TEST_SUITE_END();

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

TEST_SUITE_BEGIN("layout");

TEST_CASE("the notebook: four captioned tabs in one row, page 0 shown, the focus on the tab row")
{
    Session s;
    HWND tabs = s.Control(IdTabbedNotebook1);
    REQUIRE(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0) == PageCount);
    CHECK(SendMessageA(tabs, TCM_GETROWCOUNT, 0, 0) == 1);
    for (int i = 0; i < PageCount; ++i) {
        CAPTURE(i);
        CHECK(TabCaption(s, i) == Pages[i].caption);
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
    for (int page = 0; page < PageCount; ++page) {
        CAPTURE(page);
        s.SelectPage(page);
        for (int other = 0; other < PageCount; ++other) {
            for (const ControlFact& control : ControlsOnPage(other)) {
                CAPTURE(control.control);
                CHECK(IsWindowVisible(s.Control(control.id)) == (other == page));
            }
        }
        SaveScreenshot(CaptureWindow(s.Main()), "dpi" + std::to_string(ScreenDpi()) + "-page" + std::to_string(page));
    }
}

TEST_SUITE_END();

TEST_CASE("Alt+S selects the Software page from any page and never presses Result")
{
    Session s;
    Press(s.Main(), {{'S', true}});
    REQUIRE(WaitUntil([&] { return s.CurrentPage() == 1; }));
    s.SelectPage(AboutPage);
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

TEST_CASE("the spin edits refuse digits, Backspace and Delete, and step by 1 on the Up and Down keys")
{
    Session s;
    s.SelectPage(1);
    struct Field {
        int id;
        const char* start;
        const char* up;
    };
    // After a step the whole number is selected: a digit taken in would
    // replace it, Backspace or Delete would empty the field, which reads as
    // 0, and the Down key would then step from there.
    const Key refused[] = {{'5'}, {VK_BACK}, {VK_DELETE}};
    for (const Field& field : {Field{IdSeBots, "12", "13"}, Field{IdSeTime, "60", "61"}}) {
        CAPTURE(field.id);
        HWND edit = s.Control(field.id);
        FocusByClick(edit);
        for (const Key& key : refused) {
            CAPTURE(key.vk);
            Press(s.Main(), {{VK_UP}});
            REQUIRE(WaitUntil([&] { return WindowText(edit) != field.start; }));
            REQUIRE(WindowText(edit) == std::string(field.up));
            Press(s.Main(), {key, {VK_DOWN}});
            REQUIRE(WaitUntil([&] { return WindowText(edit) != field.up; }));
            CHECK(WindowText(edit) == std::string(field.start));
        }
    }
}

TEST_CASE("a number field's arrows stay drawn when it takes the focus and when it gives it up")
{
    Session s;
    REQUIRE(s.WaitForFadeIn());
    s.SelectPage(1);
    REQUIRE(WaitUntil([&] { return s.FocusedControl() == IdTabbedNotebook1; }));
    HWND arrows = FindControl(s.Control(IdSeBots), IdSpinButton);
    REQUIRE(arrows != nullptr);
    const Bitmap unfocused = CaptureWindow(arrows);
    const bool glyphs = std::any_of(unfocused.pixels.begin(), unfocused.pixels.end(),
                                    [](std::uint32_t p) { return Level(p, 16) < 128 && Level(p, 8) < 128; });
    REQUIRE_MESSAGE(glyphs, "no arrows drawn to begin with");

    Press(s.Main(), {{VK_TAB}});
    REQUIRE(WaitUntil([&] { return s.FocusedControl() == IdSeBots; }));
    CHECK(CaptureWindow(arrows).pixels == unfocused.pixels);
    Press(s.Main(), {{VK_TAB}});
    REQUIRE(WaitUntil([&] { return s.FocusedControl() == IdSeTime; }));
    CHECK(CaptureWindow(arrows).pixels == unfocused.pixels);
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

TEST_CASE("a held arrow steps at once, again after 400 ms, then every 100 ms")
{
    Session s;
    REQUIRE(s.WaitForFadeIn());  // opaque: the pointer's press lands on it
    s.SelectPage(1);
    HWND bots = s.Control(IdSeBots);
    HWND arrows = FindControl(bots, IdSpinButton);
    REQUIRE(arrows != nullptr);
    REQUIRE(WindowText(bots) == "12");

    // When each new value was first seen, counted from just before the press.
    using Clock = std::chrono::steady_clock;
    std::vector<double> seenAtMs;
    std::string last = "12";
    const Clock::time_point pressed = Clock::now();
    HoldMouse(arrows, POINT{ClientSize(arrows).cx / 2, ClientSize(arrows).cy / 4});
    // The first step, the first repeat and seven more; a loaded machine only
    // makes them come later.
    const bool repeated = WaitUntil([&] {
        const std::string now = WindowText(bots);
        if (now != last) {
            seenAtMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
            last = now;
        }
        return seenAtMs.size() >= 9;
    }, 3 * StepTimeout);
    LetGoOfMouse();
    std::string times;
    for (const double ms : seenAtMs) times += std::to_string(static_cast<int>(ms)) + " ";
    INFO("new values seen at (ms): ", times);
    REQUIRE(repeated);
    // A timer never fires early: the first repeat comes 400 ms after the
    // press at the soonest (less the clocks' granularity).
    CHECK(seenAtMs[1] >= 390.0);
    std::vector<double> intervals;
    for (std::size_t i = 2; i < seenAtMs.size(); ++i) intervals.push_back(seenAtMs[i] - seenAtMs[i - 1]);
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    const double median = intervals[intervals.size() / 2];
    // About 100 ms: a held arrow at a quarter of the pace would show 400.
    CHECK(median >= 70.0);
    CHECK(median <= 250.0);
}

TEST_SUITE_BEGIN("layout");

TEST_CASE("the banner is drawn: black and red lettering on white, filling the panel")
{
    Session s;
    REQUIRE(s.WaitForFadeIn());
    const int dpi = ScreenDpi();
    const Bitmap window = CaptureWindow(s.Main());
    RECT frame{};
    GetWindowRect(s.Main(), &frame);
    POINT origin{0, 0};
    ClientToScreen(s.Main(), &origin);
    const auto pixel = [&](int x, int y) { return window.At(origin.x - frame.left + x, origin.y - frame.top + y); };
    const auto isWhite = [](std::uint32_t p) { return Level(p, 16) > 240 && Level(p, 8) > 240 && Level(p, 0) > 240; };
    // The picture fills the panel's inside: 319 x 159 from (1, 1) at 96 DPI.
    const int left = Scale(1, dpi), top = Scale(1, dpi);
    const int right = Scale(320, dpi), bottom = Scale(160, dpi);
    int white = 0, dark = 0, red = 0, samples = 0;
    for (int y = top + 1; y < bottom - 1; y += 3) {
        for (int x = left + 1; x < right - 1; x += 3) {
            const std::uint32_t p = pixel(x, y);
            const int r = Level(p, 16), g = Level(p, 8), b = Level(p, 0);
            ++samples;
            if (isWhite(p)) ++white;
            if (r < 80 && g < 80 && b < 80) ++dark;
            if (r > 150 && g < 100 && b < 100) ++red;
        }
    }
    INFO("white ", white, ", dark ", dark, ", red ", red, " of ", samples);
    CHECK(white > samples / 5);  // mostly the white ground
    CHECK(dark > samples / 250);
    CHECK(red > samples / 250);
    // The white ground reaches each edge of the picture: it fills the panel.
    for (const POINT at : {POINT{left + 1, (top + bottom) / 2}, POINT{right - 2, (top + bottom) / 2},
                           POINT{(left + right) / 2, top + 1}, POINT{(left + right) / 2, bottom - 2}}) {
        CAPTURE(at.x);
        CAPTURE(at.y);
        CHECK(isWhite(pixel(at.x, at.y)));
    }
}

TEST_SUITE_END();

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
