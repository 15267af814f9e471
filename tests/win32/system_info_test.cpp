#include <doctest.h>

#include <windows.h>

#include "core/errors.h"
#include "info/about.h"
#include "win32/system_info.h"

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

    void Set(const char* name, DWORD type, const std::string& bytes)
    {
        REQUIRE(RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS);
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

TEST_CASE("registry values read as text")
{
    TestKeyScope key;
    key.Set("String", REG_SZ, std::string("Windows Test\0", 13));
    key.Set("Expand", REG_EXPAND_SZ, std::string("%SystemRoot%\\system32\0", 22));
    key.Set("Embedded", REG_SZ, std::string("abc\0def\0", 8));
    key.Set("Empty", REG_SZ, std::string("\0", 1));
    key.Set("NoBytes", REG_SZ, "");
    key.Set("Dword", REG_DWORD, std::string("\x2a\0\0\0", 4));
    key.Set("Binary", REG_BINARY, "xyz");

    const RegistryValueRaw string = win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, "String");
    CHECK(string.sizeQueryOk);
    CHECK(string.dataQueryOk);
    CHECK(string.type == REG_SZ);
    CHECK(string.size == 13);

    CHECK(ReadText("String") == "Windows Test");
    CHECK(ReadText("Expand") == "%SystemRoot%\\system32");
    CHECK(ReadText("Embedded") == "abc");
    CHECK(win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, "Empty").size == 1);
    CHECK(ReadText("Empty") == "");
    CHECK(win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, "NoBytes").size == 0);
    CHECK(ReadText("NoBytes") == "");
    CHECK(ReadText("Missing") == "");
    CHECK_FALSE(win32::QueryRegistryValue(HKEY_CURRENT_USER, TestKey, "Missing").sizeQueryOk);
    CHECK_THROWS_WITH_AS(ReadText("Dword"), "Invalid data type for 'Dword'", ERegistryException);
    CHECK_THROWS_WITH_AS(ReadText("Binary"), "Invalid data type for 'Binary'", ERegistryException);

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
