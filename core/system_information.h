#pragma once
// What the About page reads of the system: memory, the program's own file
// and version, the Windows edition from the registry.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct MemoryStatus {
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
};

// What two RegQueryValueEx calls on one value gave: the first without a
// buffer (type and size in bytes), the second with one (the data). The data
// of a string type is UTF-8; that of any other type is as stored (a REG_DWORD
// is four bytes, little-endian).
struct RegistryValueRaw {
    bool sizeQueryOk = false;
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    bool dataQueryOk = false;
    std::string data;
};

using FileVersionNumbers = std::array<std::uint16_t, 4>;

// Registry value types: the two that read as text, and the number.
inline constexpr std::uint32_t RegSz = 1;
inline constexpr std::uint32_t RegExpandSz = 2;
inline constexpr std::uint32_t RegDword = 4;

// GetVersionExA's platform ids.
inline constexpr std::uint32_t PlatformWin32s = 0;
inline constexpr std::uint32_t PlatformWin32Windows = 1;
inline constexpr std::uint32_t PlatformWin32Nt = 2;

class SystemInformation {
public:
    virtual ~SystemInformation() = default;

    virtual MemoryStatus GetMemoryStatus() = 0;
    virtual std::string GetModulePath() = 0;
    virtual std::optional<FileVersionNumbers> GetFileVersion(const std::string& fileName) = 0;
    virtual std::uint32_t GetWindowsPlatformId() = 0;
    // Reads one value under HKEY_LOCAL_MACHINE; a key that cannot be opened
    // gives a failed size query.
    virtual RegistryValueRaw QueryLocalMachineValue(const std::string& keyPath,
                                                    const std::string& valueName) = 0;
};
