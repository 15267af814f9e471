// Result opens Explorer on the game's statistics folder; the About page tells
// the version, the authors, Windows and the memory.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/control_ids.h"
#include "tests/ui/expected.h"

using namespace ui;

namespace {

constexpr const char* WindowsNtKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

std::string RegistryText(HKEY root, const char* key, const char* name)
{
    char value[256] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return {};
    }
    return value;
}

std::string MachineRegistryText(const char* name) { return RegistryText(HKEY_LOCAL_MACHINE, WindowsNtKey, name); }

bool SetRegistryText(HKEY root, const char* key, const char* name, const std::string& text)
{
    return RegSetKeyValueA(root, key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1)) ==
           ERROR_SUCCESS;
}

// "ProductName" as a number, which the About page cannot read as text, for
// the object's lifetime: a change to that page then fails. The text waits
// under HKCU meanwhile, so that the next run mends a run killed in between.
class ProductNameAsNumber {
public:
    ProductNameAsNumber()
    {
        const std::string left = RegistryText(HKEY_CURRENT_USER, SavedKey, "ProductName");
        if (!left.empty() && MachineRegistryText("ProductName").empty()) {
            SetRegistryText(HKEY_LOCAL_MACHINE, WindowsNtKey, "ProductName", left);
        }
        product_ = MachineRegistryText("ProductName");
        REQUIRE(!product_.empty());
        REQUIRE(SetRegistryText(HKEY_CURRENT_USER, SavedKey, "ProductName", product_));
        const DWORD number = 10;
        REQUIRE(RegSetKeyValueA(HKEY_LOCAL_MACHINE, WindowsNtKey, "ProductName", REG_DWORD, &number,
                                sizeof number) == ERROR_SUCCESS);
    }
    ~ProductNameAsNumber()
    {
        if (SetRegistryText(HKEY_LOCAL_MACHINE, WindowsNtKey, "ProductName", product_)) {
            RegDeleteKeyValueA(HKEY_CURRENT_USER, SavedKey, "ProductName");
        }
    }
    ProductNameAsNumber(const ProductNameAsNumber&) = delete;
    ProductNameAsNumber& operator=(const ProductNameAsNumber&) = delete;

private:
    static constexpr const char* SavedKey = "Software\\Tarvelo tests";
    std::string product_;
};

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

TEST_CASE("a change to the About page that fails never shows its tab, not even while the error box is open")
{
    struct Way {
        std::string name;
        int from;
        std::function<void(const Session&)> go;
    };
    const Way ways[] = {
        {"a click on its tab", 0, [](const Session& s) { s.ClickTab(3); }},
        {"Right on the tab row", 2, [](const Session& s) { Press(s.Main(), {{VK_RIGHT}}); }},
        {"Alt+A", 1, [](const Session& s) { Press(s.Main(), {{'A', true}}); }},
    };
    const ProductNameAsNumber broken;
    for (const Way& way : ways) {
        CAPTURE(way.name);
        Session s;
        s.SelectPage(way.from);
        REQUIRE(WaitUntil([&] { return s.FocusedControl() == IdTabbedNotebook1; }));
        way.go(s);
        HWND box = s.WaitForModal();
        REQUIRE(box != nullptr);
        CHECK(WindowText(GetDlgItem(box, 0xFFFF)) == "Invalid data type for 'ProductName'");  // "'" is below ".": no full stop
        CHECK(s.CurrentPage() == way.from);
        CHECK(IsWindowVisible(s.Control(IdPage0 + way.from)));
        CHECK_FALSE(IsWindowVisible(s.Control(IdPage3)));

        Click(GetDlgItem(box, IDOK));
        REQUIRE(WaitUntil([&] { return s.FindModal() == nullptr; }));
        CHECK(WaitUntil([&] { return s.FocusedControl() == IdTabbedNotebook1; }));
        CHECK(s.CurrentPage() == way.from);
        CHECK_FALSE(IsWindowVisible(s.Control(IdPage3)));
    }
}
