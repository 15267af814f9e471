// The default error report, and the boundary at which every exception that
// escapes a window procedure is turned into it instead of unwinding into
// Windows.

#include <doctest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/errors.h"
#include "win32/error_report.h"
#include "win32/window.h"

namespace {

// Gives at most 511 characters, and "" for a null window. Asked from the watcher's thread, it gets
// its answer because the box's own thread is handling messages.
std::string TextOf(HWND window)
{
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// What one message box showed, copied while it was open, since none of it can be asked for once
// the box has gone.
struct SeenBox {
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    bool errorIcon = false;
    int buttons = 0;
    bool ok = false;
};

// Called for each child window; count carries the address of an int. Returning TRUE continues to
// the next child, so all buttons are counted.
BOOL CALLBACK CountButton(HWND child, LPARAM count)
{
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, "Button") == 0) {
        ++*reinterpret_cast<int*>(count);
    }
    return TRUE;
}

BOOL CALLBACK FindErrorIcon(HWND child, LPARAM found)
{
    // For a null module LoadIconA gives the shared system icon, so comparing handles is enough to
    // recognise it.
    const auto icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    if (icon != nullptr && icon == LoadIconA(nullptr, IDI_ERROR)) {
        *reinterpret_cast<bool*>(found) = true;
    }
    return TRUE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM found)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    // "#32770" is the window class of dialogs, message boxes among them. The process id leaves out
    // other programs' dialogs, and a box not yet visible is left for a later round.
    if (pid == GetCurrentProcessId() && lstrcmpA(name, "#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        // Ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

// Watches, on a thread of its own, for message boxes of this process while
// the test's thread is inside one; keeps what the first showed and presses
// OK on each.
class BoxWatcher {
public:
    BoxWatcher() : thread_([this] { Watch(); }) {}
    ~BoxWatcher() { Stop(); }

    // May be called twice, as the destructor calls it again: joinable is false after the first
    // join. Once the thread has ended, seen_ can be read without a lock.
    std::optional<SeenBox> Stop()
    {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return seen_;
    }

private:
    void Watch()
    {
        while (!stop_) {
            HWND box = nullptr;
            EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&box));
            if (box != nullptr) {
                SeenBox seen;
                seen.caption = TextOf(box);
                seen.text = TextOf(GetDlgItem(box, 0xFFFF));
                seen.owner = GetWindow(box, GW_OWNER);
                EnumChildWindows(box, &FindErrorIcon, reinterpret_cast<LPARAM>(&seen.errorIcon));
                EnumChildWindows(box, &CountButton, reinterpret_cast<LPARAM>(&seen.buttons));
                seen.ok = GetDlgItem(box, IDOK) != nullptr;
                // Later boxes are not recorded but still get their click, or the test's thread
                // would stay inside them.
                if (!seen_) {
                    seen_ = seen;
                }
                // Posted to the button, so the box handles the click in its own message loop and
                // the watcher does not wait for the handler.
                PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                // Until the box has gone, so that it is not seen twice.
                while (IsWindow(box)) {
                    Sleep(10);
                }
                continue;
            }
            Sleep(10);
        }
    }

    std::atomic<bool> stop_{false};
    std::optional<SeenBox> seen_;
    // Must stay the last member: the thread starts in the constructor and uses stop_ and seen_ at
    // once.
    std::thread thread_;
};

constexpr const char* TestClass = "TarveloThrowingWindow";

// A window whose handler for WM_APP runs what the test gives it, then answers 42.
class TestWindow : public win32::Window {
public:
    std::function<void()> onApp;

    HWND Make(HWND parent)
    {
        return Create(0, TestClass, "", parent ? WS_CHILD : WS_OVERLAPPED, RECT{0, 0, 50, 50}, parent,
                      parent ? 1 : 0);
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP) {
            // When onApp throws, the 42 is never reached, so the answer tells whether the handler
            // ran to its end.
            if (onApp) {
                onApp();
            }
            return 42;
        }
        return Default(message, wParam, lParam);
    }
};

}  // namespace

TEST_CASE("what escapes a window procedure goes to the default error report, and the window goes on")
{
    win32::Window::RegisterClass(TestClass, nullptr);
    struct Case {
        const char* name;
        std::function<void()> thrower;
        bool child;
        const char* shown;  // nullptr: no report
    };
    // The expected texts include the full stop the report adds: "Broken" is shown as "Broken.",
    // while "Stop!" stays as it is.
    const Case cases[] = {
        {"nothing thrown", [] {}, false, nullptr},
        {"a runtime error", [] { throw std::runtime_error("Broken"); }, false, "Broken."},
        {"the program's own error", [] { throw EIniFileException("Unable to write to C:\\x.ini"); },
         false, "Unable to write to C:\\x.ini."},
        {"a message that ends below \".\"", [] { throw Error("Stop!"); }, false, "Stop!"},
        {"no std::exception at all", [] { throw 42; }, false, "Unexpected error."},
        {"in a control: owned by the top-level window", [] { throw Error("In a control"); }, true,
         "In a control."},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        TestWindow top;
        TestWindow child;
        REQUIRE(top.Make(nullptr) != nullptr);
        TestWindow& target = c.child ? child : top;
        if (c.child) {
            REQUIRE(child.Make(top.hwnd()) != nullptr);
        }
        target.onApp = c.thrower;

        // Must exist before the message is sent. SendMessageA runs the window procedure on this
        // thread and does not return while a box is open, so only the watcher can close it.
        BoxWatcher watcher;
        const LRESULT answer = SendMessageA(target.hwnd(), WM_APP, 0, 0);
        const std::optional<SeenBox> box = watcher.Stop();

        // An escaped exception makes the window procedure answer 0.
        CHECK(answer == (c.shown ? 0 : 42));
        REQUIRE(box.has_value() == (c.shown != nullptr));
        if (box) {
            CHECK(box->caption == "Tarvelo");
            CHECK(box->text == c.shown);
            // Holds for the control too: its top-level window owns the box.
            CHECK(box->owner == top.hwnd());
            CHECK(box->errorIcon);
            CHECK(box->ok);
            CHECK(box->buttons == 1);
        }
        // The window still answers as before.
        target.onApp = nullptr;
        CHECK(SendMessageA(target.hwnd(), WM_APP, 0, 0) == 42);
        // Destroys the child window along with its parent.
        DestroyWindow(top.hwnd());
    }
}

TEST_CASE("no error report once the window is gone")
{
    win32::Window::RegisterClass(TestClass, nullptr);
    TestWindow gone;
    REQUIRE(gone.Make(nullptr) != nullptr);
    const HWND destroyed = gone.hwnd();
    DestroyWindow(destroyed);
    // Makes sure that the first handle of the loop really is one without a window.
    REQUIRE_FALSE(IsWindow(destroyed));

    for (const HWND window : {destroyed, HWND{nullptr}}) {
        BoxWatcher watcher;
        // A box would keep this call from returning until the watcher had recorded it, so an empty
        // result at Stop means that none was shown.
        win32::ShowErrorReport(window, "Too late");
        win32::ReportEscapedError(window, "Too late");
        CHECK_FALSE(watcher.Stop().has_value());
    }
}
