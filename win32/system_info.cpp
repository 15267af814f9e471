#include "win32/system_info.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "win32/text.h"
#include "win32/unique.h"

namespace win32 {

namespace {

// The W functions give a string value as UTF-16 code units, of which the
// program wants UTF-8. Every unit is converted, zeros included: the reader
// cuts at the first. An odd last byte is no whole unit and is dropped.
std::string Utf8OfRegistryString(const std::string& bytes)
{
    std::wstring units(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(wchar_t));
    return Narrow(units);
}

}  // namespace

MemoryStatus GetMemoryStatus()
{
    // The Ex form: the 32-bit record caps both counts at 2 to 4 GiB.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) {
        return {};
    }
    // Never less in total than available: a 32-bit Wine under qemu-user gets
    // the total from a sysinfo call that the emulator cuts to 32 bits, and
    // the available figure uncut from /proc/meminfo.
    return {std::max(status.ullTotalPhys, status.ullAvailPhys), status.ullAvailPhys};
}

std::string GetModulePath(HMODULE module)
{
    // A folder deep enough makes the path longer than MAX_PATH: a path that
    // fills the buffer may be cut, so the buffer grows until one does not.
    // NT paths end at 32767 characters.
    std::wstring path(MAX_PATH + 1, L'\0');
    while (path.size() <= 32768) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
    return {};
}

std::optional<FileVersionNumbers> GetFileVersion(const std::string& fileName)
{
    const std::wstring name = Widen(fileName);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(name.c_str(), handle, size, block.data())) {
        return std::nullopt;
    }
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", &value, &length) || value == nullptr) {
        return std::nullopt;
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    return FileVersionNumbers{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                              HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

std::uint32_t GetWindowsPlatformId()
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExA(&info)) {
        // Every Windows this program runs on (7 and later, and Wine) is NT.
        return VER_PLATFORM_WIN32_NT;
    }
    return info.dwPlatformId;
}

RegistryValueRaw QueryRegistryValue(HKEY root, const std::string& keyPath,
                                    const std::string& valueName)
{
    RegistryValueRaw raw;
    UniqueKey key;
    // Read access only: a standard user is refused full access to HKLM.
    if (RegOpenKeyExW(root, Widen(keyPath).c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return raw;
    }

    const std::wstring name = Widen(valueName);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return raw;
    }
    raw.sizeQueryOk = true;
    raw.type = type;
    raw.size = size;
    if (size == 0) {
        return raw;
    }

    std::string data(size, '\0');
    DWORD dataSize = size;
    raw.dataQueryOk = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(data.data()), &dataSize) == ERROR_SUCCESS;
    if (raw.dataQueryOk) {
        data.resize(dataSize);
        raw.type = type;
        raw.data = type == REG_SZ || type == REG_EXPAND_SZ ? Utf8OfRegistryString(data) : std::move(data);
    }
    return raw;
}

}  // namespace win32
