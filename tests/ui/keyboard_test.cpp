// The keyboard as a user without a mouse meets it: Tab and Shift+Tab through
// the tab row and the controls of the page shown, the arrows on the tab row,
// the Alt letters, and the focus that comes back after a box, the file
// dialog or another program had the foreground. The focus is read from
// outside, with GetGUIThreadInfo.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "tests/ui/expected.h"
#include "tests/ui/window_facts.h"

using namespace ui;

namespace {

const Key Tab{VK_TAB};
const Key ShiftTab{VK_TAB, false, true};
const Key Left{VK_LEFT};
const Key Right{VK_RIGHT};
const Key Up{VK_UP};
const Key Down{VK_DOWN};
Key Alt(char letter) { return Key{static_cast<WORD>(letter), true}; }

// What happens after the keys; the focus must then be back where they left it.
enum class Then {
    Nothing,
    RunAnswerNo,         // Alt+R, a resolution larger than the screen, "No" in the question
    RunCancelDialog,     // Alt+R without the game in the working folder, Cancel in the file dialog
    OtherProgramActive,  // another program takes the foreground, then Tarvelo again
    FrameFocused,        // the focus put on the main window itself (SetFocus on the frame)
    // Another program active and back (the control is kept), then the focus
    // taken from every window and put on the main window itself.
    FrameFocusedFromNowhere,
};

struct Walk {
    int page;  // shown, with the focus on the tab row, before the keys
    std::vector<Key> keys;
    Then then;
    int focus;      // the control that has the focus at the end
    int pageAfter;  // the page shown at the end
};

// Tab and Shift+Tab on each page: the tab row, each of the page's tab stops
// in their order (backwards for Shift+Tab), the tab row again, shown by a
// last arrow that moves the page.
std::vector<Walk> TabWalks()
{
    std::vector<Walk> walks;
    for (int page = 0; page < PageCount; ++page) {
        const std::vector<ControlFact> stops = TabStopsOnPage(page);
        const std::size_t n = stops.size();
        const bool last = page == PageCount - 1;
        for (const Key& key : {Tab, ShiftTab}) {
            std::vector<Key> keys;
            for (std::size_t k = 1; k <= n; ++k) {
                keys.push_back(key);
                walks.push_back({page, keys, Then::Nothing, stops[key.shift ? n - k : k - 1].id, page});
            }
            keys.push_back(key);
            keys.push_back(last ? Left : Right);
            walks.push_back({page, keys, Then::Nothing, IdTabbedNotebook1, last ? page - 1 : page + 1});
        }
    }
    return walks;
}

// Each row ends in a state other than the one it starts in (a last arrow on
// the tab row moves the page): reaching that state shows that every key was
// handled, so no row passes before its keys have arrived.
const Walk OtherWalks[] = {
    // The arrows on the tab row: one page each, the focus stays, no wrap at either end.
    {0, {Right, Right, Right}, Then::Nothing, IdTabbedNotebook1, 3},
    {3, {Left, Left, Left}, Then::Nothing, IdTabbedNotebook1, 0},
    {0, {Left, Right}, Then::Nothing, IdTabbedNotebook1, 1},
    {PageCount - 1, {Right, Left}, Then::Nothing, IdTabbedNotebook1, PageCount - 2},
    {1, {Down}, Then::Nothing, IdTabbedNotebook1, 2},
    {2, {Up, Up}, Then::Nothing, IdTabbedNotebook1, 0},
    // An Alt letter from a page's control: its page, the focus on the tab row.
    {1, {Tab, Alt('G')}, Then::Nothing, IdTabbedNotebook1, 0},
    {2, {Tab, Tab, Alt('A')}, Then::Nothing, IdTabbedNotebook1, AboutPage},
    // The focus comes back to the control that had it.
    {2, {Tab, Down, Alt('G'), Tab}, Then::RunAnswerNo, TabStopsOnPage(0).front().id, 0},  // "1280x1024" on 1024x768
    {0, {ShiftTab}, Then::RunCancelDialog, TabStopsOnPage(0).back().id, 0},
    {1, {Tab, Tab}, Then::OtherProgramActive, TabStopsOnPage(1).at(1).id, 1},
    {2, {ShiftTab}, Then::OtherProgramActive, TabStopsOnPage(2).back().id, 2},
    // The window itself takes no keys: the focus goes on to the control that had it.
    {1, {Tab, Tab}, Then::FrameFocused, TabStopsOnPage(1).at(1).id, 1},
    {1, {Right}, Then::FrameFocused, IdTabbedNotebook1, 2},
    {1, {Tab, Tab}, Then::FrameFocusedFromNowhere, TabStopsOnPage(1).at(1).id, 1},
};

std::string Describe(const std::vector<Key>& keys)
{
    std::string text;
    for (const Key& key : keys) {
        if (!text.empty()) text += ", ";
        if (key.alt) text += "Alt+";
        if (key.shift) text += "Shift+";
        switch (key.vk) {
        case VK_TAB: text += "Tab"; break;
        case VK_LEFT: text += "Left"; break;
        case VK_RIGHT: text += "Right"; break;
        case VK_UP: text += "Up"; break;
        case VK_DOWN: text += "Down"; break;
        default: text += static_cast<char>(key.vk); break;
        }
    }
    return text;
}

const char* Describe(Then then)
{
    switch (then) {
    case Then::Nothing: return "";
    case Then::RunAnswerNo: return ", Run, No in the question";
    case Then::RunCancelDialog: return ", Run, Cancel in the file dialog";
    case Then::OtherProgramActive: return ", another program active and back";
    case Then::FrameFocused: return ", the focus put on the window itself";
    case Then::FrameFocusedFromNowhere:
        return ", another program active and back, the focus taken away, then put on the window itself";
    }
    return "";
}

// The focus is on control, on page: waits until both hold.
void RequireState(const Session& s, int control, int page)
{
    const bool reached =
        WaitUntil([&] { return s.FocusedControl() == control && s.CurrentPage() == page; });
    // Read before the assertion: doctest must not meet an assertion of the
    // harness while it writes this one's message.
    const int focus = s.FocusedControl();
    const int shown = s.CurrentPage();
    REQUIRE_MESSAGE(reached, "expected the focus on ", WhatIs(control), " with page ", page,
                    " shown; it is on ", WhatIs(focus), " with page ", shown);
    REQUIRE(IsWindowVisible(s.Control(Pages[page].id)));
}

// A modal box opens (the focus goes into it), then closes with the button.
void AnswerModal(const Session& s, int button)
{
    HWND box = s.WaitForModal();
    REQUIRE_MESSAGE(box != nullptr, "no box opened");
    REQUIRE(WaitUntil([&] { return s.FocusedControl() == 0; }));
    Click(GetDlgItem(box, button));
    REQUIRE(WaitUntil([&] { return s.FindModal() == nullptr; }));
}

// The focus put on the main window itself, from the window that has it
// (none when the focus is first taken from every window). SetFocus works on
// a window of another thread only while the threads share their input.
void FocusFrame(const Session& s, bool fromNowhere)
{
    const DWORD thread = GetWindowThreadProcessId(s.Main(), nullptr);
    REQUIRE(AttachThreadInput(GetCurrentThreadId(), thread, TRUE));
    // Tried again when the window put the focus back by itself in between
    // (it looks once more after its return from another program).
    const bool took = WaitUntil([&] {
        if (fromNowhere) SetFocus(nullptr);
        const HWND before = SetFocus(s.Main());
        // The call took: the focus is somewhere (the window passes it on at once).
        return (fromNowhere ? before == nullptr : before != nullptr) && GetFocus() != nullptr;
    });
    AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    REQUIRE(took);
}

// A box, the file dialog or another program takes the focus, then gives it back.
void TakeFocusAway(const Session& s, Then then)
{
    switch (then) {
    case Then::Nothing: break;
    case Then::RunAnswerNo:
        Press(s.Main(), {Alt('R')});
        AnswerModal(s, IDNO);
        break;
    case Then::RunCancelDialog:
        Press(s.Main(), {Alt('R')});
        AnswerModal(s, IDCANCEL);
        break;
    case Then::OtherProgramActive:
        {
            OtherProgram other;
            REQUIRE(WaitUntil([&] { return s.FocusedControl() == 0; }));
        }
        // Only after the other window is gone: destroying the window that
        // was active last would activate yet another one.
        REQUIRE(BringToForeground(s.Main()));
        break;
    case Then::FrameFocused:
        FocusFrame(s, false);
        break;
    case Then::FrameFocusedFromNowhere:
        TakeFocusAway(s, Then::OtherProgramActive);
        REQUIRE(WaitUntil([&] { return s.FocusedControl() != 0; }));
        FocusFrame(s, true);
        break;
    }
}

}  // namespace

TEST_CASE("Tab, Shift+Tab, the arrows and the Alt letters move the focus as in a property sheet")
{
    std::vector<Walk> walks = TabWalks();
    walks.insert(walks.end(), std::begin(OtherWalks), std::end(OtherWalks));
    for (const Walk& walk : walks) {
        const std::string name =
            "page " + std::to_string(walk.page) + ": " + Describe(walk.keys) + Describe(walk.then);
        SUBCASE(name.c_str())
        {
            REQUIRE_MESSAGE(!(walk.focus == IdTabbedNotebook1 && walk.pageAfter == walk.page),
                            "this row ends where it starts");
            SessionOptions options;
            options.gameInWorkingFolder = walk.then != Then::RunCancelDialog;
            Session s(options);
            s.SelectPage(walk.page);
            RequireState(s, IdTabbedNotebook1, walk.page);

            Press(s.Main(), walk.keys);
            RequireState(s, walk.focus, walk.pageAfter);

            if (walk.then != Then::Nothing) {
                TakeFocusAway(s, walk.then);
                RequireState(s, walk.focus, walk.pageAfter);
            }
        }
    }
}

// Coming back from another program, the window gives the focus back while it
// handles the activation (WM_ACTIVATEAPP, WM_ACTIVATE) and looks once more
// when the messages queued meanwhile are done: Wine may send WM_ACTIVATEAPP
// before the window is active again. That last look is what mends a focus
// that goes in between; a hook put into Tarvelo's thread takes it away there.
TEST_CASE("the focus comes back when it goes just after the return from another program")
{
    Session s;
    s.SelectPage(1);
    RequireState(s, IdTabbedNotebook1, 1);
    Press(s.Main(), {Tab, Tab});
    RequireState(s, IdSeTime, 1);

    const HMODULE hooks = LoadLibraryW((BuildFolder() / "focus_loss_hook.dll").c_str());
    REQUIRE(hooks != nullptr);
    const DWORD thread = GetWindowThreadProcessId(s.Main(), nullptr);
    const auto hook = [&](int kind, const char* name) {
        const auto procedure = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(hooks, name)));
        return procedure != nullptr ? SetWindowsHookExA(kind, procedure, hooks, thread) : nullptr;
    };
    HHOOK before = nullptr;
    HHOOK taken = nullptr;
    {
        OtherProgram other;
        REQUIRE(WaitUntil([&] { return s.FocusedControl() == 0; }));
        // Set while the other program is in front: its window's end may
        // already give the foreground back.
        before = hook(WH_CALLWNDPROC, "BeforeWindowProcedure");
        taken = hook(WH_GETMESSAGE, "WhenTakenFromQueue");
    }
    const bool hooked = before != nullptr && taken != nullptr;
    const bool back = hooked && BringToForeground(s.Main()) &&
                      WaitUntil([&] { return GetPropA(s.Main(), "TarveloTestFocusTaken") != nullptr; });
    const bool mended = back && WaitUntil([&] { return s.FocusedControl() == IdSeTime; });
    const int focus = s.FocusedControl();
    UnhookWindowsHookEx(before);
    UnhookWindowsHookEx(taken);
    FreeLibrary(hooks);
    REQUIRE(hooked);
    REQUIRE_MESSAGE(back, "the hook did not take the focus away after the return");
    CHECK_MESSAGE(mended, "the focus is on ", WhatIs(focus));
}
