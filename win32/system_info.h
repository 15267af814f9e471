#pragma once
// What the About page reads from the system: memory, the module's path and
// version, the platform id and registry values.

#include <windows.h>

#include <optional>
#include <string>

#include "core/system_information.h"

namespace win32 {

MemoryStatus GetMemoryStatus();  // GlobalMemoryStatusEx
std::string GetModulePath();     // GetModuleFileNameA of the running exe
// The fixed file info's file version; nullopt when the file has none.
std::optional<FileVersionNumbers> GetFileVersion(const std::string& fileName);
std::uint32_t GetWindowsPlatformId();  // GetVersionExA's dwPlatformId
// Opens root\keyPath for reading and queries one value twice (size, then data).
RegistryValueRaw QueryRegistryValue(HKEY root, const std::string& keyPath,
                                    const std::string& valueName);

}  // namespace win32
