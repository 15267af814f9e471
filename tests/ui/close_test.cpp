// The fade-in, the fade-out after Exit, and every way of closing: the
// process ends with code 0 and the engine configuration is put back.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "tests/support/engine_config_change.h"
#include "tests/support/fade_timing.h"
#include "tests/ui/expected.h"

using namespace ui;

namespace {

const std::string Original =
    "[Engine.GameEngine]\r\n"
    "bSmoothFrameRate=False\r\n"
    "\r\n"
    "[URL]\r\n"
    "Port=7777\r\n";
const std::string Changed = testing::Patched(Original);

bool NonIncreasing(const std::vector<int>& values) { return std::is_sorted(values.rbegin(), values.rend()); }

enum class CloseWay { AltF4, Exit, TaskBar };

const char* Name(CloseWay way)
{
    switch (way) {
    case CloseWay::AltF4: return "Alt+F4";
    case CloseWay::Exit: return "Exit";
    case CloseWay::TaskBar: return "Close on the task-bar entry";
    }
    return "";
}

void Close(const Session& s, CloseWay way)
{
    switch (way) {
    case CloseWay::AltF4: Press(s.Main(), {{VK_F4, true}}); break;
    case CloseWay::Exit: Click(s.Control(IdSpeedButton3)); break;
    // What the task bar sends when its entry's Close is chosen.
    case CloseWay::TaskBar: PostMessageA(s.Main(), WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
}

}  // namespace

TEST_CASE("the window fades in from transparent to opaque and stays opaque")
{
    Session s;
    std::vector<int> seen;
    using Clock = std::chrono::steady_clock;
    Clock::time_point firstSeen;
    REQUIRE(WaitUntil([&] {
        const std::optional<int> opacity = Opacity(s.Main());
        if (opacity && (seen.empty() || seen.back() != *opacity)) {
            seen.push_back(*opacity);
            if (seen.size() == 1) firstSeen = Clock::now();
        }
        return opacity == 255;
    }, FadeTimeout));
    const auto fadeMs = std::chrono::duration_cast<Millis>(Clock::now() - firstSeen).count();
    INFO("opacities seen: ", doctest::toString(seen), " in ", fadeMs, " ms");
    CHECK(seen.size() > 2);  // it rose in steps, not at once
    CHECK(std::is_sorted(seen.begin(), seen.end()));
    // From 0 in steps of 2, then 255: a value that is odd and below 255 means
    // it did not start at 0 or did not step by 2.
    CHECK(std::all_of(seen.begin(), seen.end(), [](int v) { return v % 2 == 0 || v == 255; }));
    // The timer's period, within wide bounds: from the first opacity seen,
    // one tick per 2 up to 250 and one more to 255. A load can only stretch
    // the ticks, and a timer of well over twice the period could not come
    // under the upper bound.
    REQUIRE(seen.front() <= 150);  // enough ticks left to measure
    const double ticks = (250 - seen.front()) / 2 + 1;
    const double period = testing::FadeTickMs;
    CHECK(fadeMs / ticks >= period * 0.8);
    CHECK(fadeMs / ticks <= period * 2 + 2);
    CHECK(HoldsFor([&] { return Opacity(s.Main()) == 255; }));
}

TEST_CASE("Exit fades the window out and ends the process with code 0; more presses change nothing")
{
    for (const bool pressAgain : {false, true}) {
        CAPTURE(pressAgain);
        Session s;
        REQUIRE(s.WaitForFadeIn());
        Click(s.Control(IdSpeedButton3));
        if (pressAgain) {
            Click(s.Control(IdSpeedButton3));
            REQUIRE(WaitUntil([&] { return Opacity(s.Main()).value_or(0) < 200; }, FadeTimeout));
            Click(s.Control(IdSpeedButton3));
        }
        const std::vector<int> seen = s.OpacitiesUntilClosed();
        INFO("opacities seen: ", doctest::toString(seen));
        CHECK(s.WaitForExit() == 0u);
        CHECK(NonIncreasing(seen));
        // From 255 in steps of 3: every value is a multiple of 3.
        CHECK(std::all_of(seen.begin(), seen.end(), [](int v) { return v % 3 == 0; }));
        CHECK(std::any_of(seen.begin(), seen.end(), [](int v) { return v > 4 && v < 200; }));
    }
}

TEST_CASE("Alt+F4 during the fade-in closes the window at once, without a fade-out")
{
    Session s;
    int atPress = 0;
    REQUIRE(WaitUntil([&] { return (atPress = Opacity(s.Main()).value_or(0)) > 0; }));
    REQUIRE(atPress < 100);  // well before the end of the fade-in
    Close(s, CloseWay::AltF4);
    const std::vector<int> seen = s.OpacitiesUntilClosed();
    INFO("pressed at ", atPress, ", then seen: ", doctest::toString(seen));
    CHECK(s.WaitForExit() == 0u);
    CHECK(std::all_of(seen.begin(), seen.end(), [&](int v) { return v >= atPress && v < 255; }));
}

TEST_CASE("closing puts a backup in place byte for byte; without one it changes nothing on disk")
{
    for (const CloseWay way : {CloseWay::AltF4, CloseWay::Exit, CloseWay::TaskBar}) {
        for (const bool withBackup : {true, false}) {
            CAPTURE(Name(way));
            CAPTURE(withBackup);
            SessionOptions options;
            options.engineConfig = withBackup ? Changed : Original;
            if (withBackup) {
                // Tarvelo's own, as a killed session leaves it: with its record.
                options.engineBackup = Original;
                options.engineRecord = BackupRecord;
            }
            Session s(options);
            Close(s, way);
            REQUIRE(s.WaitForExit(FadeTimeout) == 0u);
            CHECK(ReadBytes(s.EngineConfig()) == Original);
            CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
        }
    }
}

TEST_CASE("the fade-in goes on while the question box is open")
{
    Session s;
    // "1280x1024" is larger than the 1024x768 test display: Run asks.
    HWND resolutions = s.Control(IdComboBox2);
    SendMessageA(resolutions, CB_SETCURSEL, 3, 0);
    REQUIRE(WindowText(resolutions) == "1280x1024");
    int atQuestion = 0;
    REQUIRE(WaitUntil([&] { return (atQuestion = Opacity(s.Main()).value_or(0)) > 0; }));
    Click(s.Control(IdSpeedButton1));
    HWND box = s.WaitForModal();
    REQUIRE(box != nullptr);
    atQuestion = Opacity(s.Main()).value_or(0);
    REQUIRE(atQuestion < 200);
    INFO("opacity when the box opened: ", atQuestion);
    CHECK(WaitUntil([&] { return Opacity(s.Main()) == 255; }, FadeTimeout));
    CHECK(IsWindowVisible(box));
    PostMessageA(FindControl(box, IDNO), BM_CLICK, 0, 0);
    CHECK(WaitUntil([&] { return s.FindModal() == nullptr; }));
    CHECK(s.GameLaunches().empty());
}

TEST_CASE("a window that closes while a Run waits in a box ends the Run there, quietly")
{
    // Exit is pressed just before Run: its fade-out ends while the box is
    // open. WM_CLOSE is what Task Manager's "End task" and taskkill send; the
    // task bar's Close (WM_SYSCOMMAND) does nothing while a modal box has
    // disabled the window.
    enum class Waits { InDialog, InQuestion };
    enum class Ends { ExitFadeOut, EndTask };
    struct Row {
        Waits waits;
        Ends ends;
    };
    const Row rows[] = {
        {Waits::InDialog, Ends::ExitFadeOut},
        {Waits::InDialog, Ends::EndTask},
        {Waits::InQuestion, Ends::ExitFadeOut},
        {Waits::InQuestion, Ends::EndTask},
    };
    for (const Row& row : rows) {
        const bool inDialog = row.waits == Waits::InDialog;
        const bool byExit = row.ends == Ends::ExitFadeOut;
        CAPTURE(inDialog);
        CAPTURE(byExit);
        SessionOptions options;
        options.engineConfig = Original;
        options.gameInWorkingFolder = !inDialog;
        Session s(options);

        if (inDialog) {
            // A first Run with the game chosen through the dialog; then the game
            // leaves that folder, so the next Run asks again, with the earlier
            // choice that it would go on with whatever the dialog returns.
            Click(s.Control(IdSpeedButton1));
            HWND dialog = s.WaitForModal();
            REQUIRE(dialog != nullptr);
            SetWindowTextCrossProcess(FindControl(dialog, 0x47C), ToCp1252(s.GameOutside().wstring()));
            Click(GetDlgItem(dialog, IDOK));
            REQUIRE(WaitUntil([&] { return s.GameLaunches().size() == 1 && s.FindModal() == nullptr; }));
            REQUIRE(ReadBytes(s.EngineConfig()) == Changed);
            REQUIRE(WaitUntil([&] {
                std::error_code error;
                return fs::remove(s.GameOutside(), error) && !error;
            }));
        } else {
            // "1280x1024" is larger than the 1024x768 test display: Run asks.
            SendMessageA(s.Control(IdComboBox2), CB_SETCURSEL, 3, 0);
            REQUIRE(WindowText(s.Control(IdComboBox2)) == "1280x1024");
        }
        const std::size_t launches = s.GameLaunches().size();
        REQUIRE(s.WaitForFadeIn());

        if (byExit) Click(s.Control(IdSpeedButton3));
        Click(s.Control(IdSpeedButton1));
        HWND box = s.WaitForModal();
        REQUIRE(box != nullptr);
        REQUIRE(IsWindow(s.Main()));
        CHECK(WindowText(box) == (inDialog ? "UT3Demo" : ""));
        // Patched before the question, by the first Run before the dialog.
        CHECK(ReadBytes(s.EngineConfig()) == Changed);
        if (!byExit) PostMessageA(s.Main(), WM_CLOSE, 0, 0);

        // Until the process has ended, no other box may show.
        HWND other = nullptr;
        const bool ended = WaitUntil([&] {
            const HWND modal = s.FindModal();
            if (modal != nullptr && modal != box) other = modal;
            return !s.Running();
        }, FadeTimeout);
        INFO("window still there: ", IsWindow(s.Main()) != FALSE, ", the box still there: ", IsWindow(box) != FALSE);
        REQUIRE(ended);
        CHECK_MESSAGE(other == nullptr, "a box showed after the close: ", WindowText(GetDlgItem(other, 0xFFFF)));
        CHECK(s.WaitForExit() == 0u);
        CHECK(ReadBytes(s.EngineConfig()) == Original);
        CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
        CHECK(s.GameLaunches().size() == launches);
    }
}
