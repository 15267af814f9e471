// The 32-bit Tarvelo.exe, the file users run, driven by this harness whatever
// its own build. Where the kernel cannot run 32-bit programs the product
// runs under an emulator and each start takes about a minute, so one start
// covers the main paths: the window and its first page, the About page,
// Result, Run and the close.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <string>
#include <vector>

#include "app/control_ids.h"
#include "tests/pe/import_slots.h"
#include "tests/ui/expected.h"

using namespace ui;

TEST_SUITE("product")
{
    TEST_CASE("the 32-bit Tarvelo.exe opens, shows About, runs Result and Run, and restores at the close")
    {
        const fs::path exe = ProductExe();
        const std::optional<std::string> bytes = ReadBytes(exe);
        REQUIRE_MESSAGE(bytes, exe.string(), " is not built");
        REQUIRE(pe::CheckImportSlots(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()))
                    .machine == "i386");

        SessionOptions options;
        options.exe = exe;
        options.engineConfig = EngineConfig;
        Session s(options);
#ifdef _WIN64
        BOOL wow64 = FALSE;
        REQUIRE(IsWow64Process(s.Process(), &wow64));
        CHECK_MESSAGE(wow64, "the process started is not a 32-bit one");
#endif
        REQUIRE(s.WaitForFadeIn());
        // Said when a step fails: a crash ends the process with its exception code.
        const auto state = [&] {
            const std::optional<DWORD> code = s.WaitForExit(0ms);
            return code ? "Tarvelo ended with exit code " + std::to_string(*code) : std::string("Tarvelo still runs");
        };

        struct Shown {
            int id;
            const char* text;
        };
        const Shown page0[] = {
            {IdLbLevel, "Level"},       {IdComboBox1, "DM-HeatRay_bot"}, {IdSpeedButton1, "&Run"},
            {IdSpeedButton2, "Re&sult"}, {IdSpeedButton3, "&Exit"},
        };
        for (const Shown& control : page0) {
            CAPTURE(control.text);
            CHECK(IsWindowVisible(s.Control(control.id)));
            CHECK(WindowText(s.Control(control.id)) == control.text);
        }

        // Pages by their Alt letters: a click on a tab needs the tab's rectangle
        // from the other process's memory, which an emulated process keeps at
        // addresses of its own.
        Press(s.Main(), {{'A', true}});
        REQUIRE(WaitUntil([&] { return s.CurrentPage() == AboutPage && IsWindowVisible(s.Control(IdLbAbout)); }));
        const std::string about = WindowText(s.Control(IdLbAbout));
        const std::string fixed = AboutTextBeforeMemory();
        REQUIRE(about.substr(0, fixed.size()) == fixed);
        const std::optional<MemoryFigures> memory = ParseMemoryLine(about.substr(fixed.size()));
        REQUIRE_MESSAGE(memory, about);
        CHECK(memory->total > 0);
        CHECK(memory->used <= memory->total);

        Press(s.Main(), {{'G', true}});
        REQUIRE(WaitUntil([&] { return s.CurrentPage() == 0 && IsWindowVisible(s.Control(IdSpeedButton2)); }));
        Click(s.Control(IdSpeedButton2));
        REQUIRE_MESSAGE(WaitUntil([&] { return s.ExplorerLaunches().size() == 1; }), state());
        CHECK(s.ExplorerLaunches()[0].parameters == StatsFolderParameters(s.DocumentsFolder()));

        Click(s.Control(IdSpeedButton1));
        REQUIRE_MESSAGE(WaitUntil([&] { return !s.GameLaunches().empty() || s.FindModal() != nullptr; }), state());
        REQUIRE_MESSAGE(s.FindModal() == nullptr, "a box opened: ", WindowText(s.FindModal()));
        REQUIRE(s.GameLaunches().size() == 1);
        CHECK(s.GameLaunches()[0].program == ToCp1252((s.WorkFolder() / "UT3Demo.exe").wstring()));
        CHECK(s.GameLaunches()[0].parameters.size() == 169);
        CHECK(s.GameLaunches()[0].parameters == BotMatchDefaults1024);
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
        CHECK(ReadBytes(s.EngineBackup()) == EngineConfig);

        Click(s.Control(IdSpeedButton3));
        REQUIRE_MESSAGE(s.WaitForExit(FadeTimeout) == DWORD{0}, state());
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        CHECK_FALSE(fs::exists(s.EngineBackup()));
    }
}
