// A standard user on Windows may read HKEY_LOCAL_MACHINE but is refused any
// other access to it; Wine running as root grants everything. Opens that ask
// for more than reading are refused here as Windows refuses them, through this
// exe's import slots, in both the A and W forms.

#include <doctest.h>

#include <windows.h>

#include <string>
#include <type_traits>

#include "info/about.h"
#include "tests/win32/import_hooks.h"
#include "win32/win32_platform.h"

namespace {

constexpr REGSAM ReadAccess = KEY_READ | KEY_WOW64_32KEY | KEY_WOW64_64KEY;
int refused = 0;

template <typename Char>
struct StandardUser {
    using OpenFn = LSTATUS(WINAPI*)(HKEY, const Char*, DWORD, REGSAM, PHKEY);
    static inline const OpenFn open = testing::SystemFunction<OpenFn>(
        "advapi32.dll", std::is_same_v<Char, wchar_t> ? "RegOpenKeyExW" : "RegOpenKeyExA");

    static LSTATUS WINAPI Open(HKEY key, const Char* subKey, DWORD options, REGSAM access, PHKEY result)
    {
        if ((access & ~ReadAccess) != 0) {
            ++refused;
            return ERROR_ACCESS_DENIED;
        }
        return open(key, subKey, options, access, result);
    }
};

}  // namespace

TEST_CASE("the Windows line reads the same for a user who may only read the registry")
{
    win32::Win32Platform platform;
    const std::string withFullAccess = GetWindowsVersionText(platform);
    // The prefix's registry has a product name and a version.
    REQUIRE(withFullAccess.find(" (version )") == std::string::npos);
    REQUIRE(withFullAccess.rfind(" (version ", 0) != 0);

    refused = 0;
    const testing::ImportHook openA("RegOpenKeyExA", reinterpret_cast<void*>(&StandardUser<char>::Open));
    const testing::ImportHook openW("RegOpenKeyExW", reinterpret_cast<void*>(&StandardUser<wchar_t>::Open));
    INFO("opens that asked for more than reading: ", refused);
    CHECK(GetWindowsVersionText(platform) == withFullAccess);
}
