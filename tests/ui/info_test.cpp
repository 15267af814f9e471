// Result opens Explorer on the game's statistics folder; the About page tells
// the version, the authors, Windows and the memory.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <algorithm>
#include <string>

#include "app/control_ids.h"
#include "tests/ui/expected.h"

using namespace ui;

namespace {

// Whole megabytes, exact halves rounded up.
unsigned long long Megabytes(unsigned long long bytes) { return (bytes + 524288) / 1048576; }

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

void CheckAboutText(const std::string& text)
{
    const std::string fixed = AboutTextBeforeMemory();
    REQUIRE(text.substr(0, fixed.size()) == fixed);

    const std::optional<MemoryFigures> memory = ParseMemoryLine(text.substr(fixed.size()));
    REQUIRE(memory);
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    REQUIRE(GlobalMemoryStatusEx(&status));
    CHECK(memory->total == Megabytes(status.ullTotalPhys));
    CHECK(memory->used <= memory->total);
    CHECK(memory->used > 0);
}

}  // namespace

TEST_CASE("Result starts Explorer on the statistics folder in the Documents folder, once per click")
{
    Session s;
    const std::string expected = StatsFolderParameters(s.DocumentsFolder());
    REQUIRE(expected.find(' ') != std::string::npos);  // the Documents path holds a space
    Click(s.Control(IdSpeedButton2));
    REQUIRE(WaitUntil([&] { return s.ExplorerLaunches().size() == 1; }));
    Click(s.Control(IdSpeedButton2));
    REQUIRE(WaitUntil([&] { return s.ExplorerLaunches().size() == 2; }));
    for (const Launch& launch : s.ExplorerLaunches()) {
        CHECK(launch.parameters == expected);
    }
    CHECK(s.GameLaunches().empty());
}

TEST_CASE("the About page: version, authors, contact, Windows and memory, built afresh on each visit")
{
    Session s;
    HWND about = s.Control(IdLbAbout);
    CHECK(WindowText(about).empty());  // nothing before the first visit
    s.SelectPage(3);
    const std::string first = WindowText(about);
    CheckAboutText(first);
    // The label sizes itself to its six lines of 13 pixels.
    const RECT r = RectIn(about, s.Main());
    CHECK(std::abs((r.bottom - r.top) - 6 * 13) <= 2);

    for (int page : {0, 1, 2}) {
        s.SelectPage(page);
        CHECK(WindowText(about) == first);
    }
    s.SelectPage(3);
    const std::string again = WindowText(about);
    CheckAboutText(again);
    CHECK(Count(again, "Version ") == 1);
    CHECK(Count(again, "Memory: ") == 1);
}
