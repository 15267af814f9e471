// Result opens Explorer on the game's statistics folder; the About page tells
// the version, the authors, Windows and the memory.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "app/control_ids.h"

using namespace ui;

namespace {

std::string MachineRegistryText(const char* name)
{
    char value[256] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", name,
                     RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return {};
    }
    return value;
}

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
    const std::string windows =
        MachineRegistryText("ProductName") + " (version " + MachineRegistryText("CurrentVersion") + ")";
    const std::string fixed =
        "Version 0.2.0.35 - October 2007\n\r"
        "Author: Brannoc && Kessaly\n\r"
        "e-mail: tarvelo@example.org\n\r"
        "\n\r" +
        windows + "\n\r";
    REQUIRE(text.substr(0, fixed.size()) == fixed);

    std::smatch memory;
    const std::string last = text.substr(fixed.size());
    REQUIRE(std::regex_match(last, memory, std::regex("Memory: ([0-9]+) MB / ([0-9]+) MB")));
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    REQUIRE(GlobalMemoryStatusEx(&status));
    const unsigned long long used = std::stoull(memory[1]);
    const unsigned long long total = std::stoull(memory[2]);
    CHECK(total == Megabytes(status.ullTotalPhys));
    CHECK(used <= total);
    CHECK(used > 0);
}

}  // namespace

TEST_CASE("Result starts Explorer on the statistics folder in the Documents folder, once per click")
{
    Session s;
    const std::string expected = "/e,\"" + ToCp1252(s.DocumentsFolder().wstring()) +
                                 "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Stats\\\"";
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
