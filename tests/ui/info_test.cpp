// Result opens Explorer on the game's statistics folder; the About page tells
// the version, the authors, Windows and the memory.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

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

// The Windows line's values as a Windows 11 machine holds them, with this
// product name ("Windows 10 ..."), for the object's lifetime. Copies of what was there wait under HKCU meanwhile (a
// value that was not there has none), so that the next run mends a run
// killed in between.
class Windows11Registry {
public:
    explicit Windows11Registry(const std::wstring& productName)
    {
        Restore();
        const KeyOwner saved = CreateSaved();
        for (const wchar_t* name : Names) {
            DWORD type = 0;
            DWORD size = 0;
            if (RegGetValueW(HKEY_LOCAL_MACHINE, WindowsNtKeyW, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                             &size) != ERROR_SUCCESS) {
                continue;
            }
            std::string data(size, '\0');
            REQUIRE(RegGetValueW(HKEY_LOCAL_MACHINE, WindowsNtKeyW, name, RRF_RT_ANY | RRF_NOEXPAND, &type,
                                 data.data(), &size) == ERROR_SUCCESS);
            REQUIRE(RegSetValueExW(saved.get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()), size) ==
                    ERROR_SUCCESS);
        }
        // Written last: only a complete copy is ever put back.
        const DWORD complete = 1;
        REQUIRE(RegSetValueExW(saved.get(), CompleteMark, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&complete),
                               sizeof complete) == ERROR_SUCCESS);

        REQUIRE(RegSetKeyValueW(HKEY_LOCAL_MACHINE, WindowsNtKeyW, L"ProductName", REG_SZ, productName.c_str(),
                                static_cast<DWORD>((productName.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS);
        REQUIRE(SetRegistryText(HKEY_LOCAL_MACHINE, WindowsNtKey, "CurrentVersion", "6.3"));
        REQUIRE(SetRegistryText(HKEY_LOCAL_MACHINE, WindowsNtKey, "CurrentBuildNumber", "22631"));
        for (const auto& [name, number] : {std::pair{"CurrentMajorVersionNumber", 10}, {"CurrentMinorVersionNumber", 0}}) {
            const DWORD value = static_cast<DWORD>(number);
            REQUIRE(RegSetKeyValueA(HKEY_LOCAL_MACHINE, WindowsNtKey, name, REG_DWORD, &value, sizeof value) ==
                    ERROR_SUCCESS);
        }
    }
    ~Windows11Registry() { Restore(); }
    Windows11Registry(const Windows11Registry&) = delete;
    Windows11Registry& operator=(const Windows11Registry&) = delete;

private:
    using KeyOwner = std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)>;
    static constexpr const wchar_t* WindowsNtKeyW = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    static constexpr const wchar_t* SavedKey = L"Software\\Tarvelo tests\\Windows line";
    static constexpr const wchar_t* CompleteMark = L"(complete)";
    static constexpr const wchar_t* Names[] = {L"ProductName", L"CurrentVersion", L"CurrentMajorVersionNumber",
                                               L"CurrentMinorVersionNumber", L"CurrentBuildNumber"};

    static KeyOwner CreateSaved()
    {
        HKEY key = nullptr;
        REQUIRE(RegCreateKeyExW(HKEY_CURRENT_USER, SavedKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
                ERROR_SUCCESS);
        return KeyOwner(key, &RegCloseKey);
    }

    // Puts a complete saved copy back (a value without a copy is removed)
    // and then removes the copy; an incomplete one changed nothing yet.
    static void Restore()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, SavedKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
        const KeyOwner saved(key, &RegCloseKey);
        bool restored = true;
        if (RegGetValueW(saved.get(), nullptr, CompleteMark, RRF_RT_REG_DWORD, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS) {
            for (const wchar_t* name : Names) {
                DWORD type = 0;
                DWORD size = 0;
                if (RegGetValueW(saved.get(), nullptr, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) ==
                    ERROR_SUCCESS) {
                    std::string data(size, '\0');
                    RegGetValueW(saved.get(), nullptr, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size);
                    restored &= RegSetKeyValueW(HKEY_LOCAL_MACHINE, WindowsNtKeyW, name, type, data.data(), size) ==
                                ERROR_SUCCESS;
                } else {
                    const LSTATUS status = RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, WindowsNtKeyW, name);
                    restored &= status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
                }
            }
        }
        if (restored) RegDeleteKeyW(HKEY_CURRENT_USER, SavedKey);
    }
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
    s.SelectPage(AboutPage);
    const std::string first = WindowText(about);
    CheckAboutText(first);
    // The label sizes itself to its six lines of 13 pixels.
    const RECT r = RectIn(about, s.Main());
    CHECK(std::abs((r.bottom - r.top) - 6 * 13) <= 2);

    for (int page : {0, 1, 2}) {
        s.SelectPage(page);
        CHECK(WindowText(about) == first);
    }
    s.SelectPage(AboutPage);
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
        {"a click on its tab", 0, [](const Session& s) { s.ClickTab(AboutPage); }},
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
        CHECK_FALSE(IsWindowVisible(s.Control(IdPage0 + AboutPage)));

        Click(GetDlgItem(box, IDOK));
        REQUIRE(WaitUntil([&] { return s.FindModal() == nullptr; }));
        CHECK(WaitUntil([&] { return s.FocusedControl() == IdTabbedNotebook1; }));
        CHECK(s.CurrentPage() == way.from);
        CHECK_FALSE(IsWindowVisible(s.Control(IdPage0 + AboutPage)));
    }
}

namespace {

// The name a screen reader gets for a window, through Active Accessibility.
std::wstring AccessibleName(HWND window)
{
    REQUIRE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    std::wstring name;
    IAccessible* object = nullptr;
    if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&object)))) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        if (SUCCEEDED(object->get_accName(self, &text)) && text != nullptr) {
            name.assign(text, SysStringLen(text));
            SysFreeString(text);
        }
        object->Release();
    }
    CoUninitialize();
    return name;
}

}  // namespace

TEST_CASE("the About page names Windows 11 by its build, with the version numbers, and the registry is put back")
{
    struct Case {
        std::wstring productName;
        std::wstring line;
    };
    const Case cases[] = {
        {L"Windows 10 Pro", L"Windows 11 Pro (version 10.0.22631)"},
        // Outside every ANSI code page at once: the registry's UTF-16 reaches the label whole.
        {L"Windows 10 Pro \u0420\u0443\u0441 \u65e5\u672c", L"Windows 11 Pro \u0420\u0443\u0441 \u65e5\u672c (version 10.0.22631)"},
    };
    const std::string before = AboutTextBeforeMemory();
    for (const Case& c : cases) {
        CAPTURE(ToCp1252(c.line));
        {
            const Windows11Registry windows11(c.productName);
            Session s;
            s.SelectPage(AboutPage);
            HWND about = s.Control(IdLbAbout);
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(about)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(about, text.data(), static_cast<int>(text.size()))));
            CHECK(text.find(L"\n\r" + c.line + L"\n\rMemory: ") != std::wstring::npos);
            // A screen reader reads the same letters.
            CHECK(AccessibleName(about).find(c.line) != std::wstring::npos);
            if (c.productName == L"Windows 10 Pro") {
                CheckAboutText(WindowText(about));  // the other tests' expectation follows the same rule
            }
        }
        CHECK(AboutTextBeforeMemory() == before);
    }
}
