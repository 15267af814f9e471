#include "win32/system_info.h"

#include <algorithm>
#include <vector>

#include "win32/unique.h"

namespace win32 {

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

std::string GetModulePath()
{
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    return std::string(buffer, length);
}

std::optional<FileVersionNumbers> GetFileVersion(const std::string& fileName)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(fileName.c_str(), &handle);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(fileName.c_str(), handle, size, block.data())) {
        return std::nullopt;
    }
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", &value, &length) || value == nullptr) {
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
    if (RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return raw;
    }

    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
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
    raw.dataQueryOk = RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(data.data()),
                                       &dataSize) == ERROR_SUCCESS;
    if (raw.dataQueryOk) {
        data.resize(dataSize);
        raw.type = type;
        raw.data = std::move(data);
    }
    return raw;
}

}  // namespace win32
