#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "info/about.h"
#include "tests/win32/test_folders.h"
#include "win32/system_info.h"
#include "win32/text.h"
#include "win32/unique.h"

namespace {

std::string TestsFolder()
{
    const std::string path = win32::GetModulePath();
    return path.substr(0, path.find_last_of('\\') + 1);
}

std::string VersionOf(const std::string& fileName)
{
    return FormatFileVersion(win32::GetFileVersion(fileName));
}

constexpr const char* TestKey = "Software\\TarveloTest";

// The test key under HKCU, removed again however the test ends.
class TestKeyScope {
public:
    TestKeyScope()
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, TestKey);
        REQUIRE(RegCreateKeyExA(HKEY_CURRENT_USER, TestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key_, nullptr) == ERROR_SUCCESS);
    }
    ~TestKeyScope()
    {
        RegCloseKey(key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, TestKey);
    }
    TestKeyScope(const TestKeyScope&) = delete;
    TestKeyScope& operator=(const TestKeyScope&) = delete;

    // name: UTF-8; bytes: as stored.
    void Set(const std::string& name, DWORD type, const std::string& bytes)
    {
        REQUIRE(RegSetValueExW(key_, win32::Widen(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS);
    }
    void SetText(const std::string& name, DWORD type, const std::wstring& text)
    {
        Set(name, type, std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
    }

private:
    HKEY key_ = nullptr;
};

std::string ReadText(const char* name)
{
    return RegistryText(name, win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, name));
}

}  // namespace

TEST_CASE("file version of executables with and without a version resource")
{
    const std::string folder = TestsFolder();
    REQUIRE(GetFileAttributesA((folder + "version_none.exe").c_str()) != INVALID_FILE_ATTRIBUTES);

    CHECK(VersionOf(folder + "version_none.exe") == "0");
    // The fixed file version, not the product version (5.6.7.8) nor the strings.
    CHECK(VersionOf(folder + "version_1234.exe") == "1.2.3.4");
    CHECK(VersionOf(folder + "version_65535.exe") == "65535.0.1.65535");
    CHECK(VersionOf(folder + "no such file.exe") == "0");
    CHECK(VersionOf("") == "0");
}

TEST_CASE("the running module's path")
{
    const std::string path = win32::GetModulePath();
    CHECK(path.size() > std::string("win32_tests.exe").size());
    CHECK(path.substr(path.size() - 15) == "win32_tests.exe");
    CHECK(GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES);
}

namespace {

// Folders made level by level below a root (the levels UTF-8, separated by
// backslashes) and a copy of version_1234.exe in the last as Tarvelo.exe;
// all removed again.
class CopyInFolders {
public:
    CopyInFolders(const std::string& root, const std::string& below)
    {
        std::wstring folder = testing::LongPath(root);
        for (std::size_t start = 0; start <= below.size();) {
            const std::size_t end = std::min(below.find('\\', start), below.size());
            folder += L"\\" + win32::Widen(below.substr(start, end - start));
            REQUIRE(CreateDirectoryW(folder.c_str(), nullptr));
            made_.push_back(folder);
            start = end + 1;
        }
        exe_ = folder + L"\\Tarvelo.exe";
        REQUIRE(CopyFileW(win32::Widen(TestsFolder() + "version_1234.exe").c_str(), exe_.c_str(), TRUE));
    }
    ~CopyInFolders()
    {
        DeleteFileW(exe_.c_str());
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryW(it->c_str());
    }
    CopyInFolders(const CopyInFolders&) = delete;
    CopyInFolders& operator=(const CopyInFolders&) = delete;

    const std::wstring& Exe() const { return exe_; }  // in the "\\?\" form

private:
    std::vector<std::wstring> made_;
    std::wstring exe_;
};

}  // namespace

TEST_CASE("an exe kept in a folder named outside the ANSI code page, or deeper than MAX_PATH, reads its own path and version")
{
    // The exe is loaded as a module here rather than started: no program
    // starts from a folder deeper than MAX_PATH (under Wine, nor on Windows
    // without long paths), and a start costs a minute where 32-bit Wine runs
    // emulated. The module's path is what GetModuleFileNameW gives the
    // running exe.
    testing::TempFolder top{"own version"};
    const std::string belows[] = {
        "\xC5\x81ukasz\\Downloads",                                                // Łukasz\Downloads
        "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E",                // 山田太郎
        "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9\\" +   // Дмитрий\ and deeper
            std::string(120, 'D') + "\\" + std::string(120, 'E'),
    };
    for (const std::string& below : belows) {
        const CopyInFolders copy(top.path(), below);
        const std::string exe = top.path() + "\\" + below + "\\Tarvelo.exe";
        CAPTURE(exe);
        const win32::UniqueModule module(LoadLibraryExW(copy.Exe().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
        REQUIRE(module);
        const std::string path = win32::GetModulePath(module.get());
        CHECK(path == exe);
        CHECK(FormatFileVersion(win32::GetFileVersion(path)) == "1.2.3.4");
    }
    CHECK(win32::Widen(top.path() + "\\" + belows[2] + "\\Tarvelo.exe").size() > MAX_PATH);
}

TEST_CASE("registry values read as text, as UTF-8 whatever their characters")
{
    TestKeyScope key;
    key.SetText("String", REG_SZ, std::wstring(L"Windows Test\0", 13));
    key.SetText("Expand", REG_EXPAND_SZ, std::wstring(L"%SystemRoot%\\system32\0", 22));
    key.SetText("Embedded", REG_SZ, std::wstring(L"abc\0def\0", 8));
    key.SetText("Unterminated", REG_SZ, L"6.3");
    key.SetText("Unicode", REG_SZ, std::wstring(L"Windows 10 Pro \u0141ukasz \u5c71\u7530 \U0001F3AE\0", 28));
    key.SetText("\u0141ukasz \u5c71\u7530", REG_SZ, std::wstring(L"named\0", 6));
    key.Set("OddBytes", REG_SZ, std::string("a\0b\0c", 5));
    key.SetText("Empty", REG_SZ, std::wstring(L"\0", 1));
    key.Set("NoBytes", REG_SZ, "");
    key.Set("Dword", REG_DWORD, std::string("\x2a\0\0\0", 4));
    key.Set("Binary", REG_BINARY, "xyz");

    const RegistryValueRaw string = win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, "String");
    CHECK(string.sizeQueryOk);
    CHECK(string.dataQueryOk);
    CHECK(string.type == REG_SZ);
    CHECK(string.size == 26);  // the stored bytes: UTF-16, the terminator included

    CHECK(ReadText("String") == "Windows Test");
    CHECK(ReadText("Expand") == "%SystemRoot%\\system32");
    CHECK(ReadText("Embedded") == "abc");
    CHECK(ReadText("Unterminated") == "6.3");
    CHECK(ReadText("Unicode") == "Windows 10 Pro \xC5\x81ukasz \xE5\xB1\xB1\xE7\x94\xB0 \xF0\x9F\x8E\xAE");
    CHECK(ReadText("\xC5\x81ukasz \xE5\xB1\xB1\xE7\x94\xB0") == "named");  // a name outside the code page
    CHECK(ReadText("OddBytes") == "ab");  // half a character at the end is none
    CHECK(win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, "Empty").size == 2);
    CHECK(ReadText("Empty") == "");
    CHECK(win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, "NoBytes").size == 0);
    CHECK(ReadText("NoBytes") == "");
    CHECK(ReadText("Missing") == "");
    CHECK_FALSE(win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, "Missing").sizeQueryOk);
    CHECK_THROWS_WITH_AS(ReadText("Dword"), "Invalid data type for 'Dword'", ERegistryException);
    CHECK_THROWS_WITH_AS(ReadText("Binary"), "Invalid data type for 'Binary'", ERegistryException);
    // A number's data comes as stored, and reads as one.
    CHECK(RegistryDword(win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, "Dword")) == 42u);
    CHECK_FALSE(RegistryDword(win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, "String")));

    const RegistryValueRaw noKey =
        win32::QueryRegistryValue(HKEY_CURRENT_USER, "Software\\TarveloTest\\Absent", "String");
    CHECK_FALSE(noKey.sizeQueryOk);
}

TEST_CASE("the Windows line's sources on this system")
{
    CHECK(win32::GetWindowsPlatformId() == VER_PLATFORM_WIN32_NT);
    // Readable without administrator rights: the key is opened for reading.
    const RegistryValueRaw product = win32::QueryRegistryValue(
        HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName");
    CHECK_FALSE(RegistryText("ProductName", product).empty());
}

TEST_CASE("the memory status")
{
    const MemoryStatus memory = win32::GetMemoryStatus();
    CHECK(memory.totalPhys > 0);
    CHECK(memory.availPhys <= memory.totalPhys);
}
