// Users whose names or Windows fall outside code page 1252: a Documents folder
// under a Polish or a Japanese name (with a look-alike folder that the ANSI
// calls would have found instead), and the question shown under another ANSI
// code page.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <set>
#include <string>

#include "app/control_ids.h"
#include "tests/support/game_files.h"
#include "tests/ui/expected.h"

using namespace ui;

namespace {

fs::path ConfigUnder(const fs::path& documents)
{
    return documents / "My Games" / "Unreal Tournament 3 Demo" / "UTGame" / "Config" / "UTEngine.ini";
}

}  // namespace

TEST_CASE("Documents under a Polish or a Japanese name: the real folder is patched, opened and restored")
{
    struct Case {
        const char* name;
        std::wstring documents;
        std::wstring lookAlike;  // what a "best fit" ANSI conversion makes of it; empty for none
    };
    const Case cases[] = {
        {"Polish", L"\u0141ukasz Docs", L"Lukasz Docs"},
        {"Japanese", L"\u5C71\u7530\u592A\u90CE", L""},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        SessionOptions options;
        options.documentsName = c.documents;
        options.engineConfig = EngineConfig;
        options.gameInstructions = "look\n";
        Session s(options);
        const fs::path lookAlike = s.Root() / c.lookAlike;
        const std::string lookAlikeConfig = "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\nLookAlike=1\r\n";
        if (!c.lookAlike.empty()) {
            WriteBytes(ConfigUnder(lookAlike), lookAlikeConfig);
        }

        Click(s.Control(IdSpeedButton1));
        REQUIRE(WaitUntil([&] { return s.ConfigSeenByGame().has_value() || s.FindModal() != nullptr; }));
        REQUIRE_MESSAGE(s.FindModal() == nullptr, "a box opened: ", ToUtf8(WideWindowText(GetDlgItem(s.FindModal(), 0xFFFF))));
        // The game, a Unicode program, reads the file Tarvelo patched.
        CHECK(s.ConfigSeenByGame() == EngineConfigPatched);
        CHECK(ReadBytes(s.EngineBackup()) == EngineConfig);

        Click(s.Control(IdSpeedButton2));
        REQUIRE(WaitUntil([&] { return s.ExplorerLaunches().size() == 1; }));
        CHECK(s.ExplorerLaunches()[0].parameters == StatsFolderParameters(s.DocumentsFolder()));

        PostMessageA(s.Main(), WM_CLOSE, 0, 0);
        CHECK(s.WaitForExit() == 0u);
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        CHECK_FALSE(fs::exists(s.EngineBackup()));
        if (!c.lookAlike.empty()) {
            CHECK(ReadBytes(ConfigUnder(lookAlike)) == lookAlikeConfig);
            CHECK_FALSE(fs::exists(ConfigUnder(lookAlike).parent_path() / testing::BackupName));
        }
    }
}

// scripts/test.sh runs this suite with the Russian ANSI code page (1251), in
// which the question's umlauts, given as code page 1252 bytes, would read as
// other letters.
TEST_SUITE("codepage")
{
    TEST_CASE("the resolution question reads right under another ANSI code page")
    {
        REQUIRE_MESSAGE(GetACP() != 1252, "this test needs a process started under another code page");
        Session s;
        SendMessageA(s.Control(IdComboBox2), CB_SETCURSEL, 3, 0);  // "1280x1024" on a 1024x768 display
        Click(s.Control(IdSpeedButton1));
        HWND box = s.WaitForModal();
        REQUIRE(box != nullptr);
        CHECK(WideWindowText(GetDlgItem(box, 0xFFFF)) ==
              L"Die gew\u00E4hlte Aufl\u00F6sung wird nicht unterst\u00FCtzt. Wollen Sie trotzdem fortfahren?");
        PostMessageA(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
        CHECK(WaitUntil([&] { return s.FindModal() == nullptr; }));
    }
}
